// Reads the previews of one picture dialog on a thread of the application's thread pool, one
// at a time, so the dialog stays responsive while a large picture is read. A request made while
// a read runs replaces any request still waiting: moving quickly through a folder reads the file
// being read and the last one chosen, nothing in between. Each result comes back on the owner's
// thread, through the event loop, with the ticket of its request. The owner never waits for a
// read: destroying the worker lets a running read finish on its own and drops its result.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QObject>

#include "editor/picture_preview_read.h"

namespace lumbrisk {

class TPreviewReadWorker : public QObject {
public:
    using TDeliver = std::function<void(uint64_t ticket, TPreviewRead read)>;

    // `deliver` runs on this object's thread.
    TPreviewReadWorker(TDeliver deliver, QObject* parent = nullptr);
    ~TPreviewReadWorker() override;
    TPreviewReadWorker(const TPreviewReadWorker&) = delete;
    TPreviewReadWorker& operator=(const TPreviewReadWorker&) = delete;

    void Request(uint64_t ticket, TPreviewRequest request);

private:
    struct TShared;
    static void Run(const std::shared_ptr<TShared>& shared);

    TDeliver Deliver_;
    std::shared_ptr<TShared> Shared_;
};

}  // namespace lumbrisk
