// The rows an encoding run hands to the encoder when a prefilter is active: the working
// picture filtered three rows at a time into a band buffer, first by the base area's prefilter,
// then by the selected area's, each on its own pixels of the selection mask.
#pragma once

#include <cstdint>
#include <memory>

#include "codec/jpeg_row_source.h"
#include "bitmap/bitmap.h"
#include "imaging/prefilter_band.h"

namespace lumbrisk {

struct TJPEGProfile;

// One area's prefilter as the profile states it: kind 0 (none) or 1..5, strength 0..100.
struct TAreaPrefilter {
    int32_t Kind = 0;
    int32_t Strength = 0;
    int32_t Radius = 5;
    // A known kind with a strength above 0; strength 0 switches the area's filter off.
    bool Active() const;
};

struct TRunPrefilters {
    TAreaPrefilter Base;
    TAreaPrefilter Selected;
    bool Any() const { return Base.Active() || Selected.Active(); }
};

// The prefilters of a run with the working profile `run`. The selected area has its own filter
// only with selective compression on and a selection mask drawn; without a mask every pixel
// belongs to the base area.
TRunPrefilters RunPrefilters(const TJPEGProfile& run, bool hasSelectionMask);

class TPrefilterRowSource : public TRowSource {
public:
    // `picture` (24-bit) and `selectionMask` (1-bit, bit 0 = selected; may be null) must
    // outlive the source.
    TPrefilterRowSource(const TBitmapView& picture, const TRunPrefilters& prefilters, const TBitmapView* selectionMask);
    const uint8_t* Row(int32_t y) override;

private:
    void FilterBand(int32_t top);

    TBitmapView Picture_;
    TRunPrefilters Prefilters_;
    const TBitmapView* Mask_;
    TBitmap Band_;
    TBitmapView BandView_;
    TPrefilterPadding Padding_;
    int32_t BandTop_ = -1;
    int32_t BandRows_ = 0;
};

// The rows of a run: prefiltered bands when a prefilter is active, else the picture's own rows
// (which the encoder may read on several threads).
std::unique_ptr<TRowSource> MakeRunRowSource(const TBitmapView& picture, const TJPEGProfile& run,
                                             const TBitmapView* selectionMask);

}  // namespace lumbrisk
