// The per-file work of a batch run that belongs to other layers: reading the picture,
// decoding, the compression-mode check, the modifications, compression, the result's bytes
// and uploading. TBatchProcess calls them in its order; TDocumentFileSteps is the program's
// own set, and tests put in their own.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "batch/output_naming.h"

namespace lumbrisk {

class TJPEGImage;
class TReplayObserver;

// A step of one file failed; the message is what the error entry shows.
class EBatchStep : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Percent 0..100 of the step that is running.
using TStagePercentReport = std::function<void(int32_t percent)>;

class TBatchFileSteps {
public:
    virtual ~TBatchFileSteps() = default;

    // Reads the source file and hands its picture to the document. Returns true when the file
    // was read as a JPEG file. Throws when the file cannot be read, is not a regular file, or
    // when the file or the work on its picture would need more than `memoryLimit` bytes.
    virtual bool LoadSource(const std::string& sourcePath, TJPEGImage& document, uint64_t memoryLimit) = 0;
    // Releases the picture that was read and makes the document's working picture ready (a
    // JPEG source is decoded here). Returns the first warning telling that decoding lost data
    // (a cut or corrupt stream), empty when nothing was lost.
    virtual std::string PrepareWorkingPicture(TJPEGImage& document, const TStagePercentReport& report) = 0;
    // The warnings that the profile's compression mode gives for this source; none when the
    // mode fits.
    virtual std::vector<std::string> CheckCompressionMode(TJPEGImage& document) = 0;
    // Replays the document's modification list on the working picture (rotations losslessly
    // in the lossless mode). The observer hears of each resampling, which reports its percent
    // through `report`. Throws when an item cannot be carried out.
    virtual void ApplyModifications(TJPEGImage& document, TReplayObserver& observer,
                                    const TStagePercentReport& report) = 0;
    // Compresses the document and releases its working picture. Throws when no result came.
    virtual void Compress(TJPEGImage& document, const TStagePercentReport& report) = 0;
    // The compressed result.
    virtual const std::vector<uint8_t>& ResultBytes(TJPEGImage& document) = 0;
    // Releases every picture of the file (after a failure too), so one decoded image is held
    // at a time.
    virtual void ReleasePictures(TJPEGImage& document) = 0;
    // Uploads the result; on success the service's user and gallery identifiers replace those
    // of the options.
    virtual void Upload(TJPEGImage& document, TBatchProcOptions& options, const TStagePercentReport& report) = 0;
};

}  // namespace lumbrisk
