// Every file of a batch run gives what it gives alone: a mixed folder of real pictures is run
// through the program's own per-file steps in two listing orders and each result (bytes) and
// each error entry is compared with a run of that file by itself; and several workers give
// what one worker gives.
#include <algorithm>
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "batch/batch_process.h"
#include "batch/document_file_steps.h"
#include "engine/compression_modes.h"
#include "engine/jpeg_image.h"
#include "engine/profile_file.h"
#include "tests/batch/batch_test_support.h"
#include "tests/common/scratch_folder.h"
#include "tests/engine/codec_test_support.h"
#include "tests/engine/exif_test_support.h"
#include "tests/imaging/picture_test_support.h"

namespace lumbrisk {
namespace {

using testing::ReadWholeFile;
using testing::TScratchFolder;

// What one run left for one source: its result file's bytes, or its error entry.
struct TFileOutcome {
    // Stays empty when the run left no result file for this source.
    std::string ResultBytes;
    // Every error entry that contains the source's path, appended in list order; empty when none
    // does.
    std::string ErrorEntry;
    friend bool operator==(const TFileOutcome&, const TFileOutcome&) = default;
};

std::string Bytes(const std::vector<uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// A JPEG of a photo-like picture written by a document set up by `setUp`.
template <typename SetUp>
std::string EncodedPhoto(int32_t width, int32_t height, SetUp setUp)
{
    TJPEGImage document;
    document.AssignBitmap(codec_test::MakePhoto(width, height));
    document.ChangeSettings()->Profile().LumQuality = 85;
    document.ChangeSettings()->Profile().ChromQuality = 85;
    // Runs after both qualities are set to 85, so a set-up may still override them before the
    // bytes are encoded.
    setUp(document);
    return Bytes(document.SaveToBytes());
}

// The sources are built once for the whole suite and shared by every test, and each run writes
// into out/ of that same folder.
class BatchIsolationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Allocated here and deleted in TearDownTestSuite, so one folder and its sources live
        // across all tests of the suite.
        Sources_ = new TScratchFolder;
        const TScratchFolder& folder = *Sources_;
        auto add = [&](const std::string& name, const std::string& bytes) {
            // Files_ keeps the order of insertion, which is the listing order the tests run
            // forwards and reversed.
            Files_.push_back(folder.WriteFile("in/" + name, bytes).string());
        };
        add("grey.jpg", EncodedPhoto(96, 64, [](TJPEGImage& d) { d.ChangeSettings()->Profile().Grayscale = true; }));
        add("dense.jpg", EncodedPhoto(80, 72, [](TJPEGImage& d) {
                d.ChangeSettings()->SetDensity(d.Settings().DensityUnit(), 300, 300);
                d.ChangeSettings()->Profile().RestartInterval = 3;
            }));
        add("progressive.jpg",
            EncodedPhoto(88, 56, [](TJPEGImage& d) { d.ChangeSettings()->Profile().ProgressiveEncoding = true; }));
        add("full-chroma.jpg", EncodedPhoto(64, 64, [](TJPEGImage& d) { d.ChangeSettings()->SetPrecision(1); }));
        add("camera.jpg", Bytes(exif_test::JPEGWithSegments(codec_test::MakePhoto(120, 80, TRowOrder::BottomUp, 7),
                                                            {exif_test::Segment(0xE1, exif_test::CameraPayload(1))})));
        // Small pictures keep full chroma in Original mode, large ones do not.
        const auto pattern = [&](const std::string& name, int32_t width, int32_t height) {
            const std::string ppm = folder.Folder() + name + ".ppm";
            test::WriteBytes(ppm, test::EncodePpm(test::TestPattern(width, height)));
            const std::string target = folder.Folder() + "in/" + name;
            // The PNG and BMP sources are made by the external convert command from a written PPM.
            // A failing command only records a test failure, and the target path is still listed.
            EXPECT_TRUE(test::RunShell("convert " + ppm + " " + target));
            Files_.push_back(target);
        };
        pattern("small.png", 40, 30);
        pattern("large.png", 160, 120);
        pattern("picture.bmp", 72, 48);
        // Files_[1] is dense.jpg, and its first three fifths make a JPEG that stops early: a
        // 1000-byte file gives 600 bytes.
        const std::string dense = ReadWholeFile(Files_[1]);
        // Kept apart from Files_, so only the worker test mixes these two into a listing.
        Damaged_ = {folder.WriteFile("in/not-a-picture.jpg", "no picture in here").string(),
                    folder.WriteFile("in/cut.jpg", dense.substr(0, dense.size() * 3 / 5)).string()};
    }
    static void TearDownTestSuite()
    {
        delete Sources_;
        Sources_ = nullptr;
        Files_.clear();
        Damaged_.clear();
    }

