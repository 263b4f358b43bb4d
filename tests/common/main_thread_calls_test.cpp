/*
 * Checks TMainThreadQueue across two threads: a worker hands calls to the thread running
 * ServeUntil; CallSynchronously waits for each call and rethrows its exception in the worker,
 * while Queue posts one without waiting.
 */
#include "common/main_thread_calls.h"

#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

namespace lumbrisk {
namespace {

TEST(MainThreadQueueTest, CallsRunOnTheServingThreadAndFailuresReachTheCaller)
{
    TMainThreadQueue queue;
    const std::thread::id mainId = std::this_thread::get_id();
    std::vector<std::thread::id> ranOn;
    bool failureSeen = false;
    bool done = false;
    std::thread worker([&] {
        queue.CallSynchronously([&] { ranOn.push_back(std::this_thread::get_id()); });
        try {
            queue.CallSynchronously([] { throw std::runtime_error("profile unreadable"); });
        } catch (const std::runtime_error& failure) {
            failureSeen = std::string(failure.what()) == "profile unreadable";
        }
        queue.Queue([&] { done = true; });
    });
    // The test thread serves calls until the queued one sets done; ranOn and done are touched only
    // by calls run here, and failureSeen is read only after the join.
    queue.ServeUntil([&] { return done; });
    worker.join();
    ASSERT_EQ(ranOn.size(), 1u);
    EXPECT_EQ(ranOn[0], mainId);
    EXPECT_TRUE(failureSeen);
}

}  // namespace
}  // namespace lumbrisk
