#include "common/thread_priority.h"

#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

namespace lumbrisk {

TThreadPriority ThreadPriorityOfSetting(int32_t setting)
{
    switch (setting) {
    case 0: return TThreadPriority::Lowest;
    case 1: return TThreadPriority::Lower;
    case 3: return TThreadPriority::Higher;
    case 4: return TThreadPriority::Highest;
    default: return TThreadPriority::Normal;
    }
}

int NiceValueOf(TThreadPriority priority)
{
    switch (priority) {
    case TThreadPriority::Lowest: return 15;
    case TThreadPriority::Lower: return 5;
    case TThreadPriority::Normal: return 0;
    case TThreadPriority::Higher: return -5;
    case TThreadPriority::Highest: return -15;
    }
    return 0;
}

bool SetCurrentThreadPriority(TThreadPriority priority)
{
    // On Linux a thread id names one thread to setpriority, so only the caller changes.
    const auto thread = static_cast<id_t>(gettid());
    if (setpriority(PRIO_PROCESS, thread, NiceValueOf(priority)) == 0)
        return true;
    // EPERM/EACCES: raising the priority needs a privilege this process does not have.
    return false;
}

}  // namespace lumbrisk
