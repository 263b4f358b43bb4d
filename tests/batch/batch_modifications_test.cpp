// A profile's modification list replayed by the program's own per-file steps: a resize and a
// correction give a result of the resized size, brighter than the resize alone, and no error
// entry; a resize to the size fields' extremes is an error entry and no result.
#include <filesystem>

#include <gtest/gtest.h>

#include "batch/batch_process.h"
#include "batch/document_file_steps.h"
#include "codec/jpeg_decoder.h"
#include "engine/jpeg_image.h"
#include "engine/profile_file.h"
#include "tests/batch/batch_test_support.h"
#include "tests/common/scratch_folder.h"
#include "tests/engine/codec_test_support.h"

namespace lumbrisk {
namespace {

using testing::ReadWholeFile;
using testing::TScratchFolder;

struct TRunResult {
    // Stays a default bitmap when the run wrote no result file.
    TBitmap Picture;
    std::vector<std::string> Errors;
};

class BatchModificationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TJPEGImage document;
        document.AssignBitmap(codec_test::MakePhoto(200, 100));
        const std::vector<uint8_t>& bytes = document.SaveToBytes();
        // The source is a 200 × 100 photo, which the box profiles shrink to 80 × 40.
        Source_ = Folder_.WriteFile("in/photo.jpg", std::string(bytes.begin(), bytes.end())).string();
    }

    // A profile that fits the picture into an 80 × 80 box (or resizes it to the size given),
    // with a brightness entry when asked.
    std::string WriteProfile(const std::string& name, int32_t brightness, int32_t purpose = 1, int32_t width = 80,
                             int32_t height = 80)
    {
        TJPEGImage document;
        TJPEGProfile profile;
        document.GetProfile(profile);
        profile.MatchMask = kDefaultMatchMask;
        profile.Resampling.ResamplingPurpose = purpose;
        profile.Resampling.ResamplingWidth = width;
        profile.Resampling.ResamplingHeight = height;
        profile.Resampling.ResamplingMethod = 3;
        profile.Resampling.ResamplingFidLevel = 256;
        // The default profile's list is emptied first. With a nonzero brightness the list is
        // brightness then resize, and with 0 it holds only the resize.
        profile.NumModifiers = 0;
        if (brightness != 0) {
            profile.Modifiers[profile.NumModifiers].ModifyType = mtBrightness;
            profile.Modifiers[profile.NumModifiers++].Value1 = brightness;
        }
        profile.Modifiers[profile.NumModifiers++].ModifyType = mtResize;  // the oldest item
        return Folder_.WriteFile("profiles/" + name, FormatProfileText(profile)).string();
    }

    TRunResult Run(const std::string& profile)
    {
        const std::filesystem::path out = Folder_.Path() / "out";
        TRunResult result;
        result.Errors = testing::RunDocumentBatch(Folder_, {Source_}, profile).Errors;
        // When there is no result file, the picture is left as it is and only the errors tell what
        // happened.
        if (std::filesystem::exists(out / "photo.jpg")) {
            const std::string bytes = ReadWholeFile(out / "photo.jpg");
            DecodeJPEG(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), {}, result.Picture);
        }
        return result;
    }

    static int64_t ChannelSum(const TBitmap& picture)
    {
        // Adds every byte of the first 3 × width bytes of each row, which covers all channels when
        // a row holds three bytes per pixel.
        int64_t sum = 0;
        for (int32_t y = 0; y < picture.Height(); ++y)
            for (int32_t x = 0; x < 3 * picture.Width(); ++x)
                sum += picture.ScanLine(y)[x];
        return sum;
    }

    TScratchFolder Folder_;
    std::string Source_;
};

TEST_F(BatchModificationsTest, ResizeAndBrightnessGiveTheResizedBrighterPicture)
{
    const TRunResult resized = Run(WriteProfile("resize.vxp", 0));
    EXPECT_TRUE(resized.Errors.empty()) << resized.Errors.front();
    // Fitting 200 × 100 into an 80 × 80 box keeps the 2:1 ratio: the width limits, and 100 × 80 /
    // 200 gives a height of 40.
    EXPECT_EQ(resized.Picture.Width(), 80);
    EXPECT_EQ(resized.Picture.Height(), 40);

    const TRunResult brighter = Run(WriteProfile("resize-brighter.vxp", 40));
    EXPECT_TRUE(brighter.Errors.empty()) << brighter.Errors.front();
    ASSERT_EQ(brighter.Picture.Width(), 80);
    ASSERT_EQ(brighter.Picture.Height(), 40);
    // The check asks only for more than 21/20 of the plain resize's sum: a sum of 1000 must become
    // more than 1050.
    EXPECT_GT(ChannelSum(brighter.Picture), ChannelSum(resized.Picture) * 21 / 20);  // by about a fifth
}

TEST_F(BatchModificationsTest, ResizeToTheSizeFieldsExtremesIsAnErrorEntry)
{
    const struct {
        int32_t Size;
        const char* Message;
    } cases[] = {
        {INT32_MAX, "The resampled picture would be too large (2147483647 x 2147483647 pixels)"},
        {INT32_MIN, "Result bitmap is not created"},
    };
    for (const auto& testCase : cases) {
        // Purpose 0 with the extreme value in both size fields, so the resize takes the sizes as
        // given.
        const TRunResult run = Run(WriteProfile("extreme.vxp", 0, 0, testCase.Size, testCase.Size));
        ASSERT_EQ(run.Errors.size(), 1u) << testCase.Size;
        // Matched by substring, so the entry may carry the source path and other text around the
        // message.
        EXPECT_NE(run.Errors[0].find(testCase.Message), std::string::npos) << run.Errors[0];
        // A failed resize must leave no result file behind.
        EXPECT_FALSE(std::filesystem::exists(Folder_.Path() / "out" / "photo.jpg")) << testCase.Size;
    }
}

}  // namespace
}  // namespace lumbrisk
