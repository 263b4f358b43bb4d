// Calls from worker threads onto the editor's main thread, served by the Qt event loop. A
// synchronous call blocks the worker until the main thread has run it; made on the main thread
// itself it runs at once. The object must be created on the main thread and outlive every
// worker that calls it; the main thread must never wait for such a worker without serving
// events, or a synchronous call would wait forever.
#pragma once

#include <QObject>

#include "common/main_thread_calls.h"

namespace lumbrisk {

class TQtMainThreadCalls final : public TMainThreadCalls {
public:
    TQtMainThreadCalls();

    void CallSynchronously(const std::function<void()>& call) override;
    void Queue(std::function<void()> call) override;

private:
    QObject Receiver_;  // lives on the main thread, so calls posted to it run there
};

}  // namespace lumbrisk
