// The gallery list and upload jobs: results handed to the main thread, a job made waiting and
// resumed with the identifiers of the one before it, and jobs ended early.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "engine/jpeg_image.h"
#include "sharing/gallery_list_process.h"
#include "sharing/upload_process.h"
#include "tests/engine/codec_test_support.h"
#include "tests/sharing/loopback_service.h"
#include "tests/sharing/private_temp_folder.h"

namespace lumbrisk {
namespace {

using testing::TLoopbackService;
using testing::TServiceReply;

// Members are made in the order written, so TMPDIR points at the private folder before the service
// and queue exist, and it is restored only after they are gone.
class SharingJobsTest : public ::testing::Test {
protected:
    testing::TPrivateTempFolder Temp;
    TLoopbackService Service;
    TMainThreadQueue MainThread;
};

// ServeUntil runs queued work on the test's thread until done is set, so equal thread ids show the
// result was handed to the main thread.
TEST_F(SharingJobsTest, GalleryListArrivesOnTheMainThread)
{
    // An empty name must read "(no name)", and a decimal character reference must arrive as UTF-8.
    Service.SetGalleryLines("00000012 Holidays\r\n00000013 \r\n00000014 Caf&#233;\r\n");
    bool done = false;
    std::thread::id handlerThread;
    TGetGalListProcess job("abcd1234", Service.Addresses(), MainThread, [&](TGetGalListProcess&) {
        handlerThread = std::this_thread::get_id();
        done = true;
    });
    MainThread.ServeUntil([&] { return done; });

    EXPECT_EQ(handlerThread, std::this_thread::get_id());
    EXPECT_EQ(job.State(), TGalleryListState::Loaded);
    ASSERT_EQ(job.Galleries().size(), 3u);
    EXPECT_EQ(job.Galleries()[1].Name, "(no name)");
    EXPECT_EQ(job.Galleries()[2].Name, "Caf\xC3\xA9");
    ASSERT_EQ(Service.Requests().size(), 1u);
    EXPECT_EQ(Service.Requests()[0].Target, "/cgi-bin/share.exe?cmd=gl&upld=1&uid=abcd1234");
}

// Each case sets its behaviour before making its job; a dropped or held request gets the same text
// as an empty answer.
TEST_F(SharingJobsTest, FailedGalleryListsSayWhyWithoutTheIdentifier)
{
    const struct {
        testing::TServiceBehaviour Behaviour;
        std::string Message;
    } cases[] = {
        {{TServiceReply::ErrorCode, 7}, ResponseErrorText("err=7\r")},
        {{TServiceReply::Drop}, ResponseErrorText("")},
        {{TServiceReply::Slow}, ResponseErrorText("")},
    };
    for (const auto& testCase : cases) {
        Service.AnswerAll(testCase.Behaviour);
        bool done = false;
        // The 300 ms limit among the timeouts lets the Slow case fail quickly instead of holding
        // the test.
        TGetGalListProcess job(
            "secret12", Service.Addresses(), MainThread, [&](TGetGalListProcess&) { done = true; },
            THttpTimeouts{std::chrono::seconds(5), std::chrono::milliseconds(300)});
        MainThread.ServeUntil([&] { return done; });
        EXPECT_EQ(job.State(), TGalleryListState::Failed);
        EXPECT_EQ(job.ErrorMessage(), testCase.Message);
        EXPECT_TRUE(job.Galleries().empty());
    }
}

// Neither the detached job nor the one destroyed by reset while its request is held may run its
// handler.
TEST_F(SharingJobsTest, DroppingALoadingJobCancelsItAndItsHandlerNeverRuns)
{
    Service.AnswerAll({TServiceReply::Slow});
    bool called = false;
    {
        TGetGalListProcess detached("abcd1234", Service.Addresses(), MainThread,
                                    [&](TGetGalListProcess&) { called = true; });
        detached.DetachCompletionHandler();
        auto dropped = std::make_unique<TGetGalListProcess>("abcd1234", Service.Addresses(), MainThread,
                                                            [&](TGetGalListProcess&) { called = true; });
        // Once a request has been read, at least one job is mid-request when the jobs end.
        Service.WaitForRequests(1);
        dropped.reset();  // cancels the held request and waits for its thread
    }
    // Both ended; whatever they queued finds them gone.
    bool served = false;
    // Serving until this marker runs gives whatever the ended jobs queued a chance to run, so a
    // handler that still fired would set called.
    MainThread.Queue([&] { served = true; });
    MainThread.ServeUntil([&] { return served; });
    EXPECT_FALSE(called);
}

// The fixture compresses a 24 by 16 test photo once into the JPEG that every upload job below
// sends.
class UploadJobsTest : public SharingJobsTest {
protected:
    UploadJobsTest() : Picture(codec_test::MakePhoto(24, 16))
    {
        Document.SetPictureToCompress(&Picture);
        Document.Compress();
    }
    TBitmap Picture;
    TJPEGImage Document;
};

// Jobs made with false wait for Resume. chain, the handler of both, hands the first job's
// identifiers to the second and resumes it; the address check stops the second from resuming
// itself.
TEST_F(UploadJobsTest, AWaitingJobGoesOnWithTheIdentifiersOfTheOneBeforeIt)
{
    int finished = 0;
    std::unique_ptr<TUploadProcess> second;
    auto chain = [&](TUploadProcess& job) {
        ++finished;
        if (second && &job != second.get()) {
            second->SetIdentifiers(job.Identifiers());
            second->Resume();
        }
    };
    TUploadProcess first({}, false, chain, Document, "first.png", Service.Addresses(), MainThread);
    second = std::make_unique<TUploadProcess>(TSharingIdentifiers{}, false, chain, Document, "second.png",
                                              Service.Addresses(), MainThread);
    // A count of 0 at the end shows both files are removed once uploaded.
    EXPECT_EQ(Temp.FileCount(), 2u);  // each result saved when its job was made
    first.Resume();
    MainThread.ServeUntil([&] { return finished == 2; });

    EXPECT_EQ(first.State(), TUploadJobState::Uploaded);
    EXPECT_EQ(second->State(), TUploadJobState::Uploaded);
    EXPECT_EQ(second->DisplayName(), "second.png");
    // The first upload had no identifiers, so the service made user newus001 and gallery 41; the
    // second sent them as its UID and PID form parts.
    EXPECT_EQ(second->Message(), Service.BaseAddress() + "/1/newus001_ctr.htm");
    EXPECT_EQ(second->Identifiers().UserID, "newus001");
    EXPECT_EQ(second->Identifiers().GalleryID, "41");
    const auto requests = Service.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].Parts[1].Value, "newus001");
    EXPECT_EQ(requests[1].Parts[2].Value, "41");
    EXPECT_EQ(Temp.FileCount(), 0u);
}

