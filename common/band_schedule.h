// Bands of a picture's work shared between helper threads and the thread that consumes them
// (the encoder's forward path, and whole-picture pixel work).
//
// The encoder cuts the forward path into bands of iMCU rows. Helpers claim bands in increasing
// order from the start; the owning thread (the one running the library's entropy coder) asks
// for the bands it is about to read, and while a band it needs is unfinished it takes on
// unclaimed bands itself, so two cores stay busy without a third thread competing. Whatever
// a band's work wrote is visible to the owner once AwaitThrough returns for it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lumbrisk {

class TBandSchedule {
public:
    // Called for each band once; worker 0 is the owning thread, 1..helpers the helpers (each
    // worker number is used by one thread only, so it can index per-thread scratch).
    using TWork = std::function<void(int32_t band, int worker)>;

    // Starts `helpers` threads at once. With ownerWorks false the owner only waits (work that
    // must stay on one thread runs on a single helper); with no helpers the owner does it all.
    TBandSchedule(int32_t bandCount, int helpers, bool ownerWorks, TWork work);
    // Stops claiming bands and waits for the helpers' current bands.
    ~TBandSchedule();
    TBandSchedule(const TBandSchedule&) = delete;
    TBandSchedule& operator=(const TBandSchedule&) = delete;

    // Returns once bands 0..band are done. `report` is called on the owner's thread after each
    // band the owner finishes and each time the finished prefix grows while it waits; it may
    // throw (cancellation). A helper's failure is rethrown here.
    void AwaitThrough(int32_t band, const std::function<void()>& report);

    // Helper threads worth starting on this machine: one less than its cores, at most three.
    static int HelpersForThisMachine();

private:
    void Help(int worker);
    void MarkDone(int32_t band);

    const int32_t Count_;
    const bool OwnerWorks_;
    TWork Work_;
    std::atomic<int32_t> Next_{0};
    std::atomic<bool> Stop_{false};
    std::mutex Mutex_;
    std::condition_variable Changed_;
    std::vector<uint8_t> Done_;   // per band, under Mutex_
    int32_t Ready_ = 0;           // bands 0..Ready_-1 are done, under Mutex_
    std::exception_ptr Failure_;  // under Mutex_
    std::vector<std::thread> Helpers_;
};

}  // namespace lumbrisk
