#include "editor/preview_read_worker.h"

#include <mutex>
#include <optional>
#include <utility>

#include <QThreadPool>

namespace lumbrisk {

// What the owner and the pool thread share; the pool thread keeps it alive past the owner.
struct TPreviewReadWorker::TShared {
    std::mutex Mutex;
    std::optional<std::pair<uint64_t, TPreviewRequest>> Waiting;
    bool Running = false;
    TPreviewReadWorker* Owner = nullptr;  // none once the owner is gone
};

TPreviewReadWorker::TPreviewReadWorker(TDeliver deliver, QObject* parent)
    : QObject(parent), Deliver_(std::move(deliver)), Shared_(std::make_shared<TShared>())
{
    Shared_->Owner = this;
}

TPreviewReadWorker::~TPreviewReadWorker()
{
    std::lock_guard lock(Shared_->Mutex);
    Shared_->Owner = nullptr;
    Shared_->Waiting.reset();
}

void TPreviewReadWorker::Request(uint64_t ticket, TPreviewRequest request)
{
    std::lock_guard lock(Shared_->Mutex);
    Shared_->Waiting.emplace(ticket, std::move(request));
    if (Shared_->Running)
        return;
    Shared_->Running = true;
    QThreadPool::globalInstance()->start([shared = Shared_] { Run(shared); });
}

void TPreviewReadWorker::Run(const std::shared_ptr<TShared>& shared)
{
    for (;;) {
        std::pair<uint64_t, TPreviewRequest> job;
        {
            std::lock_guard lock(shared->Mutex);
            if (!shared->Waiting) {
                shared->Running = false;
                return;
            }
            job = std::move(*shared->Waiting);
            shared->Waiting.reset();
        }
        auto read = std::make_shared<TPreviewRead>(ReadPreview(job.second));
        std::lock_guard lock(shared->Mutex);
        // A newer request makes this result stale; the owner's destructor takes the same lock,
        // so it is alive while the result is posted, and Qt drops what is posted to an object
        // destroyed before its event loop gets there.
        if (shared->Owner == nullptr || shared->Waiting)
            continue;
        TPreviewReadWorker* owner = shared->Owner;
        QMetaObject::invokeMethod(
            owner, [owner, ticket = job.first, read] { owner->Deliver_(ticket, std::move(*read)); },
            Qt::QueuedConnection);
    }
}

}  // namespace lumbrisk
