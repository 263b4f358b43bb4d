// A batch source is refused with a clear error entry, before it can hang the run or take the
// machine's memory: a FIFO in place of a file, a file larger than the working-memory limit, a
// picture whose processing would pass it (a tiny JPEG claiming 65500 × 65500 pixels included,
// and a PNG bomb, refused from its header before a pixel is decoded).
#include <sys/stat.h>

#include <functional>

#include <gtest/gtest.h>

#include "batch/batch_process.h"
#include "batch/document_file_steps.h"
#include "engine/jpeg_image.h"
#include "engine/profile_file.h"
#include "tests/batch/batch_test_support.h"
#include "tests/common/resident_peak.h"
#include "tests/common/scratch_folder.h"
#include "tests/e2e/e2e_support.h"
#include "tests/imaging/crafted_pictures.h"

namespace lumbrisk {
namespace {

using testing::TScratchFolder;

std::string ClaimingHugeFrame(std::string jpeg)
{
    // The frame header's height and width fields follow its length and precision bytes.
    const std::size_t frame = jpeg.find("\xFF\xC0", 2);
    EXPECT_NE(frame, std::string::npos);
    for (const std::size_t field : {frame + 5, frame + 7}) {
        jpeg[field] = static_cast<char>(0xFF);
        jpeg[field + 1] = static_cast<char>(0xDC);  // 65500
    }
    return jpeg;
}

struct TLimitCase {
    const char* Name;
    std::function<std::string(const TScratchFolder&)> MakeSource;  // returns the path
    int64_t MemoryLimit;
    std::string ExpectedMessageStart;
};

TEST(BatchSourceLimits, RefusedSourcesBecomeErrorEntriesAndTheRunGoesOn)
{
    const std::vector<TLimitCase> cases = {
        {"FIFO in place of a file",
         [](const TScratchFolder& folder) {
             const std::string path = folder.Folder() + "in/pipe.jpg";
             EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
             return path;
         },
         int64_t{2} << 30, "in/pipe.jpg is not a regular file"},
        {"frame claiming 65500 x 65500",
         [](const TScratchFolder& folder) {
             const std::string path = testing::WriteJPEGFile(folder, "in/huge.jpg");
             return folder.WriteFile("in/huge.jpg", ClaimingHugeFrame(testing::ReadWholeFile(path))).string();
         },
         int64_t{2} << 30, "Picture too large: 65500 x 65500 pixels"},
        {"picture above a low limit",
         [](const TScratchFolder& folder) { return testing::WriteJPEGFile(folder, "in/small.jpg", 400, 300); }, 1 << 20,
         "The picture is too large to process (400 x 300 pixels"},
        {"file above a low limit",
         [](const TScratchFolder& folder) { return testing::WriteJPEGFile(folder, "in/small.jpg", 400, 300); }, 1000,
         "The file "},
    };
    for (const TLimitCase& limit : cases) {
        SCOPED_TRACE(limit.Name);
        TScratchFolder folder;
        std::filesystem::create_directories(folder.Path() / "in");
        const std::string refused = limit.MakeSource(folder);
        const std::string fine = testing::WriteJPEGFile(folder, "in/fine.jpg", 16, 16);
        TJPEGImage document;
        TJPEGProfile profile;
        document.GetProfile(profile);
        profile.MatchMask = kDefaultMatchMask;
        const std::string profilePath = folder.WriteFile("p.vxp", FormatProfileText(profile)).string();

        const std::vector<std::string> errors =
            testing::RunDocumentBatch(folder, {refused, fine}, profilePath, [&](TBatchProcess& batch) {
                batch.Preferences.WorkingMemoryLimit = limit.MemoryLimit;
            }).Errors;

        // Below a few kilobytes even the 16 × 16 picture is refused.
        ASSERT_EQ(errors.size(), limit.MemoryLimit < 4096 ? 2u : 1u);
        EXPECT_EQ(std::filesystem::exists(folder.Path() / "out/fine.jpg"), errors.size() == 1);
        const std::string& entry = errors[0];
        const std::size_t message = entry.find("\r\n") + 2;
        EXPECT_NE(entry.find(limit.ExpectedMessageStart, message), std::string::npos) << entry;
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / "out" / std::filesystem::path(refused).filename()));
    }
}

// Zero or less sets no limit beyond the fixed pixel cap, as in the editor: every file is read.
TEST(BatchSourceLimits, NoLimitReadsEveryFile)
{
    for (const int64_t preference : {int64_t{0}, int64_t{-1}, INT64_MIN}) {
        SCOPED_TRACE(preference);
        TScratchFolder folder;
        std::filesystem::create_directories(folder.Path() / "in");
        const std::string first = testing::WriteJPEGFile(folder, "in/first.jpg", 400, 300);
        const std::string second = testing::WriteJPEGFile(folder, "in/second.jpg", 16, 16);
        const std::vector<std::string> errors =
            testing::RunDocumentBatch(folder, {first, second}, testing::WriteProfile(folder, "p.vxp"),
                                      [&](TBatchProcess& batch) { batch.Preferences.WorkingMemoryLimit = preference; })
                .Errors;
        EXPECT_TRUE(errors.empty()) << errors.front();
        EXPECT_TRUE(std::filesystem::exists(folder.Path() / "out/first.jpg"));
        EXPECT_TRUE(std::filesystem::exists(folder.Path() / "out/second.jpg"));
    }
}

TEST(BatchSourceLimits, PngBombIsRefusedBeforeItIsDecoded)
{
    // 16384 x 16383 grey pixels in about 300 KB: about 3.7 GB to process against the default
    // limit of 2 GB. Decoded first, it took 800 MB before the refusal.
    TScratchFolder folder;
    std::filesystem::create_directories(folder.Path() / "in");
    const test::TBytes bomb = test::GreyPngBomb(16384, 16383);
    const std::string source = folder.WriteFile("in/bomb.png", std::string(bomb.begin(), bomb.end())).string();
    TJPEGImage document;
    TJPEGProfile profile;
    document.GetProfile(profile);
    profile.MatchMask = kDefaultMatchMask;
    const std::string profilePath = folder.WriteFile("p.vxp", FormatProfileText(profile)).string();

    std::vector<std::string> errors;
    const int64_t growth =
        testing::PeakResidentGrowth([&] { errors = testing::RunDocumentBatch(folder, {source}, profilePath).Errors; });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("The picture is too large to process (16384 x 16383 pixels"), std::string::npos)
        << errors[0];
    EXPECT_LT(growth, int64_t{64} << 20);
}

}  // namespace
}  // namespace lumbrisk
