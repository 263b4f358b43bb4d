// The HTTP client against the loopback service: the request on the wire, progress, time-out,
// cancellation, failed requests and what their messages show.
#include <gtest/gtest.h>

#include <thread>

#include "sharing/http_client.h"
#include "tests/sharing/loopback_service.h"

namespace lumbrisk {
namespace {

using testing::TLoopbackService;
using testing::TServiceReply;

// A fake file of jpegSize bytes: the two bytes the loopback service checks for at the start, then
// filler. It is sent as the file field of an upload form for user abcd1234 and gallery 12.
TMultipartBody UploadBody(std::size_t jpegSize)
{
    std::string jpeg(jpegSize, '\x55');
    jpeg[0] = '\xFF';
    jpeg[1] = '\xD8';
    return BuildMultipartBody(UploadFormFields(true, "abcd1234", "12", "photo.jpg", jpeg));
}

TEST(HttpClientTest, MultipartPostArrivesWithItsFieldsInOrder)
{
    TLoopbackService service;
    THttpClient client;
    const TMultipartBody body = UploadBody(300000);
    const std::string answer = client.PostMultipart(service.BaseAddress() + "/cgi-bin/share.exe", body);
    EXPECT_NE(answer.find("OK!"), std::string::npos);

    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Method, "POST");
    EXPECT_EQ(requests[0].Target, "/cgi-bin/share.exe");
    // The body arrives byte for byte as built, and Content-Type carries the body's own type, from
    // which the service takes the boundary that splits it into parts.
    EXPECT_EQ(requests[0].Body, body.Bytes);
    EXPECT_NE(requests[0].HeaderText.find("Content-Type: " + body.ContentType + "\r\n"), std::string::npos);
    EXPECT_NE(requests[0].HeaderText.find("Accept: text/html, */*\r\n"), std::string::npos);
    // The four form fields arrive as parts in the order UploadFormFields gives them.
    ASSERT_EQ(requests[0].Parts.size(), 4u);
    const char* names[] = {"UPLD", "UID", "PID", "upfile"};
    for (std::size_t index = 0; index < 4; ++index)
        EXPECT_EQ(requests[0].Parts[index].Name, names[index]);
    EXPECT_EQ(requests[0].Parts[1].Value, "abcd1234");
    EXPECT_EQ(requests[0].Parts[3].ContentType, "IMAGE/JPEG");
    EXPECT_EQ(requests[0].Parts[3].FileName, "photo.jpg");
    EXPECT_EQ(requests[0].Parts[3].Value.size(), 300000u);
}

TEST(HttpClientTest, UploadProgressCountsTheWholeBodyUpTo95Percent)
{
    TLoopbackService service;
    THttpClient client;
    const TMultipartBody body = UploadBody(2000000);
    std::vector<std::pair<int64_t, int64_t>> reports;
    // Every report carries the full body size as its total, and sent grows strictly until it
    // reaches that size.
    client.OnUploadProgress = [&](int64_t sent, int64_t total) { reports.emplace_back(sent, total); };
    client.PostMultipart(service.BaseAddress() + "/cgi-bin/share.exe", body);

    ASSERT_FALSE(reports.empty());
    for (std::size_t index = 0; index < reports.size(); ++index) {
        EXPECT_EQ(reports[index].second, static_cast<int64_t>(body.Bytes.size()));
        if (index > 0) {
            EXPECT_GT(reports[index].first, reports[index - 1].first);
        }
    }
    EXPECT_EQ(reports.back().first, static_cast<int64_t>(body.Bytes.size()));
    // A finished upload shows 95 %, not 100 %.
    EXPECT_EQ(UploadPercent(reports.back().first, reports.back().second), 95);
}

TEST(HttpClientTest, UploadPercentRoundsHalvesToEven)
{
    // UploadPercent is sent × 95 / total, rounded half to even: 1 of 2 is 47.5 → 48, 1 of 38 is
    // 2.5 → 2, 3 of 38 is 7.5 → 8, and a total of 0 gives 0.
    const struct {
        int64_t Sent;
        int64_t Total;
        int32_t Percent;
    } cases[] = {
        {0, 100, 0}, {100, 100, 95}, {1, 2, 48},  // 47.5
        {1, 38, 2},                               // 2.5
        {3, 38, 8},                               // 7.5
        {50, 0, 0},                               // total unknown
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(UploadPercent(testCase.Sent, testCase.Total), testCase.Percent)
            << testCase.Sent << "/" << testCase.Total;
}

TEST(HttpClientTest, ASilentServiceTimesOut)
{
    TLoopbackService service;
    // Slow reads the request but never answers, so only the stall time-out can end the call.
    service.AnswerAll({TServiceReply::Slow});
    THttpClient client;
    // A stall limit of 300 ms keeps the test short.
    client.Timeouts.Stalled = std::chrono::milliseconds(300);
    try {
        client.Get(service.BaseAddress() + "/cgi-bin/share.exe?cmd=gl&upld=1&uid=abcd1234");
        FAIL() << "no time-out";
    } catch (const EHttpCancelled&) {
        FAIL() << "a time-out is no cancellation";
    } catch (const EHttp& error) {
        EXPECT_NE(std::string(error.what()).find("in time"), std::string::npos) << error.what();
    }
}

TEST(HttpClientTest, AServiceThatTricklesItsAnswerMeetsTheWholeRequestDeadline)
{
    TLoopbackService service;
    // Bytes keep coming, so the request never stalls; the answer would take 4 s.
    service.AnswerAll({TServiceReply::Trickle, 0, 200, "OK!\r\n" + std::string(35, 'x')});
    THttpClient client;
    // The whole-request limit is 300 ms, against a 40-byte body sent one byte per trickle
    // interval.
    client.Timeouts.WholeRequest = std::chrono::milliseconds(300);
    try {
        const std::string answer = client.Get(service.BaseAddress() + "/cgi-bin/share.exe?cmd=gl&upld=1&uid=abcd1234");
        FAIL() << "no deadline: " << answer.size() << " bytes came";
    } catch (const EHttpCancelled&) {
        FAIL() << "a deadline is no cancellation";
    } catch (const EHttp& error) {
        EXPECT_NE(std::string(error.what()).find("in time"), std::string::npos) << error.what();
    }
}

// Cancel from another thread ends a request that is already waiting on the service.
TEST(HttpClientTest, CancelFromAnotherThreadEndsTheRequest)
{
    TLoopbackService service;
    service.AnswerAll({TServiceReply::Slow});
    THttpClient client;
    std::exception_ptr failure;
    std::thread request([&] {
        try {
            client.Get(service.BaseAddress() + "/cgi-bin/share.exe?cmd=gl&upld=1&uid=abcd1234");
        } catch (...) {
            failure = std::current_exception();
        }
    });
    // Waiting until the service has recorded the request means Cancel hits a request in progress,
    // not one that has not yet been sent.
    service.WaitForRequests(1);
    client.Cancel();
    // join orders the thread's write of failure before it is read here.
    request.join();
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), EHttpCancelled);
    EXPECT_THROW(client.Get(service.BaseAddress() + "/"), EHttpCancelled);  // and every later request
}

