// The background job that loads a Snapcellar user's gallery list, with its own HTTP client;
// its completion handler runs on the main thread.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/main_thread_calls.h"
#include "sharing/http_client.h"
#include "sharing/job_completion.h"
#include "sharing/sharing_addresses.h"
#include "sharing/sharing_protocol.h"

namespace lumbrisk {

enum class TGalleryListState { Loading = 1, Loaded = 2, Failed = 3 };

class TGetGalListProcess {
public:
    using TCompletionHandler = std::function<void(TGetGalListProcess&)>;

    // Starts loading at once. The owner keeps the object until the handler ran (or drops it
    // earlier, which cancels the request) and destroys it on the main thread; the handler may
    // destroy it.
    TGetGalListProcess(std::string userID, const TSharingAddresses& addresses, TMainThreadCalls& mainThread,
                       TCompletionHandler completionHandler, const THttpTimeouts& timeouts = {});
    // Cancels a request still running and waits for the thread.
    ~TGetGalListProcess();
    TGetGalListProcess(const TGetGalListProcess&) = delete;
    TGetGalListProcess& operator=(const TGetGalListProcess&) = delete;

    // On the main thread: the handler will not be called (its owner is going away).
    void DetachCompletionHandler() { CompletionHandler_ = nullptr; }

    TGalleryListState State() const { return State_.load(); }
    const std::string& UserID() const { return UserID_; }
    // Read from the completion handler: the galleries (loaded) or the error message (failed).
    const std::vector<TGallery>& Galleries() const { return Galleries_; }
    const std::string& ErrorMessage() const { return ErrorMessage_; }

private:
    void Run(const std::string& address);

    std::string UserID_;
    TCompletionHandler CompletionHandler_;
    THttpClient Client_;
    std::atomic<TGalleryListState> State_{TGalleryListState::Loading};
    std::vector<TGallery> Galleries_;
    std::string ErrorMessage_;
    TJobCompletion Completion_;
    std::thread Thread_;
};

}  // namespace lumbrisk
