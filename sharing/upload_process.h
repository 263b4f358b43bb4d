// The background job that uploads one result of the interactive batch to Snapcellar, with its
// own HTTP client; its completion handler runs on the main thread. The result is saved to a
// temporary file when the job is made, so the document is free again at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "common/main_thread_calls.h"
#include "sharing/http_client.h"
#include "sharing/job_completion.h"
#include "sharing/upload_image.h"

namespace lumbrisk {

class TJPEGImage;

enum class TUploadJobState { Pending = 1, Uploaded = 2, Failed = 3 };

class TUploadProcess {
public:
    using TCompletionHandler = std::function<void(TUploadProcess&)>;

    // Saves the document's result to a temporary file and starts uploading it at once when
    // `startNow`, or waits for Resume. The owner destroys the object on the main thread; the
    // completion handler may destroy it.
    TUploadProcess(TSharingIdentifiers identifiers, bool startNow, TCompletionHandler completionHandler,
                   TJPEGImage& document, std::string displayName, const TSharingAddresses& addresses,
                   TMainThreadCalls& mainThread, const THttpTimeouts& timeouts = {});
    // Terminates and waits for the thread.
    ~TUploadProcess();
    TUploadProcess(const TUploadProcess&) = delete;
    TUploadProcess& operator=(const TUploadProcess&) = delete;

    // Before Resume: the identifiers the upload before this one received.
    void SetIdentifiers(TSharingIdentifiers identifiers);
    // Starts a job made waiting.
    void Resume();
    // A waiting job ends without uploading (its file is removed, its state stays pending); a
    // running upload is cancelled and fails.
    void Terminate();

    TUploadJobState State() const { return State_.load(); }
    // Read from the completion handler.
    const TSharingIdentifiers& Identifiers() const { return Identifiers_; }
    const std::string& Message() const { return Message_; }
    const std::string& DisplayName() const { return DisplayName_; }

private:
    void Run();

    std::string FileName_;  // empty when the result could not be saved
    TSharingIdentifiers Identifiers_;
    std::string DisplayName_;
    TSharingAddresses Addresses_;
    TCompletionHandler CompletionHandler_;
    THttpClient Client_;
    std::atomic<TUploadJobState> State_{TUploadJobState::Pending};
    std::string Message_;

    std::mutex Mutex_;
    std::condition_variable Wakeup_;
    bool Resumed_ = false;
    bool Terminated_ = false;

    TJobCompletion Completion_;
    std::thread Thread_;
};

}  // namespace lumbrisk
