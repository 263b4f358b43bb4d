// Hands the end of a background job to the main thread: the completion call runs there later,
// unless the job object was destroyed first. The job is destroyed on the main thread, the one
// that serves the calls, so the check and the call cannot race with the destruction.
#pragma once

#include <functional>
#include <memory>

#include "common/main_thread_calls.h"

namespace lumbrisk {

class TJobCompletion {
public:
    explicit TJobCompletion(TMainThreadCalls& mainThread) : MainThread_(mainThread) {}
    ~TJobCompletion() { *Alive_ = false; }
    TJobCompletion(const TJobCompletion&) = delete;
    TJobCompletion& operator=(const TJobCompletion&) = delete;

    // From the job's thread: queue `call` for the main thread.
    void Post(std::function<void()> call)
    {
        MainThread_.Queue([alive = Alive_, call = std::move(call)] {
            if (*alive)
                call();
        });
    }

private:
    TMainThreadCalls& MainThread_;
    std::shared_ptr<bool> Alive_ = std::make_shared<bool>(true);
};

}  // namespace lumbrisk
