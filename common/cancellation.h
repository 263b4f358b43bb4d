// A user's cancellation of a running job. It propagates silently: callers that catch it show
// nothing and keep the state they had before the job started.
#pragma once

#include <atomic>
#include <exception>

namespace lumbrisk {

class ECancelled : public std::exception {
public:
    const char* what() const noexcept override { return "Operation cancelled"; }
};

// A termination request shared between a job and whoever may stop it. The job polls it at
// its progress points and throws ECancelled when it is set.
class TCancellationFlag {
public:
    void Request() { Requested_.store(true, std::memory_order_relaxed); }
    void Reset() { Requested_.store(false, std::memory_order_relaxed); }
    bool IsRequested() const { return Requested_.load(std::memory_order_relaxed); }
    void ThrowIfRequested() const
    {
        if (IsRequested())
            throw ECancelled();
    }

private:
    std::atomic<bool> Requested_{false};
};

}  // namespace lumbrisk
