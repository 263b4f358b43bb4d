// A small HTTP service on 127.0.0.1 (a free port chosen by the system) that speaks both image
// services' protocol, for tests: Snapcellar uploads make accounts and galleries when asked,
// Glimmerbay uploads return an image address, the gallery list answers. It can also answer
// each error code, garbage, an HTTP error status or any answer it is given, hold a request
// without answering, trickle an answer byte by byte, or drop the connection. Connections are served one at a time, each
// closed after its answer.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sharing/sharing_addresses.h"

namespace lumbrisk::testing {

enum class TServiceReply {
    Protocol,   // the services' own answers
    ErrorCode,  // "ERR=<code>" and a carriage return
    Garbage,    // bytes that are no answer
    HttpError,  // status 500
    Slow,       // reads the request, then answers nothing until the client gives up
    Drop,       // reads the request, then closes the connection
    Given,      // answers Body with Status
    Trickle,    // answers Body with status 200, one byte every kTrickleInterval
};

// The pause between two bytes of a trickled answer.
inline constexpr std::chrono::milliseconds kTrickleInterval{100};

struct TServiceBehaviour {
    // Not an aggregate: GCC 12 takes the body of a brace-initialised table of these for
    // maybe-uninitialised.
    TServiceBehaviour(TServiceReply reply = TServiceReply::Protocol, int errorCode = 0, int status = 200,
                      std::string body = {})
        : Reply(reply), ErrorCode(errorCode), Status(status), Body(std::move(body))
    {
    }

    TServiceReply Reply;
    int ErrorCode;
    int Status;
    std::string Body;
};

struct TReceivedPart {
    std::string Name;
    std::string FileName;
    std::string ContentType;
    std::string Value;
};

struct TReceivedRequest {
    std::string Method;
    std::string Target;
    std::string HeaderText;  // every header line as received
    std::string Body{};
    std::vector<TReceivedPart> Parts;  // a multipart body's parts in order
};

// The parts of a multipart form-data body with `boundary`; empty when the body does not
// follow the layout.
std::vector<TReceivedPart> ParseMultipart(const std::string& body, const std::string& boundary);

class TLoopbackService {
public:
    TLoopbackService();
    ~TLoopbackService();
    TLoopbackService(const TLoopbackService&) = delete;
    TLoopbackService& operator=(const TLoopbackService&) = delete;

    // "http://127.0.0.1:<port>"
    std::string BaseAddress() const;
    // Both services at this address.
    TSharingAddresses Addresses() const;

    // How every later request is answered.
    void AnswerAll(TServiceBehaviour behaviour);
    // How the next requests are answered, one entry each, before the AnswerAll behaviour.
    void AnswerNext(std::vector<TServiceBehaviour> behaviours);
    // The gallery list's lines after "OK!" and a line end.
    void SetGalleryLines(std::string lines);

    std::vector<TReceivedRequest> Requests() const;
    // Waits until `count` requests have been read (not necessarily answered).
    void WaitForRequests(std::size_t count) const;

private:
    void Serve();
    void ServeConnection(int connection);
    std::string ProtocolAnswer(const TReceivedRequest& request);
    bool StopRequested() const { return Stop_.load(); }

    int Listener_ = -1;
    int WakePipe_[2] = {-1, -1};
    uint16_t Port_ = 0;
    std::atomic<bool> Stop_{false};

    mutable std::mutex Mutex_;
    mutable std::condition_variable RequestRead_;
    TServiceBehaviour Default_;
    std::deque<TServiceBehaviour> Next_;
    std::string GalleryLines_ = "00000012 Holidays\r\n00000013 \r\n";
    std::vector<TReceivedRequest> Requests_;
    int NewAccounts_ = 0;
    int NewGalleries_ = 0;
    int Images_ = 0;

    std::thread Thread_;
};

}  // namespace lumbrisk::testing
