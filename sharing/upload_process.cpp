/*
 * Runs one upload on its own thread. The constructor saves the result and starts the thread, which
 * waits under Mutex_ for Resume or Terminate. It then uploads or removes the file, records
 * Message_ and State_, and posts the completion handler to the main thread through Completion_.
 * The destructor terminates and joins, so the thread never outlives the members it uses.
 */
#include "sharing/upload_process.h"

#include <filesystem>

namespace lumbrisk {

TUploadProcess::TUploadProcess(TSharingIdentifiers identifiers, bool startNow, TCompletionHandler completionHandler,
                               TJPEGImage& document, std::string displayName, const TSharingAddresses& addresses,
                               TMainThreadCalls& mainThread, const THttpTimeouts& timeouts)
    : FileName_(SaveResultForUpload(document)), Identifiers_(std::move(identifiers)),
      DisplayName_(std::move(displayName)), Addresses_(addresses), CompletionHandler_(std::move(completionHandler)),
      Resumed_(startNow), Completion_(mainThread)
{
    Client_.Timeouts = timeouts;
    // Started in the body, after every member, Completion_ included, has been built.
    Thread_ = std::thread([this] { Run(); });
}

TUploadProcess::~TUploadProcess()
{
    Terminate();
    Thread_.join();
}

void TUploadProcess::SetIdentifiers(TSharingIdentifiers identifiers)
{
    std::lock_guard lock(Mutex_);
    // Once resumed, Run reads Identifiers_ without the lock, so later changes are ignored.
    if (!Resumed_)
        Identifiers_ = std::move(identifiers);
}

void TUploadProcess::Resume()
{
    {
        std::lock_guard lock(Mutex_);
        Resumed_ = true;
    }
    Wakeup_.notify_all();
}

void TUploadProcess::Terminate()
{
    {
        std::lock_guard lock(Mutex_);
        Terminated_ = true;
    }
    // Cancelling the client ends a request in progress, so the destructor's join does not wait out
    // a whole upload.
    Client_.Cancel();
    Wakeup_.notify_all();
}

void TUploadProcess::Run()
{
    bool upload = false;
    {
        std::unique_lock lock(Mutex_);
        // The predicate holds at once for a job made with startNow or terminated early; when both
        // flags are set, termination wins.
        Wakeup_.wait(lock, [this] { return Resumed_ || Terminated_; });
        upload = !Terminated_;
    }
    if (!upload) {
        std::error_code ignored;
        if (!FileName_.empty())
            std::filesystem::remove(FileName_, ignored);
    } else if (FileName_.empty()) {
        Message_ = "Cannot create a temporary file";
        State_.store(TUploadJobState::Failed);
    } else {
        // The interactive batch uploads to Snapcellar only.
        const TUploadOutcome outcome = UploadImageFile(FileName_, &Client_, true, Identifiers_, Addresses_);
        Message_ = outcome.Text;
        State_.store(outcome.Success ? TUploadJobState::Uploaded : TUploadJobState::Failed);
    }
    Completion_.Post([this] {
        // The handler is copied first because it may destroy this object, and CompletionHandler_
        // with it, while it runs.
        if (TCompletionHandler handler = CompletionHandler_)
            handler(*this);
    });
}

}  // namespace lumbrisk
