// Worker priorities are nice values of the one thread that sets them.
#include "common/thread_priority.h"

#include <sys/resource.h>
#include <unistd.h>

#include <thread>

#include <gtest/gtest.h>

namespace lumbrisk {
namespace {

TEST(ThreadPriority, NiceValueOfTheCallingThreadOnly)
{
    const int mainNice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    int workerNice = 0;
    std::thread worker([&] {
        EXPECT_TRUE(SetCurrentThreadPriority(TThreadPriority::Lowest));
        workerNice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        // Raising it again needs a privilege; refused or not, the call returns normally.
        const bool raised = SetCurrentThreadPriority(TThreadPriority::Highest);
        EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), raised ? -15 : 15);
    });
    worker.join();
    EXPECT_EQ(workerNice, 15);
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), mainNice);
    EXPECT_EQ(ThreadPriorityOfSetting(0), TThreadPriority::Lowest);
    EXPECT_EQ(ThreadPriorityOfSetting(2), TThreadPriority::Normal);
    EXPECT_EQ(ThreadPriorityOfSetting(4), TThreadPriority::Highest);
    EXPECT_EQ(ThreadPriorityOfSetting(9), TThreadPriority::Normal);
}

}  // namespace
}  // namespace lumbrisk
