/*
 * Runs a fixed number of bands through one work function on helper threads and, when allowed, on
 * the owning thread. Next_ is an atomic claim counter shared by all workers. Done_ and Ready_
 * record completions under the mutex, so Ready_ is the length of the finished prefix. Changed_
 * wakes the owner in AwaitThrough whenever that prefix grows or a failure is stored.
 */
#include "common/band_schedule.h"

#include <algorithm>

namespace lumbrisk {

TBandSchedule::TBandSchedule(int32_t bandCount, int helpers, bool ownerWorks, TWork work)
    : Count_(bandCount), OwnerWorks_(ownerWorks || helpers == 0), Work_(std::move(work)),
      Done_(static_cast<size_t>(std::max(bandCount, 0)), 0)
{
    try {
        for (int worker = 1; worker <= helpers; ++worker)
            Helpers_.emplace_back([this, worker] { Help(worker); });
    } catch (...) {
        Stop_ = true;  // a thread that cannot start: stop those that did
        for (auto& helper : Helpers_)
            helper.join();
        throw;
    }
}

TBandSchedule::~TBandSchedule()
{
    Stop_ = true;
    for (auto& helper : Helpers_)
        helper.join();
}

int TBandSchedule::HelpersForThisMachine()
{
    const auto cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 0, 3);
}

void TBandSchedule::Help(int worker)
{
    while (!Stop_) {
        // Next_ keeps rising past Count_ as threads claim; any value at or above Count_ means no
        // band is left.
        const int32_t band = Next_++;
        if (band >= Count_)
            return;
        try {
            Work_(band, worker);
        } catch (...) {
            std::lock_guard lock(Mutex_);
            // Only the first failure is kept, and Stop_ makes the other helpers leave after their
            // current band.
            if (!Failure_)
                Failure_ = std::current_exception();
            Stop_ = true;
            Changed_.notify_all();
            return;
        }
        MarkDone(band);
    }
}

void TBandSchedule::MarkDone(int32_t band)
{
    std::lock_guard lock(Mutex_);
    Done_[static_cast<size_t>(band)] = 1;
    // For example, with bands 0 and 2 done and Ready_ at 1, finishing band 1 moves Ready_ to 3.
    while (Ready_ < Count_ && Done_[static_cast<size_t>(Ready_)] != 0)
        ++Ready_;
    Changed_.notify_all();
}

void TBandSchedule::AwaitThrough(int32_t band, const std::function<void()>& report)
{
    // Requests past the end are clamped; with Count_ 0 the band becomes -1, and Ready_ 0 returns
    // at once.
    band = std::min(band, Count_ - 1);
    for (;;) {
        {
            std::unique_lock lock(Mutex_);
            if (Failure_)
                std::rethrow_exception(Failure_);
            if (Ready_ > band)
                return;
            // The owner waits only when it may not work or nothing is left to claim. Any change
            // ends the wait, after which report runs and the loop checks again.
            if (!OwnerWorks_ || Next_ >= Count_) {
                const int32_t before = Ready_;
                Changed_.wait(lock, [&] { return Failure_ || Ready_ != before; });
                if (Failure_)
                    std::rethrow_exception(Failure_);
                lock.unlock();
                report();
                continue;
            }
        }
        const int32_t claimed = Next_++;
        if (claimed >= Count_)
            continue;
        // An exception from the owner's own band leaves AwaitThrough directly rather than through
        // Failure_.
        Work_(claimed, 0);
        MarkDone(claimed);
        report();
    }
}

}  // namespace lumbrisk