    // Runs the list into `out/` with the profile and returns each source's outcome.
    static std::map<std::string, TFileOutcome> Run(const std::vector<std::string>& files, const std::string& profile)
    {
        const std::filesystem::path out = Sources_->Path() / "out";
        const std::vector<std::string> errors = testing::RunDocumentBatch(*Sources_, files, profile).Errors;

        std::map<std::string, TFileOutcome> outcomes;
        for (const std::string& file : files) {
            // operator[] makes an entry for every listed file, so at() in the tests finds even a
            // file that left neither a result nor an error.
            TFileOutcome& outcome = outcomes[file];
            // A result is found by the source's stem plus .jpg, so in/small.png maps to
            // out/small.jpg.
            const std::string stem = std::filesystem::path(file).stem().string();
            if (std::filesystem::exists(out / (stem + ".jpg")))
                outcome.ResultBytes = ReadWholeFile(out / (stem + ".jpg"));
            // Matching is by substring, so every entry that mentions the path anywhere is added to
            // that file's outcome.
            for (const std::string& entry : errors)
                if (entry.find(file) != std::string::npos)
                    outcome.ErrorEntry += entry;
        }
        return outcomes;
    }

    static std::string WriteModeProfile(TCompressionMode mode)
    {
        TJPEGImage document;
        TJPEGProfile profile;
        document.GetProfile(profile);
        profile.CompressionMode = mode;
        profile.LumQuality = profile.ChromQuality = 70;
        profile.MatchMask = kDefaultMatchMask;
        profile.KeepJPEGDataMask = 0x10002;  // EXIF and comments
        return Sources_->WriteFile("profiles/mode" + std::to_string(mode) + ".vxp", FormatProfileText(profile))
            .string();
    }

    // Everything a run leaves: each result file by name, and the error list.
    struct TRunOutput {
        std::map<std::string, std::string> Results;
        std::vector<std::string> Errors;
        // The prefix number the run would give to the next file.
        int64_t NextNumber = 0;
    };
    static TRunOutput RunNumbered(const std::vector<std::string>& files, const std::string& profile, int32_t workers,
                                  const std::function<void(TBatchProcess&)>& onProgress = {})
    {
        const std::filesystem::path out = Sources_->Path() / "out";
        const testing::TDocumentRun run =
            testing::RunDocumentBatch(*Sources_, files, profile, [&](TBatchProcess& batch) {
                batch.WorkerCount = workers;
                batch.Options.FNPrefType = 2;
                // Numbering starts at 1, which the expected names and next number in the worker
                // test are counted from.
                batch.Options.FNPrefInitN = 1;
                if (onProgress)
                    batch.ProgressWindowNotification = [&batch, &onProgress](const TBatchProcess&) {
                        onProgress(batch);
                    };
            });

        TRunOutput output;
        // A run that wrote nothing may leave no out/ folder, so the folder is checked before it is
        // listed.
        if (std::filesystem::exists(out))
            for (const auto& entry : std::filesystem::directory_iterator(out))
                output.Results[entry.path().filename().string()] = ReadWholeFile(entry.path());
        output.Errors = run.Errors;
        output.NextNumber = run.NextPrefixNumber;
        return output;
    }

