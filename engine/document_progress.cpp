/*
 * Converts codec pass progress into document percentages for the observer. OnProgress checks for
 * cancellation, throttles reports, and maps passes through PassPercent, then through the
 * document's OverallProgress, which folds in a running target search. Stage records the last
 * percentage, so an unchanged value is not sent again.
 */
#include "engine/document_progress.h"

#include <algorithm>

#include "engine/jpeg_image.h"

namespace lumbrisk {

int TDocumentProgressAdapter::PassPercent(int completedPasses, int totalPasses, long passCounter, long passLimit,
                                          int prefilterShare)
{
    if (totalPasses <= 0)
        return 0;
    const long double fraction = passLimit > 0 ? static_cast<long double>(passCounter) / passLimit : 0;
    int percent = 0;
    // Without a share, PassPercent(1, 3, 50, 100) gives trunc(1.5 × 100 / 3) = 50. With share 85,
    // the first pass at half gives 42, and completed 2 of 3 at half gives 85 + trunc(1.5 × 15 / 2)
    // = 96.
    if (prefilterShare == 0)
        percent = static_cast<int>((fraction + completedPasses) * 100 / totalPasses);
    else if (completedPasses == 0)
        percent = static_cast<int>(fraction * prefilterShare);
    else if (totalPasses > 1)
        percent = prefilterShare +
                  static_cast<int>((fraction + completedPasses - 1) * (100 - prefilterShare) / (totalPasses - 1));
    else
        percent = 100;
    return std::clamp(percent, 0, 100);
}

void TDocumentProgressAdapter::OnProgress(int completedPasses, int totalPasses, long passCounter, long passLimit)
{
    if (Cancellation_ != nullptr)
        Cancellation_->ThrowIfRequested();
    const auto now = std::chrono::steady_clock::now();
    // The cancellation check above still runs on this first call.
    if (!Started_) {  // the very first call only records the time
        Started_ = true;
        LastReport_ = now;
        return;
    }
    if (now - LastReport_ < std::chrono::milliseconds(120))
        return;
    LastReport_ = now;
    // During a target search the pass is a share of the whole search.
    const int percent =
        Document_.OverallProgress(PassPercent(completedPasses, totalPasses, passCounter, passLimit, PrefilterShare_));
    // Throttled calls and repeated values send nothing; Stage updates LastPercent_.
    if (percent != LastPercent_)
        Stage(TProgressStage::Running, percent);
}

void TDocumentProgressAdapter::Stage(TProgressStage stage, int percent)
{
    LastPercent_ = percent;
    if (Observer_ != nullptr)
        Observer_->OnDocumentProgress(Document_, stage, percent);
}

}  // namespace lumbrisk
