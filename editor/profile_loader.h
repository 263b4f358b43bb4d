// Reads profile files for the editor on a helper thread, so a large profile never holds up the
// user interface, and hands each one back on the GUI thread, where it is applied. A request
// made while an earlier one is still read supersedes it: only the latest request is answered.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QTimer>

#include "engine/profile_file.h"

namespace lumbrisk {

class TProfileLoader : public QObject {
public:
    // On the GUI thread: the profile read, or none and why not.
    using TDone = std::function<void(std::shared_ptr<const TProfileFile> profile, const std::string& error)>;

    explicit TProfileLoader(QObject* parent = nullptr);
    // Waits for reads still running; a read is bounded by the profile size limit.
    ~TProfileLoader() override;
    TProfileLoader(const TProfileLoader&) = delete;
    TProfileLoader& operator=(const TProfileLoader&) = delete;

    // Starts reading `file`; `done` is called from this object's event loop once it is read,
    // unless a later Load came first.
    void Load(std::string file, TDone done);

private:
    // The latest read's answer, waiting for the answer timer.
    struct TAnswer {
        std::shared_ptr<const TProfileFile> Profile;
        std::string Error;
        TDone Done;
    };

    uint64_t Latest_ = 0;
    std::vector<std::future<void>> Reads_;
    std::optional<TAnswer> Answer_;
    // Answers come from a timer, not from the call the read posts: applying a profile may wait
    // for the window's compression worker, whose own posted calls Qt would not serve while
    // that posted call runs.
    QTimer* AnswerTimer_;
};

}  // namespace lumbrisk
