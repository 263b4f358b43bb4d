// Work that a worker thread hands to the main thread: synchronous calls (the worker waits for
// them) and queued calls (it does not). The editor serves them from its event loop; a main
// thread without one (the command line) serves them from a TMainThreadQueue while it waits.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>

namespace lumbrisk {

class TMainThreadCalls {
public:
    virtual ~TMainThreadCalls() = default;
    // Runs `call` on the main thread and waits until it has run; an exception it throws is
    // thrown again here, on the calling thread.
    virtual void CallSynchronously(const std::function<void()>& call) = 0;
    // Runs `call` on the main thread later; returns at once.
    virtual void Queue(std::function<void()> call) = 0;
};

// The calls kept in a queue that the waiting main thread serves.
class TMainThreadQueue final : public TMainThreadCalls {
public:
    void CallSynchronously(const std::function<void()>& call) override;
    void Queue(std::function<void()> call) override;

    // Runs queued calls on this thread, in order, until `done` returns true. `done` is asked on
    // this thread before the first call and after each one, so it must turn true through a
    // served call (the batch queues its completion for that).
    void ServeUntil(const std::function<bool()>& done);

private:
    struct TCall {
        std::function<void()> Call;
        // Synchronous calls only: set when the call has run, and what it threw.
        bool* Ran = nullptr;
        std::exception_ptr* Failure = nullptr;
    };

    std::mutex Mutex_;
    std::condition_variable QueueChanged_;
    std::condition_variable CallRan_;
    std::deque<TCall> Calls_;
};

}  // namespace lumbrisk
