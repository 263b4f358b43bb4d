/*
 * Wraps one libcurl easy handle per client. Each Get or PostMultipart goes through Perform, which
 * sets every option afresh, runs the transfer on the calling thread and turns the outcome into the
 * answer body or an EHttp. Perform's callbacks share a TTransfer on its stack that collects the
 * body and watches for cancellation, stalls and upload progress.
 */
#include "sharing/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <optional>

#include "common/rounding.h"
#include "sharing/web_address.h"

namespace lumbrisk {
namespace {

constexpr const char* kUserAgent = "Mozilla/3.0 (compatible; Quorvane Lumbrisk)";

// std::call_once runs the library's global set-up a single time, even when clients are created on
// several threads at once.
void InitializeLibraryOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

class TCurlHeaders {
public:
    void Add(const std::string& line) { List_ = curl_slist_append(List_, line.c_str()); }
    curl_slist* List() const { return List_; }
    ~TCurlHeaders() { curl_slist_free_all(List_); }

private:
    curl_slist* List_ = nullptr;
};

}  // namespace

// Per-request state handed to the write and progress callbacks through their user-data pointers;
// it lives on Perform's stack for one transfer only.
struct THttpClient::TTransfer {
    explicit TTransfer(THttpClient& client) : Client(client) {}
    THttpClient& Client;
    int64_t BodySize = 0;
    int64_t LastSent = -1;
    // The last moment a byte moved either way, and whether the request ended for want of one.
    int64_t LastMoved = -1;
    std::chrono::steady_clock::time_point LastMovedAt = std::chrono::steady_clock::now();
    bool Stalled = false;
    std::string Answer;
    bool TooLarge = false;
};

THttpClient::THttpClient()
{
    InitializeLibraryOnce();
    Handle_ = curl_easy_init();
    if (Handle_ == nullptr)
        throw EHttp("Cannot start an HTTP client");
    // Cookies on, kept in memory for the client's lifetime.
    curl_easy_setopt(static_cast<CURL*>(Handle_), CURLOPT_COOKIEFILE, "");
}

THttpClient::~THttpClient()
{
    curl_easy_cleanup(static_cast<CURL*>(Handle_));
}

std::string THttpClient::Get(const std::string& address)
{
    return Perform(address, nullptr);
}

std::string THttpClient::PostMultipart(const std::string& address, const TMultipartBody& body)
{
    return Perform(address, &body);
}

std::string THttpClient::Perform(const std::string& address, const TMultipartBody* body)
{
    const std::string shownAddress = AddressWithoutQuery(address);
    if (IsCancelled())
        throw EHttpCancelled("The request to " + shownAddress + " was cancelled");
    // The client connects where its own parser says, and never sends user information.
    const std::optional<TWebAddress> parsedAddress = TWebAddress::Parse(address);
    if (!parsedAddress)
        throw EHttp("Cannot use the address " + shownAddress);
    auto* handle = static_cast<CURL*>(Handle_);
    // Every option a request depends on is set below, so one request's options never leak
    // into the next (a reset would also drop the cookie engine's start-up list unread).

    TTransfer transfer(*this);
    transfer.BodySize = body != nullptr ? static_cast<int64_t>(body->Bytes.size()) : 0;
    char errorText[CURL_ERROR_SIZE] = {};
    TCurlHeaders headers;
    headers.Add("Accept: text/html, */*");
    headers.Add("Expect:");  // the body follows at once, without waiting for "100 Continue"
    if (body != nullptr)
        headers.Add("Content-Type: " + body->ContentType);

    curl_easy_setopt(handle, CURLOPT_CURLU, parsedAddress->Handle());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.List());
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(Timeouts.Connect.count()));
    // This caps the whole request, so both this time-out and a stall caught in the progress
    // callback end as "No answer … in time".
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(Timeouts.WholeRequest.count()));
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(
        handle, CURLOPT_WRITEFUNCTION,
        +[](char* data, std::size_t size, std::size_t count, void* userData) -> std::size_t {
            auto& current = *static_cast<TTransfer*>(userData);
            const std::size_t bytes = size * count;
            // The limit counts the whole body: with 1,048,576 bytes allowed, 1,048,000 already
            // received and a 1,000-byte chunk arriving, the chunk is refused rather than cut.
            if (current.Answer.size() + bytes > kMaximumAnswerSize) {
                current.TooLarge = true;
                return 0;  // ends the transfer with a write error
            }
            current.Answer.append(data, bytes);
            return bytes;
        });
    // libcurl calls the transfer-info callback only with progress meters on; a non-zero return
    // from it aborts the transfer with CURLE_ABORTED_BY_CALLBACK.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(
        handle, CURLOPT_XFERINFOFUNCTION,
        +[](void* data, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) -> int {
            auto& current = *static_cast<TTransfer*>(data);
            if (current.Client.IsCancelled())
                return 1;
            const auto now = std::chrono::steady_clock::now();
            // Any change in the total of bytes received and sent restarts the clock; with the
            // default 60 s, a total unchanged for more than 60 s ends the request.
            if (received + sent != current.LastMoved) {
                current.LastMoved = received + sent;
                current.LastMovedAt = now;
            } else if (now - current.LastMovedAt > current.Client.Timeouts.Stalled) {
                current.Stalled = true;
                return 1;
            }
            // Progress goes out only for a non-empty body and only when the sent count changed;
            // the count passed on is capped at the body size.
            if (current.BodySize > 0 && sent != current.LastSent && current.Client.OnUploadProgress) {
                current.LastSent = sent;
                current.Client.OnUploadProgress(std::min<int64_t>(sent, current.BodySize), current.BodySize);
            }
            return 0;
        });
    if (body != nullptr) {
        // libcurl reads the body straight from body->Bytes, so the body must stay alive until the
        // perform call returns.
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->Bytes.size()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body->Bytes.data());
    } else {
        // Switches the reused handle back to GET after an earlier POST.
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode result = curl_easy_perform(handle);
    // Nothing may point at this call's locals once it returns.
    curl_easy_setopt(handle, CURLOPT_CURLU, nullptr);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, nullptr);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, nullptr);
    // Causes are checked from the most specific: cancellation, then the oversized answer (reported
    // by libcurl as a write error), then time-outs and stalls, then any other failure. An abort
    // with no cancel flag set is not taken as cancelled.
    if (result == CURLE_ABORTED_BY_CALLBACK && IsCancelled())
        throw EHttpCancelled("The request to " + shownAddress + " was cancelled");
    if (transfer.TooLarge)
        throw EHttp("The answer of " + shownAddress + " is too large");
    if (result == CURLE_OPERATION_TIMEDOUT || (result == CURLE_ABORTED_BY_CALLBACK && transfer.Stalled))
        throw EHttp("No answer from " + shownAddress + " in time");
    if (result != CURLE_OK) {
        // libcurl may leave the error buffer empty, and its generic text for the code is used
        // then.
        const std::string reason = errorText[0] != '\0' ? errorText : curl_easy_strerror(result);
        throw EHttp("Cannot reach " + shownAddress + ": " + reason);
    }
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    // A redirect or any other status is not the service's answer, whatever its body holds.
    if (status < 200 || status > 299)
        throw EHttp(shownAddress + " answered with HTTP status " + std::to_string(status));
    return std::move(transfer.Answer);
}

std::string AddressWithoutQuery(const std::string& address)
{
    return address.substr(0, address.find_first_of("?#"));
}

int32_t UploadPercent(int64_t sent, int64_t total)
{
    if (total <= 0)
        return 0;
    // Example: 500 of 1,000 bytes gives 47.5, rounded half to even to 48; a finished upload shows
    // 95.
    return static_cast<int32_t>(RoundHalfEven(static_cast<long double>(sent) * 95 / total));
}

}  // namespace lumbrisk
