// One band of prefiltered rows: up to three full-width rows of a picture filtered by one kind
// into a band buffer, the neighbourhood read from the unfiltered picture and mirrored past its
// edges. The encoding run calls it once per area and band; the picture itself never changes.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "bitmap/bitmap.h"

namespace lumbrisk {

class EPrefilter : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TPrefilterBandRequest {
    TBitmapView Source;        // the whole 24-bit picture, read only
    int32_t Top = 0;           // first picture row of the band
    int32_t Rows = 0;          // 1..3, within the picture
    int32_t Radius = 5;        // clamped to 1..32
    int32_t Strength = 50;     // 0..100
    int32_t FilterCode = 0;    // the code of a kind (see PrefilterKinds)
    int32_t RankPercent = 50;  // rank of the luma equalizer's reference level
    // Selection mask, one bit per pixel, most significant bit first, at least the picture's
    // size; null treats every pixel. A pixel is treated when its bit XOR MaskValue's bit is 1.
    const TBitmapView* Mask = nullptr;
    uint8_t MaskValue = 0;  // 0 treats bits that are 1, 255 bits that are 0
    // Pixels this call does not treat are copied from the picture when set, else left alone.
    bool CopyUnprocessed = true;
};

// Scratch memory of the edge strips, kept between calls so that a run allocates it once.
struct TPrefilterPadding {
    std::vector<uint8_t> Bytes;
};

// Filters rows Top .. Top + Rows − 1 of the source into rows 0 .. Rows − 1 of `band` (24-bit,
// the picture's width). Throws EPrefilter for an unknown filter code or a band, buffer or mask
// that does not fit the picture.
void PrefilterBand(const TPrefilterBandRequest& request, const TBitmapView& band, TPrefilterPadding& padding);

}  // namespace lumbrisk
