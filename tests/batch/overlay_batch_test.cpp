// A profile with a text and a picture watermark stamps every file of a batch, each laid out
// for its own size: the text in the bottom right corner, the logo in the top left with its
// white background left out, and a file gives the same bytes alone as among others.
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "batch/batch_process.h"
#include "codec/jpeg_decoder.h"
#include "engine/jpeg_image.h"
#include "engine/profile_file.h"
#include "tests/batch/batch_test_support.h"
#include "tests/common/scratch_folder.h"
#include "tests/imaging/picture_test_support.h"

namespace lumbrisk {
namespace {

using testing::ReadWholeFile;
using testing::TScratchFolder;

constexpr uint8_t kGrey = 200;
// Decoded JPEG pixels of a flat area stay this close to what was encoded.
constexpr int kJPEGTolerance = 12;

TBitmap Flat(int32_t width, int32_t height, uint8_t blue, uint8_t green, uint8_t red)
{
    TBitmap bitmap(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* pixel = bitmap.ScanLine(y) + 3 * x;
            pixel[0] = blue, pixel[1] = green, pixel[2] = red;
        }
    return bitmap;
}

bool Near(const uint8_t* pixel, uint8_t blue, uint8_t green, uint8_t red)
{
    return std::abs(pixel[0] - blue) <= kJPEGTolerance && std::abs(pixel[1] - green) <= kJPEGTolerance &&
           std::abs(pixel[2] - red) <= kJPEGTolerance;
}

// Pixels of the box [left, right) × [top, bottom) darker than 60 on every channel.
int32_t DarkPixels(const TBitmap& picture, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    int32_t dark = 0;
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x) {
            const uint8_t* pixel = picture.ScanLine(y) + 3 * x;
            dark += pixel[0] < 60 && pixel[1] < 60 && pixel[2] < 60 ? 1 : 0;
        }
    return dark;
}

// The opens of the watched file the inotify descriptor has reported so far.
int OpensSeen(int watcher)
{
    int opens = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t got; (got = ::read(watcher, events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            opens += (event->mask & IN_OPEN) != 0 ? 1 : 0;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return opens;
}

class OverlayBatchTest : public ::testing::Test {
protected:
    // A flat grey JPEG file under in/ (or elsewhere when the name holds a folder).
    std::string WriteSource(const std::string& name, int32_t width, int32_t height)
    {
        TJPEGImage document;
        document.AssignBitmap(Flat(width, height, kGrey, kGrey, kGrey));
        const std::vector<uint8_t>& bytes = document.SaveToBytes();
        const std::string path = name.find('/') == std::string::npos ? "in/" + name : name;
        return Folder_.WriteFile(path, std::string(bytes.begin(), bytes.end())).string();
    }

    // A 48 × 48 logo: near-white background (within 6 of white) around a dark blue square in
    // the middle, each on whole 16 × 16 blocks so chroma subsampling keeps their colours.
    std::string WriteLogo()
    {
        test::TRgbPicture logo{48, 48, std::vector<uint8_t>(48 * 48 * 3)};
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 48; ++x) {
                uint8_t* rgb = logo.Rgb.data() + 3 * (y * 48 + x);
                const bool square = x >= 16 && x < 32 && y >= 16 && y < 32;
                rgb[0] = square ? 20 : static_cast<uint8_t>(255 - (x + y) % 7);
                rgb[1] = square ? 30 : 255;
                rgb[2] = square ? 140 : static_cast<uint8_t>(255 - (x * y) % 5);
            }
        const std::vector<uint8_t> bytes = test::EncodePpm(logo);
        return Folder_.WriteFile("logo.ppm", std::string(bytes.begin(), bytes.end())).string();
    }

    // A text and a picture watermark; the picture is the logo of WriteLogo unless named.
    std::string WriteProfile(const std::string& picture = {})
    {
        TJPEGImage document;
        TJPEGProfile profile;
        document.GetProfile(profile);
        profile.MatchMask = kDefaultMatchMask;
        profile.NumOverlays = 2;
        TOverlayRecord& text = profile.Overlays[0];
        text = NewOverlayRecord();
        text.OverlayText = "Lumbrisk";
        text.OverlayFontName = "DejaVu Sans";
        text.OverlayFontSize = 14;
        text.OverlayFontColor = 0;
        text.OverlayHPos = 100;
        text.OverlayVPos = 100;
        TOverlayRecord& logo = profile.Overlays[1];
        logo = NewOverlayRecord();
        logo.OverlayType = kOverlayPicture;
        logo.OverlayHPos = 0;
        logo.OverlayVPos = 0;
        logo.OverlayImageFileName = picture.empty() ? WriteLogo() : picture;
        logo.OverlayUseTranspColor = true;
        logo.OverlayToleranceLevel = 25;
        return Folder_.WriteFile("profiles/stamp.vxp", FormatProfileText(profile)).string();
    }

    std::string Result(const std::string& name) const { return ReadWholeFile(Folder_.Path() / "out" / name); }

    static TBitmap Decoded(const std::string& bytes)
    {
        TBitmap picture;
        DecodeJPEG(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), {}, picture);
        return picture;
    }

    TScratchFolder Folder_;
};

TEST_F(OverlayBatchTest, EveryFileGetsBothWatermarksLaidOutForItsSize)
{
    const std::string wide = WriteSource("wide.jpg", 240, 120);
    const std::string tall = WriteSource("tall.jpg", 136, 200);
    const std::string profile = WriteProfile();
    const std::vector<std::string> errors = testing::RunDocumentBatch(Folder_, {wide, tall}, profile).Errors;
    ASSERT_TRUE(errors.empty()) << errors.front();

    for (const auto& [name, width, height] : {std::tuple{"wide.jpg", 240, 120}, std::tuple{"tall.jpg", 136, 200}}) {
        SCOPED_TRACE(name);
        const TBitmap result = Decoded(Result(name));
        ASSERT_EQ(result.Width(), width);
        ASSERT_EQ(result.Height(), height);
        // The logo's square, well inside its edges, and its white background, which stays grey.
        EXPECT_TRUE(Near(result.ScanLine(24) + 3 * 24, 140, 30, 20));
        EXPECT_TRUE(Near(result.ScanLine(8) + 3 * 8, kGrey, kGrey, kGrey));
        EXPECT_TRUE(Near(result.ScanLine(40) + 3 * 40, kGrey, kGrey, kGrey));
        // Black text in the bottom right corner, nothing dark in the other corners or the middle.
        EXPECT_GT(DarkPixels(result, width - 60, height - 20, width, height), 30);
        EXPECT_EQ(DarkPixels(result, width - 60, 0, width, 20), 0);
        EXPECT_EQ(DarkPixels(result, 0, height - 20, 30, height), 0);
        EXPECT_EQ(DarkPixels(result, 0, 0, 48, 48), 0);
        EXPECT_EQ(DarkPixels(result, width / 2 - 15, height / 2 - 15, width / 2 + 15, height / 2 + 15), 0);
    }

    const std::string tallAmongOthers = Result("tall.jpg");
    ASSERT_TRUE(testing::RunDocumentBatch(Folder_, {tall}, profile).Errors.empty());
    EXPECT_EQ(Result("tall.jpg"), tallAmongOthers);
}

TEST_F(OverlayBatchTest, AMissingLogoIsAnErrorEntryAndLeavesNoFile)
{
    const std::string source = WriteSource("photo.jpg", 64, 48);
    const std::string profile = WriteProfile();
    std::filesystem::remove(Folder_.Path() / "logo.ppm");
    const std::vector<std::string> errors = testing::RunDocumentBatch(Folder_, {source}, profile).Errors;
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("logo.ppm"), std::string::npos) << errors.back();
    EXPECT_FALSE(std::filesystem::exists(Folder_.Path() / "out" / "photo.jpg"));
}

