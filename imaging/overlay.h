// A watermark overlay of a document: a text or a picture laid over the image while it is
// encoded. Its parameters are a TOverlayRecord; laying it out for an image size gives its
// placement and an image-sized 1-bit mask of the pixels it covers, and the encoder then blends
// it into each row on its way to the codec, so the image itself never changes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bitmap/bitmap.h"
#include "imaging/overlay_pictures.h"
#include "imaging/overlay_record.h"

namespace lumbrisk {

// Flags of TOverlay::State: what has to be done again before the overlay can be blended.
enum : uint8_t {
    kOverlayContentChanged = 1,  // rebuild the masks
    kOverlayMoved = 2,           // lay out again
    kOverlayReloadPicture = 4,   // read the picture file again
    kOverlayLoadFailed = kOverlayReloadPicture | kOverlayContentChanged,
};

enum : uint8_t { kOverlayText = 0, kOverlayPicture = 1 };

// OverlayFontStyle bits.
enum : uint8_t { kFontBold = 1, kFontItalic = 2, kFontUnderline = 4, kFontStrikeOut = 8 };

// OverlayTextAlignment values, for the lines of a text of several lines.
enum : uint8_t { kAlignLeft = 0, kAlignRight = 1, kAlignCentre = 2 };

// The parameters a new overlay starts with.
TOverlayRecord NewOverlayRecord();

// The State flags an edit from `before` to `after` adds: the position alone lays out again,
// a new picture file (or a change to a picture overlay) reads the picture, any other change
// but the opacity rebuilds the masks. The opacity is read at each blend.
uint8_t OverlayEditFlags(const TOverlayRecord& before, const TOverlayRecord& after);

// The text's lines, split at CR LF, CR or LF; a break at the very end starts no new line.
std::vector<std::string_view> OverlayLines(std::string_view text);

// Pixels per inch that a text overlay's point size is measured at.
struct TOverlayResolution {
    int32_t Horizontal = 96;
    int32_t Vertical = 96;
};

class TOverlay {
public:
    // A new overlay with the default parameters, its mask sized for the image.
    TOverlay(int32_t imageWidth, int32_t imageHeight);

    TOverlayRecord Record;
    uint8_t State = kOverlayContentChanged;

    // The loaded picture, 24-bit, shared read-only with every overlay that shows the same file.
    std::shared_ptr<const TBitmap> Picture;
    std::string PictureInfo;  // file name, type and size of the loaded picture

    // Laid-out placement in image pixels; Left and Top may be negative.
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;

    // 1 bit per image pixel, rows top-down: 0 where the overlay covers the pixel.
    TBitmap Mask;
    // 1 bit per picture pixel, rows top-down: 1 where the picture is close to its transparent colour.
    TBitmap TransparencyMask;

    // The blend rule for the opacity the overlay was last prepared with: row b holds
    // blend(a, b) at column a.
    const uint8_t* BlendRow(uint8_t target) const { return BlendTable_.data() + 256 * target; }
    // False until the first PrepareOverlay: an overlay never prepared blends nothing.
    bool Prepared() const { return !BlendTable_.empty(); }

private:
    friend void PrepareOverlay(TOverlay&, int32_t, int32_t, const TOverlayResolution&, TOverlayPictures*);
    std::vector<uint8_t> BlendTable_;
    int32_t BlendOpacity_ = -1;
};

// Lays the overlay out for an image of imageWidth × imageHeight pixels and builds its masks
// when its State asks for it (or the image size changed), reading the picture file when flag 4
// is set: from `pictures` (within its limits, shared with whoever else asks it), or without
// them read on its own within the fixed pixel cap only. A picture that cannot be read, or
// passes the limits, leaves State 5, an empty PictureInfo and the old picture, and its error
// (EPictureRead, EPictureTooLarge and the like) is passed on; so is a font that cannot be
// drawn (EFont). Call it before blending after any change, the opacity included.
void PrepareOverlay(TOverlay& overlay, int32_t imageWidth, int32_t imageHeight,
                    const TOverlayResolution& resolution = {}, TOverlayPictures* pictures = nullptr);

// Blends the prepared overlay into row y (n pixels, 24-bit) of the image: reads `input`, writes
// `output` (the two may be the same row). Returns false, leaving `output` untouched, when the
// overlay does not reach the row. Reads the overlay only, so rows may be blended on several
// threads at once.
bool BlendOverlayRow(const TOverlay& overlay, uint8_t* output, const uint8_t* input, int32_t y, int32_t n);

// Builds the picture-sized mask of pixels whose distance to `colour` (0x00BBGGRR) is below
// `tolerance`; the distance adds a per-channel share of the squared difference (at most 85
// each). Bits past the width in a row's last byte are 1.
void BuildTransparencyMask(const TBitmap& picture, TBitmap& mask, uint32_t colour, int32_t tolerance);

}  // namespace lumbrisk