    static TScratchFolder* Sources_;
    static std::vector<std::string> Files_;
    static std::vector<std::string> Damaged_;  // a file that is no picture and a cut JPEG
};

TScratchFolder* BatchIsolationTest::Sources_ = nullptr;
std::vector<std::string> BatchIsolationTest::Files_;
std::vector<std::string> BatchIsolationTest::Damaged_;

TEST_F(BatchIsolationTest, EveryFileGivesWhatItGivesAlone)
{
    // Each mode gets its own profile, and is checked both alone and in a shared run.
    for (const TCompressionMode mode : {cmFree, cmOriginal, cmLossless}) {
        SCOPED_TRACE(static_cast<int>(mode));
        const std::string profile = WriteModeProfile(mode);
        std::map<std::string, TFileOutcome> alone;
        // Each file is run by itself first; that gives the reference each shared run must match.
        for (const std::string& file : Files_)
            alone[file] = Run({file}, profile).at(file);
        int results = 0;
        for (const auto& [file, outcome] : alone) {
            // EXPECT_NE on the two emptiness flags fails when a file has both a result and an
            // error entry, or neither.
            EXPECT_NE(outcome.ResultBytes.empty(), outcome.ErrorEntry.empty()) << file;
            // Files_ holds eight sources, five of them JPEG, which gives the expected 8 results,
            // or 5 in lossless mode.
            results += outcome.ResultBytes.empty() ? 0 : 1;
        }
        // Lossless needs a JPEG source: the other pictures fail there, with the mode's reason.
        EXPECT_EQ(results, mode == cmLossless ? 5 : 8);

        std::vector<std::string> reversed(Files_.rbegin(), Files_.rend());
        // The forward and reversed listings put each file after different neighbours, so anything
        // one file leaves behind for the next would show up as a difference.
        for (const auto& order : {Files_, reversed}) {
            const auto together = Run(order, profile);
            for (const std::string& file : Files_)
                EXPECT_TRUE(together.at(file) == alone.at(file)) << file << " differs when it follows other files";
        }
    }
}

TEST_F(BatchIsolationTest, PictureOfAnotherFormatInLosslessModeGetsTheModeReason)
{
    const std::string profile = WriteModeProfile(cmLossless);
    const std::string png = Sources_->Folder() + "in/small.png";
    // camera.jpg goes first, so the PNG fails inside a run that also has a file that succeeds.
    const auto outcomes = Run({Sources_->Folder() + "in/camera.jpg", png}, profile);
    const std::string result = Sources_->Folder() + "out/small.jpg";
    // The expected entry is the source, two spaces, the arrow to the result it would have had,
    // CRLF, then the mode's first change text and CRLF.
    EXPECT_EQ(outcomes.at(png).ErrorEntry,
              png + "  [ --> " + result + "]\r\n" + std::string(kModeChangeTexts[0]) + "\r\n");
    EXPECT_TRUE(outcomes.at(png).ResultBytes.empty());
}

TEST_F(BatchIsolationTest, SeveralWorkersGiveWhatOneWorkerGives)
{
    // Unreadable and damaged files in the middle: numbers skip no read file and follow the
    // listing order, error entries come in listing order.
    std::vector<std::string> files = Files_;
    files.insert(files.begin() + 2, Damaged_[0]);
    // The list becomes grey, dense, not-a-picture, progressive, full-chroma, camera, cut, small,
    // large, picture, not-a-picture. That is nine readable files numbered 1 to 9, with cut.jpg
    // sixth, and the file that holds no picture appears twice to give the two error entries.
    files.insert(files.begin() + 6, Damaged_[1]);
    files.push_back(Damaged_[0]);
    const std::string profile = WriteModeProfile(cmFree);
    const TRunOutput one = RunNumbered(files, profile, 1);
    EXPECT_EQ(one.Results.size(), 9u);
    EXPECT_EQ(one.Errors.size(), 2u);
    // Nine read files numbered from 1 leave 10 as the next number.
    EXPECT_EQ(one.NextNumber, 10);
    EXPECT_EQ(one.Results.count("3cut.jpg"), 0u) << "the unreadable file takes no number";
    EXPECT_EQ(one.Results.count("6cut.jpg"), 1u);
    // A count of 0 is run as well, and its output must also equal the one-worker run.
    for (const int32_t workers : {2, 3, 0}) {
        SCOPED_TRACE(workers);
        const TRunOutput several = RunNumbered(files, profile, workers);
        EXPECT_TRUE(several.Results == one.Results);
        EXPECT_EQ(several.Errors, one.Errors);
        EXPECT_EQ(several.NextNumber, one.NextNumber);
    }
}

TEST_F(BatchIsolationTest, StopWithSeveralWorkersLeavesOnlyWholeResults)
{
    const std::string profile = WriteModeProfile(cmFree);
    const TRunOutput whole = RunNumbered(Files_, profile, 1);
    const TRunOutput stopped = RunNumbered(Files_, profile, 2, [](TBatchProcess& batch) {
        // The stop is requested from the progress callback once the current index reaches 3, while
        // the other worker may be partway through a file.
        if (batch.State().CurrentIndex >= 3)
            batch.RequestStop();
    });
    // Fewer results than the whole run shows that the stop took effect.
    EXPECT_LT(stopped.Results.size(), whole.Results.size());
    // Every result left must match, byte for byte, the one-worker file of the same name. So the
    // stop may leave no partly written file and no file under a different number.
    for (const auto& [name, bytes] : stopped.Results) {
        ASSERT_EQ(whole.Results.count(name), 1u) << name << " is not a result of the run";
        EXPECT_TRUE(bytes == whole.Results.at(name)) << name << " is not whole";
    }
}

}  // namespace
}  // namespace lumbrisk
