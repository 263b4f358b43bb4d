/*
 * Keeps a fixed table of paths to unlink when SIGINT, SIGTERM or SIGHUP arrives. A
 * TRemoveOnInterrupt holds one slot for its lifetime, and the handler set by
 * InstallInterruptCleanup unlinks the path of every slot that is fully filled. A slot moves from
 * kFree to kFilling to kRegistered, then back to kFree; the handler reads a path only in
 * kRegistered.
 */
#include "common/interrupt_cleanup.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

#include <signal.h>
#include <unistd.h>

namespace lumbrisk {
namespace {

// Enough for every worker of a batch and the settings file at once.
constexpr int kSlotCount = 64;

// kFilling marks a slot whose path is being copied in, so neither another constructor nor the
// handler touches its Path.
enum TSlotState : int { kFree, kFilling, kRegistered };

struct TSlot {
    std::atomic<int> State{kFree};
    // A preallocated buffer, so registering and removing need no allocation inside the handler.
    char Path[PATH_MAX];
};

static_assert(std::atomic<int>::is_always_lock_free, "the handler may only touch lock-free atomics");

std::array<TSlot, kSlotCount> Slots;

constexpr std::array kSignals = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemoveRegisteredFiles(int signalNumber)
{
    // unlink may set errno; restoring it keeps the interrupted code's errno as it was.
    const int savedErrno = errno;
    for (TSlot& slot : Slots)
        if (slot.State.load(std::memory_order_acquire) == kRegistered)
            ::unlink(slot.Path);
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    ::sigemptyset(&defaultAction.sa_mask);
    ::sigaction(signalNumber, &defaultAction, nullptr);
    errno = savedErrno;
    // Blocked while the handler runs; delivered with the default action when it returns.
    ::raise(signalNumber);
}

}  // namespace

void InstallInterruptCleanup()
{
    for (const int signalNumber : kSignals) {
        struct sigaction current {};
        // A signal that is ignored stays ignored, and a signal whose action cannot be read is left
        // alone.
        if (::sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = RemoveRegisteredFiles;
        ::sigemptyset(&action.sa_mask);
        // Every one of our signals waits while the files are removed.
        for (const int other : kSignals)
            ::sigaddset(&action.sa_mask, other);
        ::sigaction(signalNumber, &action, nullptr);
    }
}

TRemoveOnInterrupt::TRemoveOnInterrupt(const std::string& path)
{
    // The path and its terminating zero must fit in PATH_MAX bytes; otherwise Slot_ stays -1.
    if (path.size() >= PATH_MAX)
        return;
    for (int index = 0; index < kSlotCount; ++index) {
        int expected = kFree;
        // Only one thread can move a given slot from kFree to kFilling; the others move on to the
        // next slot.
        if (Slots[index].State.compare_exchange_strong(expected, kFilling, std::memory_order_acquire)) {
            std::memcpy(Slots[index].Path, path.c_str(), path.size() + 1);
            Slots[index].State.store(kRegistered, std::memory_order_release);
            Slot_ = index;
            return;
        }
    }
}

TRemoveOnInterrupt::~TRemoveOnInterrupt()
{
    if (Slot_ >= 0)
        Slots[Slot_].State.store(kFree, std::memory_order_release);
}

}  // namespace lumbrisk
