// Carrying out the document's modification list on the owner's working bitmap: pixel
// operations in the Free and Original modes, lossless turns of the source stream in the
// Lossless mode, where every other kind is only marked applied.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>

#include "engine/profile.h"
#include "bitmap/bitmap.h"
#include "imaging/resample_target.h"

namespace lumbrisk {

class TJPEGImage;

// A modification kind whose pixel operation is not built into this program.
class EModificationUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Carries out one entry: reads source, replaces working's contents (the two may be the same
// bitmap). In the Lossless mode a rotation turns the source document's stream losslessly and
// working is decoded again from it; other kinds change nothing there. When working is the
// document's picture to compress, the document's view of it is renewed. Throws
// EModificationUnavailable for a pixel kind that is not built in, EJPEG when the turned
// stream cannot be decoded.
void ApplyModificationEntry(TJPEGImage& document, const TModifierEntry& entry, const TBitmapView& source,
                            TBitmap& working);

// Item index of the document's list (0 = the pending item) by ApplyModificationEntry, then
// marks it applied.
void ApplyModification(TJPEGImage& document, int32_t index, const TBitmapView& source, TBitmap& working);

// Resamples the working bitmap by the document's resampling parameters.
using TResizeStep = std::function<void(TJPEGImage& document, TBitmap& working)>;

// The resize item carried out: working is resampled to the size the document's resampling
// parameters ask for (inches at the document's resolution) by the profile's method and
// fidelity level, keeping its row order; a picture that needs no resize is left as it is.
// The size the document's resampling values ask of its picture.
TResampleSizeRequest ResizeRequestOf(const TJPEGImage& document);

// percent, when set, receives 0..100 as the resampling goes on (and may throw to stop it).
// Throws EResample for a size of no pixels, EPictureTooLarge above the pixel cap.
void ResizeByDocument(TJPEGImage& document, TBitmap& working, const std::function<void(int32_t percent)>& percent);

// A resize step by ResizeByDocument reporting to percent.
TResizeStep DocumentResizeStep(std::function<void(int32_t percent)> percent);

// Told around each resize item of a replay, so a batch can time it as resampling and stop
// before it (an exception thrown by ResamplingStarts ends the replay).
class TReplayObserver {
public:
    virtual ~TReplayObserver() = default;
    virtual void ResamplingStarts() = 0;
    virtual void ResamplingEnded() = 0;
};

// Replays the list's unapplied items on working in the order NextStep gives (engine/next_step.h),
// each reading working itself, until only compression is left. A Resize item goes to resize
// (EModificationUnavailable without one); in the Lossless mode only rotations are carried out.
// Crop, red-eye and quick-resize items only record work done in the image window: they are
// marked applied, not replayed.
void ReplayModifications(TJPEGImage& document, TBitmap& working, const TResizeStep& resize,
                         TReplayObserver* observer = nullptr);

}  // namespace lumbrisk
