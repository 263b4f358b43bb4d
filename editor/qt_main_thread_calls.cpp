/*
 * Runs calls on the thread that owns Receiver_. A call either blocks the caller until it is done
 * or is posted and returns at once; exceptions from a blocking call are caught on the main thread
 * and rethrown on the caller's.
 */
#include "editor/qt_main_thread_calls.h"

#include <QThread>

namespace lumbrisk {

TQtMainThreadCalls::TQtMainThreadCalls() = default;

void TQtMainThreadCalls::CallSynchronously(const std::function<void()>& call)
{
    // A blocking queued call made from the receiver's own thread would deadlock, so the call runs
    // directly instead.
    if (QThread::currentThread() == Receiver_.thread()) {
        call();
        return;
    }
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        &Receiver_,
        [&call, &failure] {
            try {
                call();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
}

void TQtMainThreadCalls::Queue(std::function<void()> call)
{
    QMetaObject::invokeMethod(&Receiver_, std::move(call), Qt::QueuedConnection);
}

}  // namespace lumbrisk
