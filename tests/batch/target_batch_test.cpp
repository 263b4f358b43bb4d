// A profile holding a size or ratio target gives, in a batch run, the file the search finds:
// within the allowed difference of the target, on camera-sized pictures.
#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/jpeg_image.h"
#include "engine/profile_file.h"
#include "tests/batch/batch_test_support.h"
#include "tests/common/scratch_folder.h"
#include "tests/engine/codec_test_support.h"

namespace lumbrisk {
namespace {

using testing::TScratchFolder;

constexpr int32_t kWidth = 2048;
constexpr int32_t kHeight = 1536;

std::string TargetProfileText(float ratio, int32_t kilobytes)
{
    TJPEGImage document;
    TJPEGProfile profile;
    document.GetProfile(profile);
    profile.MatchMask = kDefaultMatchMask;
    profile.ComprRatio = ratio;
    profile.TargetFileSize = kilobytes;
    return FormatProfileText(profile);
}

// The search alone on the source, as a batch file's document sees it.
struct TSearchResult {
    std::vector<uint8_t> Bytes;
    int32_t Attempts = 0;
};

TSearchResult SearchAlone(const std::vector<uint8_t>& sourceBytes, const std::string& profile)
{
    TJPEGImage document;
    document.LoadFromBytes(sourceBytes);
    document.GetBitmap();
    LoadProfileFile(document, profile);
    document.Compress();
    EXPECT_TRUE(document.HasData()) << document.LastRun().Error;
    return {document.HasData() ? document.Data()->Bytes : std::vector<uint8_t>(), document.AttemptNumber()};
}

TEST(TargetBatch, SizeAndRatioTargetsGiveWhatTheSearchGives)
{
    TScratchFolder folder;
    TBitmap picture = codec_test::MakePhoto(kWidth, kHeight, TRowOrder::BottomUp, 3);
    TJPEGImage source;
    source.SetPictureToCompress(&picture);
    source.ChangeSettings()->Profile().LumQuality = 92;
    source.ChangeSettings()->Profile().ChromQuality = 92;
    const std::vector<uint8_t> sourceBytes = source.SaveToBytes();
    const std::string sourcePath =
        folder.WriteFile("in/photo.jpg", std::string(sourceBytes.begin(), sourceBytes.end())).string();

    struct TCase {
        const char* Name;
        float Ratio;
        int32_t Kilobytes;
        float ExpectedTarget;  // the ratio the search aims at
    };
    const auto raw = static_cast<float>(int64_t{kWidth} * kHeight * 3);
    const TCase cases[] = {
        // 9437184 / (400 × 1024) = 23.04, a whole ratio of 23.
        {"size target", 0, 400, 23},
        {"ratio target", 15, 0, 15},
    };
    for (const TCase& item : cases) {
        SCOPED_TRACE(item.Name);
        const std::string profileText = TargetProfileText(item.Ratio, item.Kilobytes);
        const std::string profile =
            folder.WriteFile(std::string("profiles/") + item.Name + ".vxp", profileText).string();
        const std::vector<std::string> errors = testing::RunDocumentBatch(folder, {sourcePath}, profile).Errors;
        ASSERT_TRUE(errors.empty()) << errors.front();
        const std::string result = testing::ReadWholeFile(folder.Path() / "out/photo.jpg");
        const TSearchResult alone = SearchAlone(sourceBytes, profile);
        EXPECT_TRUE(std::string(alone.Bytes.begin(), alone.Bytes.end()) == result);

        // The default preferences allow 10 attempts and 5 %: the search ends small enough and
        // close, close and a little too big from the 7th attempt, or after the 10th.
        const float ratio = raw / static_cast<float>(result.size());
        const bool close = std::abs(ratio - item.ExpectedTarget) < item.ExpectedTarget * 0.05f;
        EXPECT_TRUE((close && ratio > item.ExpectedTarget) || (close && alone.Attempts >= 7) || alone.Attempts == 10)
            << ratio << " after " << alone.Attempts;
    }
}

}  // namespace
}  // namespace lumbrisk
