// The HTTP client of the uploads and gallery lists, on libcurl: GET and multipart POST, the
// bytes sent as progress, time-outs and cancellation. Certificates are always checked; only
// http and https are spoken, redirects are not followed, and an address with user information
// is refused (libcurl would send it as credentials). Only a 2xx answer is an answer: any other
// status fails the request. Error messages name the address without its query, which may carry
// the user identifier.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "sharing/multipart_body.h"

namespace lumbrisk {

// A request failed: no connection, time-out, a status other than 2xx, an answer too large, an
// address the client does not take.
class EHttp : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The request ended because Cancel was called.
class EHttpCancelled : public EHttp {
public:
    using EHttp::EHttp;
};

struct THttpTimeouts {
    std::chrono::milliseconds Connect{15000};
    // A request ends when no byte moved either way for this long (checked about once a
    // second).
    std::chrono::milliseconds Stalled{60000};
    // And whatever moves, when it has not ended after this long: a service that trickles a
    // byte now and then cannot hold a request open. Ten minutes carries a 40 MB upload at
    // 0.5 Mbit/s, far beyond a photograph on a slow line.
    std::chrono::milliseconds WholeRequest{600000};
};

// An answer larger than this is not a service's answer.
inline constexpr std::size_t kMaximumAnswerSize = 1u << 20;

// One client: requests run one at a time on the calling thread; cookies live as long as the
// client. Cancel may be called from any thread.
class THttpClient {
public:
    // Bytes of the request body sent so far, of `total`; called on the requesting thread.
    using TProgressHandler = std::function<void(int64_t sent, int64_t total)>;

    THttpClient();
    ~THttpClient();
    THttpClient(const THttpClient&) = delete;
    THttpClient& operator=(const THttpClient&) = delete;

    TProgressHandler OnUploadProgress;
    THttpTimeouts Timeouts;

    // The answer's body. Throws EHttp, or EHttpCancelled after Cancel.
    std::string Get(const std::string& address);
    std::string PostMultipart(const std::string& address, const TMultipartBody& body);

    // Ends the running request and refuses every later one.
    void Cancel() { Cancelled_.store(true); }
    bool IsCancelled() const { return Cancelled_.load(); }

private:
    struct TTransfer;
    std::string Perform(const std::string& address, const TMultipartBody* body);

    void* Handle_ = nullptr;
    std::atomic<bool> Cancelled_{false};
};

// The address with its query and fragment left off, for messages.
std::string AddressWithoutQuery(const std::string& address);

// Upload progress as the services' callers show it: bytes sent × 95 / total, rounded half to
// even; 0 while the total is unknown.
int32_t UploadPercent(int64_t sent, int64_t total);

}  // namespace lumbrisk
