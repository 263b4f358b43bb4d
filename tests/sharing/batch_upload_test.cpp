// Batch runs that upload their results instead of saving them, against the loopback service:
// identifiers carried from the first upload to the next, a service that stops answering in
// the middle of a run, and no identifier in the error entries.
#include <gtest/gtest.h>

#include "batch/batch_process.h"
#include "batch/document_file_steps.h"
#include "sharing/upload_image.h"
#include "tests/batch/batch_test_support.h"
#include "tests/imaging/picture_test_support.h"
#include "tests/sharing/loopback_service.h"
#include "tests/sharing/private_temp_folder.h"

namespace lumbrisk {
namespace {

using testing::TLoopbackService;
using testing::TServiceReply;

// Fixture with a scratch folder for the pictures, a private temporary folder that must stay empty,
// and a loopback service to upload to; members are built in declaration order and destroyed in
// reverse, so the service stops first.
class BatchUploadTest : public ::testing::Test {
protected:
    // `count` small pictures in `<folder>/in/`.
    std::vector<std::string> Sources(int count) const
    {
        std::vector<std::string> files;
        for (int index = 0; index < count; ++index) {
            // Widths of 16 + index give every picture a different size; creating the folder again
            // on each pass does no harm.
            const std::string path = Folder.Folder() + "in/p" + std::to_string(index) + ".ppm";
            std::filesystem::create_directories(Folder.Path() / "in");
            test::WriteBytes(path, test::EncodePpm(test::TestPattern(16 + index, 12)));
            files.push_back(path);
        }
        return files;
    }

    // Uploads the files with these identifiers; returns the error list, the run's identifiers
    // afterwards in `identifiers`.
    std::vector<std::string> RunUpload(const std::vector<std::string>& files, TSharingIdentifiers& identifiers)
    {
        // The steps get the loopback addresses, so every upload goes to Service.
        TDocumentFileSteps steps(Service.Addresses());
        TMainThreadQueue mainThread;
        TBatchProcess batch(files, steps, mainThread);
        batch.Options.SrcFolder = Folder.Folder() + "in/";
        batch.Options.DestFolder = Folder.Folder() + "out/";
        batch.Options.ProfileFile = testing::WriteProfile(Folder, "profile.vxp");
        batch.Options.FNContOrig = true;
        // With Upload set, the first test expects nothing to be written under DestFolder.
        batch.Options.Upload = true;
        batch.Options.SharingUserID = identifiers.UserID;
        batch.Options.GalleryID = identifiers.GalleryID;
        batch.Start();
        batch.WaitServing(mainThread);
        // The run writes the identifiers it learns back into Options, so they are read back only
        // after WaitServing.
        identifiers = {batch.Options.SharingUserID, batch.Options.GalleryID};
        return batch.ErrorList();
    }

    testing::TScratchFolder Folder;  // made first, outside the private temporary folder
    testing::TPrivateTempFolder Temp;
    TLoopbackService Service;
};

TEST_F(BatchUploadTest, TheFirstUploadCreatesTheAccountAndGalleryTheOthersUse)
{
    TSharingIdentifiers identifiers;
    const std::vector<std::string> errors = RunUpload(Sources(3), identifiers);
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(identifiers.UserID, "newus001");
    // These are the loopback service's first new account (1000 + 1 gives "001") and first new
    // gallery (40 + 1).
    EXPECT_EQ(identifiers.GalleryID, "41");

    const auto requests = Service.Requests();
    ASSERT_EQ(requests.size(), 3u);
    const char* expectedUsers[] = {"", "newus001", "newus001"};
    const char* expectedGalleries[] = {"", "41", "41"};
    for (std::size_t index = 0; index < 3; ++index) {
        // Parts 1, 2 and 3 are UID, PID and the file; the first upload sends both identifiers
        // empty, and the later ones carry the new ones.
        ASSERT_EQ(requests[index].Parts.size(), 4u);
        EXPECT_EQ(requests[index].Parts[1].Value, expectedUsers[index]);
        EXPECT_EQ(requests[index].Parts[2].Value, expectedGalleries[index]);
        EXPECT_EQ(requests[index].Parts[3].Value.substr(0, 2), "\xFF\xD8");
    }
    EXPECT_FALSE(std::filesystem::exists(Folder.Path() / "out"));
    // No temporary file is left behind after the uploads.
    EXPECT_EQ(Temp.FileCount(), 0u);
}

TEST_F(BatchUploadTest, AServiceThatStopsAnsweringGivesErrorEntriesAndTheRunGoesOn)
{
    // Only the first upload gets a protocol answer; every later connection is closed with no
    // answer.
    Service.AnswerNext({{TServiceReply::Protocol}});
    Service.AnswerAll({TServiceReply::Drop});
    const std::vector<std::string> files = Sources(4);
    TSharingIdentifiers identifiers;
    const std::vector<std::string> errors = RunUpload(files, identifiers);

    EXPECT_EQ(Service.Requests().size(), 4u);
    // Three dropped uploads give three entries, one for each file after the first, and all four
    // files were still tried.
    ASSERT_EQ(errors.size(), 3u);
    // Each entry names the file and uses ResponseErrorText of an empty answer, because a dropped
    // connection gives no body.
    for (std::size_t index = 0; index < 3; ++index)
        EXPECT_EQ(errors[index], "Cannot upload file " + files[index + 1] + "\r\nError uploading photo. " +
                                     ResponseErrorText("") + "\r\n");
    EXPECT_EQ(identifiers.UserID, "newus001");  // from the one upload that went through
    EXPECT_EQ(Temp.FileCount(), 0u);
}

TEST_F(BatchUploadTest, ErrorEntriesNeverShowTheUserIdentifier)
{
    // First an error code, then an HTTP 500, then unreadable bytes for the rest, so the three
    // uploads fail in three different ways.
    Service.AnswerNext({{TServiceReply::ErrorCode, 7}, {TServiceReply::HttpError}});
    Service.AnswerAll({TServiceReply::Garbage});
    // The starting user identifier must appear in no error entry.
    TSharingIdentifiers identifiers{"secret12", "12"};
    const std::vector<std::string> errors = RunUpload(Sources(3), identifiers);
    ASSERT_EQ(errors.size(), 3u);
    for (const std::string& entry : errors)
        EXPECT_EQ(entry.find("secret12"), std::string::npos) << entry;
    // The first entry carries the message for the service's error code 7.
    EXPECT_NE(errors[0].find("Invalid Snapcellar user ID."), std::string::npos);
    // No upload succeeded, so the identifier stays as it was given.
    EXPECT_EQ(identifiers.UserID, "secret12");
}

}  // namespace
}  // namespace lumbrisk