// With identifiers given and an err=8 answer, the job fails, keeps those identifiers and still
// removes its file.
TEST_F(UploadJobsTest, FailedUploadKeepsItsMessageAndRemovesItsFile)
{
    Service.AnswerAll({TServiceReply::ErrorCode, 8});
    bool done = false;
    TUploadProcess job(
        {"abcd1234", "99"}, true, [&](TUploadProcess&) { done = true; }, Document, "a.png", Service.Addresses(),
        MainThread);
    MainThread.ServeUntil([&] { return done; });
    EXPECT_EQ(job.State(), TUploadJobState::Failed);
    EXPECT_EQ(job.Message(), "Error uploading photo. " + ResponseErrorText("err=8\r"));
    EXPECT_EQ(job.Identifiers().UserID, "abcd1234");
    EXPECT_EQ(Temp.FileCount(), 0u);
}

// A job ended before Resume still calls its handler, stays Pending, sends no request and removes
// its file.
TEST_F(UploadJobsTest, AJobStoppedBeforeItRanSendsNothingAndLeavesNothing)
{
    bool done = false;
    TUploadProcess job(
        {}, false, [&](TUploadProcess&) { done = true; }, Document, "a.png", Service.Addresses(), MainThread);
    job.Terminate();
    MainThread.ServeUntil([&] { return done; });
    EXPECT_EQ(job.State(), TUploadJobState::Pending);
    EXPECT_TRUE(Service.Requests().empty());
    EXPECT_EQ(Temp.FileCount(), 0u);
}

// The held request keeps the job mid-upload when Terminate comes; it then ends Failed, unlike the
// Pending state of a job that never ran.
TEST_F(UploadJobsTest, TerminatingARunningUploadCancelsIt)
{
    Service.AnswerAll({TServiceReply::Slow});
    bool done = false;
    TUploadProcess job(
        {}, true, [&](TUploadProcess&) { done = true; }, Document, "a.png", Service.Addresses(), MainThread);
    Service.WaitForRequests(1);
    job.Terminate();
    MainThread.ServeUntil([&] { return done; });
    EXPECT_EQ(job.State(), TUploadJobState::Failed);
    EXPECT_EQ(Temp.FileCount(), 0u);
}

}  // namespace
}  // namespace lumbrisk
