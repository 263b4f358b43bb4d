// Reading the picture a window is about to open ahead of it: the read is taken only for the same
// file with the same options, gives what a direct read gives, and a failed read fails where it
// is taken.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "editor/image_source.h"
#include "editor/source_read_ahead.h"
#include "tests/common/scratch_folder.h"

namespace lumbrisk {
namespace {

using testing::TScratchFolder;

const std::filesystem::path kSamples = LUMBRISK_SAMPLES;
// Auto-rotation is on, with a memory limit of 512 << 20 = 536870912 bytes, which every sample here
// reads within.
const TImageSourceOptions kOptions{true, 512u << 20};

// Rows are compared as three bytes a pixel once width, height and format match, so this suits
// 24-bit pictures and ignores any bytes past the pixels in a row.
bool SamePixels(const TBitmap& a, const TBitmap& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.ScanLine(y), b.ScanLine(y), static_cast<size_t>(3 * a.Width())) != 0)
            return false;
    return true;
}

// Each sample gets a fresh read-ahead. A Take with the file and options given to Start hands over
// the result and leaves nothing pending, and its pixels and format index must equal a direct
// ReadImageSource.
TEST(SourceReadAheadTest, TheSameFileAndOptionsGiveWhatAReadGives)
{
    for (const char* sample : {"harbour.jpg", "meadow.png"}) {
        const std::string file = (kSamples / sample).string();
        TSourceReadAhead readAhead;
        readAhead.Start(file, kOptions);
        std::optional<TImageSource> taken = readAhead.Take(file, kOptions);
        ASSERT_TRUE(taken.has_value()) << sample;
        EXPECT_FALSE(readAhead.Pending());
        const TImageSource direct = ReadImageSource(file, kOptions);
        EXPECT_TRUE(SamePixels(taken->Picture, direct.Picture)) << sample;
        EXPECT_EQ(taken->Picture.Width(), 240);
        EXPECT_EQ(taken->Info.FormatIndex, direct.Info.FormatIndex) << sample;
        // Only the JPEG sample comes with a Document, and the PNG's is null.
        EXPECT_EQ(taken->Document != nullptr, std::string(sample).ends_with(".jpg")) << sample;
    }
}

// A Take that names another file, or the same file with either option changed, returns nothing and
// throws the read away, so a later matching Take finds nothing either.
TEST(SourceReadAheadTest, AnyOtherFileOrOptionsDropTheRead)
{
    const std::string file = (kSamples / "harbour.jpg").string();
    const struct {
        const char* Case;
        std::string FileName;
        TImageSourceOptions Options;
    } cases[] = {
        {"another file", (kSamples / "meadow.png").string(), kOptions},
        {"auto-rotate off", file, {false, kOptions.MemoryLimit}},
        {"another memory limit", file, {true, 64u << 20}},
    };
    for (const auto& c : cases) {
        TSourceReadAhead readAhead;
        readAhead.Start(file, kOptions);
        EXPECT_FALSE(readAhead.Take(c.FileName, c.Options).has_value()) << c.Case;
        EXPECT_FALSE(readAhead.Pending()) << c.Case;
        EXPECT_FALSE(readAhead.Take(file, kOptions).has_value()) << c.Case;
    }
    // A Take without any Start returns nothing rather than throwing.
    TSourceReadAhead nothingStarted;
    EXPECT_FALSE(nothingStarted.Take(file, kOptions).has_value());
}

// The second Start supersedes the first, so taking the second file works, and orchard.tif is the
// sample that is 180 high.
TEST(SourceReadAheadTest, ALaterStartReplacesTheReadNotTaken)
{
    const std::string first = (kSamples / "harbour.jpg").string();
    const std::string second = (kSamples / "orchard.tif").string();
    TSourceReadAhead readAhead;
    readAhead.Start(first, kOptions);
    readAhead.Start(second, kOptions);
    std::optional<TImageSource> taken = readAhead.Take(second, kOptions);
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->Picture.Height(), 180);
}

// A failed read keeps its error until Take, which throws it and clears the pending state.
TEST(SourceReadAheadTest, AFailedReadFailsWhereItIsTaken)
{
    TScratchFolder scratch;
    const std::string notAPicture = scratch.WriteFile("notes.jpg", "just some words").string();
    TSourceReadAhead readAhead;
    readAhead.Start(notAPicture, kOptions);
    EXPECT_ANY_THROW(readAhead.Take(notAPicture, kOptions));
    EXPECT_FALSE(readAhead.Pending());
    // The same when the file is gone before the read.
    readAhead.Start(scratch.Folder() + "missing.jpg", kOptions);
    EXPECT_ANY_THROW(readAhead.Take(scratch.Folder() + "missing.jpg", kOptions));
}

// The preference means the same here as in the batch: zero or less is no limit beyond the
// fixed pixel cap, a positive value a limit in bytes.
TEST(SourceReadAheadTest, TheWorkingMemoryPreferenceReadsAsInTheBatch)
{
    const std::string file = (kSamples / "harbour.jpg").string();
    const struct {
        int64_t Preference;
        bool Read;
    } cases[] = {{0, true}, {-1, true}, {INT64_MIN, true}, {int64_t{2} << 30, true}, {1024, false}};
    for (const auto& c : cases) {
        TPrefsRecord preferences;
        preferences.WorkingMemoryLimit = c.Preference;
        const TImageSourceOptions options = ImageSourceOptions(preferences);
        // ImageSourceOptions must convert the preference through the same WorkingMemoryLimitBytes
        // the batch uses.
        EXPECT_EQ(options.MemoryLimit, WorkingMemoryLimitBytes(c.Preference)) << c.Preference;
        if (c.Read)
            EXPECT_EQ(ReadImageSource(file, options).Picture.Width(), 240) << c.Preference;
        else
            EXPECT_ANY_THROW(ReadImageSource(file, options)) << c.Preference;
    }
}

}  // namespace
}  // namespace lumbrisk