// The watermark's picture is read once for the whole run, however many files and workers
// there are: four files open the logo as often as one does. The results are what each file
// gives alone.
TEST_F(OverlayBatchTest, TheLogoIsReadOnceForTheRun)
{
    std::vector<std::string> sources;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        sources.push_back(WriteSource(name, 96, 64));
    const std::string profile = WriteProfile();
    const std::string logo = (Folder_.Path() / "logo.ppm").string();
    // The opens of the logo during a run of `files`.
    auto opensDuring = [&](const std::vector<std::string>& files) {
        const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        EXPECT_GE(watcher, 0);
        // Closes are watched too, so one open after another is not merged into one event.
        EXPECT_GE(::inotify_add_watch(watcher, logo.c_str(), IN_OPEN | IN_CLOSE_NOWRITE), 0);
        const std::vector<std::string> errors =
            testing::RunDocumentBatch(Folder_, files, profile, [](TBatchProcess& batch) {
                batch.WorkerCount = 2;
            }).Errors;
        EXPECT_TRUE(errors.empty()) << errors.front();
        const int opens = OpensSeen(watcher);
        ::close(watcher);
        return opens;
    };

    const int alone = opensDuring({sources.back()});
    const std::string lastAlone = Result("d.jpg");
    EXPECT_GE(alone, 1);
    EXPECT_EQ(opensDuring(sources), alone);
    EXPECT_EQ(Result("d.jpg"), lastAlone);
}

// A watermark picture goes through the working-memory limit like a source: one that passes it
// fails every file with the reason, and no file is written as if it had been stamped.
TEST_F(OverlayBatchTest, ALogoPastTheMemoryLimitFailsEveryFile)
{
    const std::string first = WriteSource("a.jpg", 64, 48);
    const std::string second = WriteSource("b.jpg", 64, 48);
    const std::string profile = WriteProfile(WriteSource("logos/large.jpg", 1200, 1000));
    const std::vector<std::string> errors =
        testing::RunDocumentBatch(Folder_, {first, second}, profile, [](TBatchProcess& batch) {
            batch.Preferences.WorkingMemoryLimit = 4 << 20;
        }).Errors;
    ASSERT_EQ(errors.size(), 2u);
    for (const std::string& entry : errors)
        EXPECT_NE(entry.find("too large to process (1200 x 1000 pixels"), std::string::npos) << entry;
    EXPECT_FALSE(std::filesystem::exists(Folder_.Path() / "out" / "a.jpg"));
    EXPECT_FALSE(std::filesystem::exists(Folder_.Path() / "out" / "b.jpg"));
}

}  // namespace
}  // namespace lumbrisk
