// The program's own per-file steps of a batch run, over the image document: a JPEG source is
// taken as its stream and decoded by the document, other pictures come from the picture
// loader; compression and the result's bytes are the document's.
#pragma once

#include <memory>
#include <mutex>

#include "batch/batch_file_steps.h"
#include "sharing/http_client.h"
#include "sharing/sharing_addresses.h"

namespace lumbrisk {

class TDocumentFileSteps final : public TBatchFileSteps {
public:
    TDocumentFileSteps() = default;
    // Uploads go to the services at these addresses (the defaults otherwise).
    explicit TDocumentFileSteps(TSharingAddresses sharingAddresses) : SharingAddresses_(std::move(sharingAddresses)) {}

    bool LoadSource(const std::string& sourcePath, TJPEGImage& document, uint64_t memoryLimit) override;
    std::string PrepareWorkingPicture(TJPEGImage& document, const TStagePercentReport& report) override;
    std::vector<std::string> CheckCompressionMode(TJPEGImage& document) override;
    void ApplyModifications(TJPEGImage& document, TReplayObserver& observer,
                            const TStagePercentReport& report) override;
    void Compress(TJPEGImage& document, const TStagePercentReport& report) override;
    const std::vector<uint8_t>& ResultBytes(TJPEGImage& document) override;
    void ReleasePictures(TJPEGImage& document) override;
    // To Snapcellar, through the run's one HTTP client (document_upload_step.cpp).
    void Upload(TJPEGImage& document, TBatchProcOptions& options, const TStagePercentReport& report) override;

private:
    TSharingAddresses SharingAddresses_;
    std::mutex UploadMutex_;
    std::unique_ptr<THttpClient> UploadClient_;  // made by the run's first upload
};

}  // namespace lumbrisk
