/*
 * Worker threads add calls to a mutex-guarded queue, and the waiting main thread runs them in
 * order. A synchronous call carries pointers to its caller's flag and exception slot, which the
 * serving loop fills under the mutex before waking the caller.
 */
#include "common/main_thread_calls.h"

#include <utility>

namespace lumbrisk {

void TMainThreadQueue::CallSynchronously(const std::function<void()>& call)
{
    bool ran = false;
    std::exception_ptr failure;
    std::unique_lock lock(Mutex_);
    Calls_.push_back(TCall{call, &ran, &failure});
    QueueChanged_.notify_all();
    // The wait releases Mutex_ and sees ran turn true only under that same mutex, so the result
    // cannot be missed; ran and failure stay alive on this stack until the serving loop has
    // written them.
    CallRan_.wait(lock, [&] { return ran; });
    if (failure)
        std::rethrow_exception(failure);
}

void TMainThreadQueue::Queue(std::function<void()> call)
{
    std::lock_guard lock(Mutex_);
    Calls_.push_back(TCall{std::move(call)});
    QueueChanged_.notify_all();
}

void TMainThreadQueue::ServeUntil(const std::function<bool()>& done)
{
    while (!done()) {
        TCall next;
        {
            std::unique_lock lock(Mutex_);
            // Blocks while the queue is empty, so done() is asked again only after another call
            // has run.
            QueueChanged_.wait(lock, [&] { return !Calls_.empty(); });
            next = std::move(Calls_.front());
            Calls_.pop_front();
        }
        std::exception_ptr failure;
        try {
            next.Call();
        } catch (...) {
            failure = std::current_exception();
        }
        if (next.Ran != nullptr) {
            std::lock_guard lock(Mutex_);
            // Handed over whole: the caller holds the only reference from here on.
            *next.Failure = std::move(failure);
            *next.Ran = true;
            CallRan_.notify_all();
        }
    }
}

}  // namespace lumbrisk
