// The batch's upload step: each result goes to Snapcellar through the run's one HTTP client,
// with the identifiers the previous upload received.
#include "batch/document_file_steps.h"

#include "sharing/upload_image.h"

namespace lumbrisk {

void TDocumentFileSteps::Upload(TJPEGImage& document, TBatchProcOptions& options, const TStagePercentReport& report)
{
    // A run uploads on one worker; the lock only keeps the client to one request at a time.
    std::lock_guard lock(UploadMutex_);
    if (!UploadClient_)
        UploadClient_ = std::make_unique<THttpClient>();
    UploadClient_->OnUploadProgress = [&report](int64_t sent, int64_t total) {
        if (report)
            report(UploadPercent(sent, total));
    };
    TSharingIdentifiers identifiers{options.SharingUserID, options.GalleryID};
    const TUploadOutcome outcome = UploadImage(document, UploadClient_.get(), true, identifiers, SharingAddresses_);
    UploadClient_->OnUploadProgress = nullptr;
    if (!outcome.Success)
        throw EBatchStep(outcome.Text);
    options.SharingUserID = std::move(identifiers.UserID);
    options.GalleryID = std::move(identifiers.GalleryID);
}

}  // namespace lumbrisk
