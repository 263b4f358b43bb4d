// The file a save writes: the window's own file, or a name chosen in the save dialog, kept as
// chosen when it names a JPEG file.
#include <gtest/gtest.h>

#include <string>

#include "editor/save_target.h"

namespace lumbrisk {
namespace {

struct TSaveTargetCase {
    const char* Chosen;
    const char* Own;
    bool JPEGSource;
    const char* Expected;
};

TEST(SaveTargetTest, ChosenJPEGNamesAreKeptAndOthersGainJpg)
{
    const TSaveTargetCase cases[] = {
        // "&Save": the JPEG source itself; any other source's name with ".jpg" in place of its extension.
        {"", "/p/photo.jpeg", true, "/p/photo.jpeg"},
        {"", "/p/clash.png", false, "/p/clash.jpg"},
        {"", "/p/scan", false, "/p/scan.jpg"},
        // A name typed in the dialog with any JPEG extension, in any case, is the file written.
        {"/q/keepme.jpeg", "/p/photo.jpg", true, "/q/keepme.jpeg"},
        {"/q/keepme.jpeg", "/p/meadow.png", false, "/q/keepme.jpeg"},
        {"/q/A.JPG", "/p/photo.jpeg", true, "/q/A.JPG"},
        {"/q/b.Jpe", "/p/photo.jpg", true, "/q/b.Jpe"},
        {"/q/c.JFIF", "/p/photo.jpg", true, "/q/c.JFIF"},
        // Anything else keeps all it has and gains ".jpg".
        {"/q/copy.png", "/p/photo.jpg", true, "/q/copy.png.jpg"},
        {"/q/holiday.2024", "/p/photo.jpg", true, "/q/holiday.2024.jpg"},
        {"/q/plain", "/p/meadow.png", false, "/q/plain.jpg"},
        {"/q.jpg/plain", "/p/meadow.png", false, "/q.jpg/plain.jpg"},
    };
    for (const TSaveTargetCase& example : cases)
        EXPECT_EQ(SaveTargetName(example.Chosen, example.Own, example.JPEGSource), example.Expected)
            << example.Chosen << " / " << example.Own;
}

}  // namespace
}  // namespace lumbrisk