TEST(HttpClientTest, CancelDuringTheUploadStopsSending)
{
    TLoopbackService service;
    THttpClient client;
    // Cancels from inside the progress callback, at the first report with bytes already sent.
    client.OnUploadProgress = [&](int64_t sent, int64_t) {
        if (sent > 0)
            client.Cancel();
    };
    EXPECT_THROW(client.PostMultipart(service.BaseAddress() + "/cgi-bin/share.exe", UploadBody(4000000)),
                 EHttpCancelled);
}

TEST(HttpClientTest, FailedRequestsNameTheAddressWithoutItsQuery)
{
    TLoopbackService service;
    // The query carries the user identifier, which no error message may show.
    const std::string address = service.BaseAddress() + "/cgi-bin/share.exe?cmd=gl&upld=1&uid=secret12";
    const std::string okBody = "OK!\r\nURL=https://x/1/abcd1234_ctr.htm\r\n";
    const struct {
        testing::TServiceBehaviour Behaviour;
        const char* Expected;
    } cases[] = {
        {{TServiceReply::Drop}, "Cannot reach"},
        {{TServiceReply::HttpError}, "HTTP status 500"},
        // Only a 2xx answer is the service's, whatever the body says.
        {{TServiceReply::Given, 0, 302, okBody}, "HTTP status 302"},
        {{TServiceReply::Given, 0, 301, okBody}, "HTTP status 301"},
        {{TServiceReply::Given, 0, 399, okBody}, "HTTP status 399"},
    };
    for (const auto& testCase : cases) {
        // Each case replaces the default behaviour and uses a new client.
        service.AnswerAll(testCase.Behaviour);
        THttpClient client;
        try {
            client.Get(address);
            ADD_FAILURE() << testCase.Expected;
        } catch (const EHttp& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(testCase.Expected), std::string::npos) << message;
            // The message names the address up to its path, without the query.
            EXPECT_NE(message.find(service.BaseAddress() + "/cgi-bin/share.exe"), std::string::npos) << message;
            EXPECT_EQ(message.find("secret12"), std::string::npos) << message;
        }
    }
}

TEST(HttpClientTest, NoServiceListeningIsAFailedRequest)
{
    std::string address;
    {
        // The service is destroyed at the end of this block, so nothing listens on its port when
        // the client connects.
        TLoopbackService closed;
        address = closed.BaseAddress() + "/cgi-bin/share.exe";
    }
    THttpClient client;
    EXPECT_THROW(client.Get(address), EHttp);
}

TEST(HttpClientTest, AnHttpsAddressNeverFallsBackToPlainText)
{
    TLoopbackService service;  // speaks plain HTTP only
    THttpClient client;
    // The service never answers a secure handshake, so a short stall limit ends the attempt.
    client.Timeouts.Stalled = std::chrono::milliseconds(300);
    const std::string address = "https://" + service.BaseAddress().substr(std::string("http://").size()) + "/";
    EXPECT_THROW(client.Get(address), EHttp);
    EXPECT_TRUE(service.Requests().empty());
}

TEST(HttpClientTest, AnAddressWithUserInformationIsNeverRequested)
{
    TLoopbackService service;
    const std::string hostAndPort = service.BaseAddress().substr(std::string("http://").size());
    // User information in three forms: one that looks like a host and port, one that looks like a
    // user identifier, and an empty user with a password.
    for (const std::string& address : {"http://localhost:1@" + hostAndPort + "/",
                                       "http://abcd1234@" + hostAndPort + "/", "http://:secret@" + hostAndPort + "/"}) {
        THttpClient client;
        EXPECT_THROW(client.Get(address), EHttp) << address;
    }
    // The service recorded a request from none of the three addresses.
    EXPECT_TRUE(service.Requests().empty());
}

TEST(HttpClientTest, OnlyWebAddressesAreFetched)
{
    THttpClient client;
    // A file address is refused with the same EHttp as a failed request.
    EXPECT_THROW(client.Get("file:///etc/passwd"), EHttp);
}

}  // namespace
}  // namespace lumbrisk
