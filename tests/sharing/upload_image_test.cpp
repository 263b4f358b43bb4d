// One upload, end to end against the loopback service: identifiers taken from the answer, the
// failure messages of every kind of failed request, and the sent file removed every time.
#include <gtest/gtest.h>

#include "engine/jpeg_image.h"
#include "sharing/upload_image.h"
#include "tests/engine/codec_test_support.h"
#include "tests/sharing/loopback_service.h"
#include "tests/sharing/private_temp_folder.h"

namespace lumbrisk {
namespace {

using testing::TLoopbackService;
using testing::TServiceBehaviour;
using testing::TServiceReply;

constexpr const char* kTimeOutText = "Time-out or unknown error. Please check your Internet connection.";

class UploadImageTest : public ::testing::Test {
protected:
    // Picture is declared before Document, so it exists when the body hands its address to
    // Document, and it is destroyed after Document; Compress must run after SetPictureToCompress
    // so every test starts from a compressed JPEG.
    UploadImageTest() : Picture(codec_test::MakePhoto(32, 24))
    {
        Document.SetPictureToCompress(&Picture);
        Document.Compress();
    }

    testing::TPrivateTempFolder Temp;
    TLoopbackService Service;
    TBitmap Picture;
    TJPEGImage Document;
};

TEST_F(UploadImageTest, FirstSnapcellarUploadCreatesTheAccountAndTheNextOneUsesIt)
{
    TSharingIdentifiers identifiers;
    // Passing nullptr as the client makes UploadImage use a client of its own, and true selects
    // the Snapcellar reply format; the empty identifiers are filled from the answer, here user
    // newus001 and gallery 41.
    const TUploadOutcome first = UploadImage(Document, nullptr, true, identifiers, Service.Addresses());
    ASSERT_TRUE(first.Success) << first.Text;
    EXPECT_EQ(first.Text, Service.BaseAddress() + "/1/newus001_ctr.htm");
    EXPECT_EQ(identifiers.UserID, "newus001");
    EXPECT_EQ(identifiers.GalleryID, "41");

    const TUploadOutcome second = UploadImage(Document, nullptr, true, identifiers, Service.Addresses());
    ASSERT_TRUE(second.Success) << second.Text;
    EXPECT_EQ(identifiers.UserID, "newus001");
    EXPECT_EQ(identifiers.GalleryID, "41");

    // Each Snapcellar request has four parts: part 1 carries the user ID, part 2 the gallery ID
    // and part 3 the image, so the first request sends empty IDs and the second sends the ones the
    // first answer stored.
    const auto requests = Service.Requests();
    ASSERT_EQ(requests.size(), 2u);
    ASSERT_EQ(requests[0].Parts.size(), 4u);
    EXPECT_EQ(requests[0].Parts[1].Value, "");
    EXPECT_EQ(requests[0].Parts[2].Value, "");
    ASSERT_EQ(requests[1].Parts.size(), 4u);
    EXPECT_EQ(requests[1].Parts[1].Value, "newus001");
    EXPECT_EQ(requests[1].Parts[2].Value, "41");
    // The uploaded part must match the document's saved JPEG byte for byte.
    EXPECT_EQ(requests[1].Parts[3].Value, std::string(Document.SaveToBytes().begin(), Document.SaveToBytes().end()));
    // The temporary file written for each upload is gone once UploadImage returns.
    EXPECT_EQ(Temp.FileCount(), 0u);
}

TEST_F(UploadImageTest, GlimmerbayGivesTheImageAddressAndEmptyIdentifiers)
{
    // With false, the answer gives the image address, and both identifiers are overwritten with
    // empty values even though they were set before the call.
    TSharingIdentifiers identifiers{"abcd1234", "12"};
    const TUploadOutcome outcome = UploadImage(Document, nullptr, false, identifiers, Service.Addresses());
    ASSERT_TRUE(outcome.Success) << outcome.Text;
    EXPECT_EQ(outcome.Text, Service.BaseAddress() + "/img/1.jpg");
    EXPECT_EQ(identifiers.UserID, "");  // replaced, also when empty
    EXPECT_EQ(identifiers.GalleryID, "");
    const auto requests = Service.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Target, "/cgi-bin/upload.exe");
    ASSERT_EQ(requests[0].Parts.size(), 2u);
    EXPECT_EQ(requests[0].Parts[0].Name, "UPLD");
    EXPECT_EQ(requests[0].Parts[1].Name, "upfile");
}

TEST_F(UploadImageTest, EveryFailureGivesItsMessageAndKeepsTheIdentifiers)
{
    // Error codes 1, 2, 5, 7 and 8 each map to their own text, while code 15, unreadable bodies,
    // HTTP errors, dropped connections and stalls all fall back to kTimeOutText. The 302 case
    // carries a complete success body and still fails, so the status decides, not the body.
    const struct {
        TServiceBehaviour Behaviour;
        std::string Text;
    } cases[] = {
        {{TServiceReply::ErrorCode, 1}, "No file."},
        {{TServiceReply::ErrorCode, 2}, "File size exceeds the allowed maximum. To learn more, read Terms of Service."},
        {{TServiceReply::ErrorCode, 5}, "Cannot save uploaded file. Request support."},
        {{TServiceReply::ErrorCode, 7},
         "Invalid Snapcellar user ID. Enter a new ID or clear the entered value from "
         "Options > Preferences > Online Services."},
        {{TServiceReply::ErrorCode, 8}, "Invalid gallery ID. Create a new gallery, or select form existing ones."},
        {{TServiceReply::ErrorCode, 15}, kTimeOutText},
        {{TServiceReply::Garbage}, kTimeOutText},
        {{TServiceReply::HttpError}, kTimeOutText},  // even though its body says "OK!"
        {{TServiceReply::Given, 0, 302, "<html>OK!\r\nURL=http://x/1/newus009_ctr.htm\r\nPID=77\r\n"}, kTimeOutText},
        {{TServiceReply::Drop}, kTimeOutText},
        {{TServiceReply::Slow}, kTimeOutText},
    };
    THttpClient client;
    // A stalled transfer gives up after 300 ms, so the Slow case ends quickly; the same client is
    // reused across every case.
    client.Timeouts.Stalled = std::chrono::milliseconds(300);
    for (const auto& testCase : cases) {
        // AnswerAll sets the reply for every request from now on, so each case replaces the last.
        Service.AnswerAll(testCase.Behaviour);
        TSharingIdentifiers identifiers{"abcd1234", "12"};
        const TUploadOutcome outcome = UploadImage(Document, &client, true, identifiers, Service.Addresses());
        EXPECT_FALSE(outcome.Success);
        // Every failure message starts with the same "Error uploading photo. " prefix.
        EXPECT_EQ(outcome.Text, "Error uploading photo. " + testCase.Text);
        // A failed upload leaves the caller's identifiers exactly as they were.
        EXPECT_EQ(identifiers.UserID, "abcd1234");
        EXPECT_EQ(identifiers.GalleryID, "12");
        EXPECT_EQ(Temp.FileCount(), 0u) << outcome.Text;
    }
}

TEST_F(UploadImageTest, IdentifiersThatAreNoIdentifiersAreNeitherKeptNorSent)
{
    // The upload went through, but the answer names no user and a gallery of half a megabyte
    // with control characters.
    const std::string hostile = "<html>OK!\r\nURL=" + Service.BaseAddress() +
                                "/img/1.htm\r\nPID=" + std::string("1\0\x1b[2J\x07", 7) + std::string(500000, '7') +
                                "\r\n</html>";
    // AnswerNext applies only to the next request, so the second upload gets the service's normal
    // reply.
    Service.AnswerNext({{TServiceReply::Given, 0, 200, hostile}});
    TSharingIdentifiers identifiers{"abcd1234", "12"};
    const TUploadOutcome first = UploadImage(Document, nullptr, true, identifiers, Service.Addresses());
    ASSERT_TRUE(first.Success) << first.Text;
    // The upload counts as a success, but the URL names no user and the PID holds NUL, escape and
    // bell bytes plus 500000 digits, so neither value replaces the stored identifiers.
    EXPECT_EQ(identifiers.UserID, "abcd1234");
    EXPECT_EQ(identifiers.GalleryID, "12");

    const TUploadOutcome second = UploadImage(Document, nullptr, true, identifiers, Service.Addresses());
    ASSERT_TRUE(second.Success) << second.Text;
    const auto requests = Service.Requests();
    ASSERT_EQ(requests.size(), 2u);
    ASSERT_EQ(requests[1].Parts.size(), 4u);
    EXPECT_EQ(requests[1].Parts[1].Value, "abcd1234");
    // Checking the size as well as the text ensures nothing from the rejected PID was appended to
    // the gallery ID that is sent.
    EXPECT_EQ(requests[1].Parts[2].Value.size(), 2u);
    EXPECT_EQ(requests[1].Parts[2].Value, "12");
}

TEST_F(UploadImageTest, TheSentFileIsRemovedAfterSuccessAndFailure)
{
    // A Protocol reply counts as a success and a Drop as a failure; the given file must be deleted
    // in both cases.
    for (const TServiceReply reply : {TServiceReply::Protocol, TServiceReply::Drop}) {
        Service.AnswerAll({reply});
        // Each pass writes into a fresh scratch folder.
        testing::TScratchFolder folder;
        const auto& bytes = Document.SaveToBytes();
        const auto path = folder.WriteFile("given.jpg", std::string(bytes.begin(), bytes.end()));
        TSharingIdentifiers identifiers;
        const TUploadOutcome outcome = UploadImageFile(path.string(), nullptr, true, identifiers, Service.Addresses());
        EXPECT_EQ(outcome.Success, reply == TServiceReply::Protocol) << outcome.Text;
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    ASSERT_EQ(Service.Requests().size(), 2u);
    // The file part takes its file name from the path given to UploadImageFile.
    EXPECT_EQ(Service.Requests()[0].Parts[3].FileName, "given.jpg");
}

TEST_F(UploadImageTest, TheCallersProgressHandlerServesTheClientMadeForTheCall)
{
    // -1 shows whether the handler was ever called.
    int32_t lastPercent = -1;
    TSharingIdentifiers identifiers;
    const TUploadOutcome outcome =
        UploadImage(Document, nullptr, true, identifiers, Service.Addresses(),
                    [&](int64_t sent, int64_t total) { lastPercent = UploadPercent(sent, total); });
    ASSERT_TRUE(outcome.Success) << outcome.Text;
    // For this upload, the last value the handler sees is 95.
    EXPECT_EQ(lastPercent, 95);
}

TEST_F(UploadImageTest, ADocumentWithoutAResultSendsNothing)
{
    // A default-constructed document has no compressed result, so the upload fails before any
    // request with the temporary-file message and leaves no file behind.
    TJPEGImage empty;
    TSharingIdentifiers identifiers{"abcd1234", "12"};
    const TUploadOutcome outcome = UploadImage(empty, nullptr, true, identifiers, Service.Addresses());
    EXPECT_FALSE(outcome.Success);
    EXPECT_EQ(outcome.Text, "Cannot create a temporary file");
    EXPECT_TRUE(Service.Requests().empty());
    EXPECT_EQ(Temp.FileCount(), 0u);
}

}  // namespace
}  // namespace lumbrisk
