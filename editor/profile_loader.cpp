/*
 * Each Load numbers its request from Latest_ and runs a std::async task that reads the
 * TProfileFile, keeping the exception text on failure. The task posts the result back to this
 * object's thread. There a result is kept in Answer_ only if its number is still the latest, and
 * the zero-delay timer then delivers it. The futures stay in Reads_ so the destructor can wait for
 * them.
 */
#include "editor/profile_loader.h"

#include <chrono>
#include <exception>

namespace lumbrisk {

TProfileLoader::TProfileLoader(QObject* parent) : QObject(parent), AnswerTimer_(new QTimer(this))
{
    AnswerTimer_->setSingleShot(true);
    connect(AnswerTimer_, &QTimer::timeout, this, [this] {
        if (!Answer_)
            return;
        // The answer is taken out before done runs, so a Load made inside done cannot have its own
        // answer wiped by this reset.
        TAnswer answer = std::move(*Answer_);
        Answer_.reset();
        answer.Done(answer.Profile, answer.Error);
    });
}

TProfileLoader::~TProfileLoader()
{
    // Waiting keeps `this`, which the running tasks capture, valid until every task has finished.
    for (std::future<void>& read : Reads_)
        read.wait();
}

void TProfileLoader::Load(std::string file, TDone done)
{
    const uint64_t request = ++Latest_;
    // Finished futures are dropped so Reads_ does not grow with every load.
    std::erase_if(Reads_, [](const std::future<void>& read) {
        return read.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    Reads_.push_back(std::async(std::launch::async, [this, request, file = std::move(file), done = std::move(done)] {
        std::shared_ptr<const TProfileFile> profile;
        std::string error;
        try {
            profile = std::make_shared<const TProfileFile>(file);
        } catch (const std::exception& failure) {
            error = failure.what();
        }
        QMetaObject::invokeMethod(
            this,
            [this, request, profile = std::move(profile), error = std::move(error), done] {
                // A result from a superseded request is dropped here, on the GUI thread, where
                // Latest_ is also changed.
                if (request != Latest_)
                    return;
                Answer_ = TAnswer{profile, error, done};
                AnswerTimer_->start(0);
            },
            Qt::QueuedConnection);
    }));
}

}  // namespace lumbrisk
