// The document's progress event and the adapter that turns codec progress into it.
#pragma once

#include <chrono>

#include "common/cancellation.h"
#include "codec/jpeg_error.h"

namespace lumbrisk {

class TJPEGImage;

enum class TProgressStage : uint8_t { Starting, Running, Ending };

// Raised on the thread that runs the job. A cancellation is asked for through the document's
// TCancellationFlag, not from here.
class TDocumentProgressObserver {
public:
    virtual ~TDocumentProgressObserver() = default;
    virtual void OnDocumentProgress(TJPEGImage& document, TProgressStage stage, int percent) = 0;
};

// Pass percentages of one codec call, reported at most every 120 ms and only when they change.
// Checks the cancellation flag at every call and leaves with ECancelled when it is set.
class TDocumentProgressAdapter : public TCodecProgress {
public:
    TDocumentProgressAdapter(TJPEGImage& document, TDocumentProgressObserver* observer,
                             const TCancellationFlag* cancellation)
        : Document_(document), Observer_(observer), Cancellation_(cancellation)
    {
    }

    void OnProgress(int completedPasses, int totalPasses, long passCounter, long passLimit) override;
    void Stage(TProgressStage stage, int percent);

    // A run with an active base prefilter: its first pass, where the filter works, fills the
    // bar to 85 % (progressive output) or 94 %, the library's passes the rest.
    void UsePrefilterShares(bool progressive) { PrefilterShare_ = progressive ? 85 : 94; }

    // p = trunc((counter / limit + completed) × 100 / total); with a prefilter share F,
    // trunc(counter / limit × F) in the first pass, else
    // F + trunc((counter / limit + completed − 1) × (100 − F) / (total − 1)).
    static int PassPercent(int completedPasses, int totalPasses, long passCounter, long passLimit,
                           int prefilterShare = 0);

private:
    TJPEGImage& Document_;
    TDocumentProgressObserver* Observer_;
    const TCancellationFlag* Cancellation_;
    bool Started_ = false;
    std::chrono::steady_clock::time_point LastReport_{};
    int LastPercent_ = -1;
    int PrefilterShare_ = 0;  // 0: every pass counts alike
};

}  // namespace lumbrisk
