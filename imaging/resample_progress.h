// Progress and cancellation of one resampling: the caller's report of a fraction 0..1 and its
// termination request, polled at every progress point.
#pragma once

#include <chrono>
#include <functional>

#include "common/cancellation.h"

namespace lumbrisk {

struct TResampleProgress {
    std::function<void(float fraction)> Report;  // may be empty; may throw to stop the run
    const TCancellationFlag* Cancel = nullptr;   // a set flag ends the run with ECancelled
};

// Passes fractions on at most once per interval, except those at or above completeFrom, and
// throws ECancelled at the first progress point after a termination request.
class TThrottledProgress {
public:
    TThrottledProgress(const TResampleProgress& progress, std::chrono::milliseconds interval, float completeFrom)
        : Progress_(progress), Interval_(interval), CompleteFrom_(completeFrom)
    {
    }

    void Step(float fraction)
    {
        if (Progress_.Cancel != nullptr)
            Progress_.Cancel->ThrowIfRequested();
        if (!Progress_.Report)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (fraction < CompleteFrom_ && Reported_ && now - Last_ < Interval_)
            return;
        Reported_ = true;
        Last_ = now;
        Progress_.Report(fraction);
    }

private:
    const TResampleProgress& Progress_;
    std::chrono::milliseconds Interval_;
    float CompleteFrom_;
    bool Reported_ = false;
    std::chrono::steady_clock::time_point Last_{};
};

}  // namespace lumbrisk
