// Reading JPEG streams: the header alone, or the whole picture into a working bitmap.
//
// Streams whose tables use ids 4 or 5 are read through RemapTableIds. All library warnings go
// to the caller's TWarningList; errors raise EJPEG; the progress may throw ECancelled.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "codec/jpeg_error.h"
#include "codec/jpeg_types.h"
#include "bitmap/bitmap.h"

namespace lumbrisk {

struct TStoredQuantTable {
    int Slot = 0;                       // the table id in the stream, 0..5
    std::array<uint16_t, 64> Values{};  // natural order
};

struct TJPEGHeader {
    int32_t Width = 0;
    int32_t Height = 0;
    int ComponentCount = 0;
    bool Greyscale = false;
    bool Progressive = false;                  // several scans
    std::vector<TComponentSampling> Sampling;  // every component, in frame order
    uint32_t RestartInterval = 0;
    bool HasJFIF = false;
    uint8_t DensityUnit = 0;
    uint16_t XDensity = 1;
    uint16_t YDensity = 1;
    bool HasAdobe = false;
    uint8_t AdobeTransform = 0;
    std::vector<TMarkerSegment> Markers;         // every APPn and COM segment, in file order
    std::vector<TStoredQuantTable> QuantTables;  // in slot order
};

// Throws EJPEG when a frame of width × height pixels exceeds kMaxPicturePixels
// (imaging/picture_limits.h), the cap of every picture reader. Every stream opened for reading
// (header, decoding, coefficients) passes here before anything of the picture's size is
// allocated, so a small file whose frame header claims a huge picture costs nothing.
void CheckFrameSize(int64_t width, int64_t height);

TJPEGHeader ReadJPEGHeader(std::span<const uint8_t> bytes, TWarningList* warnings = nullptr);

struct TDecodeOptions {
    // 8-bit palette output (236 colours, Floyd–Steinberg, two-pass colour choice); a greyscale
    // stream always gives 8-bit output with a 256-level grey palette.
    bool Palette = false;
    int ScaleDenominator = 1;  // 1, 2, 4 or 8
    TDCTMethod IDCTMethod = TDCTMethod::IntegerAccurate;
    // Buffered-image decoding of a multi-scan stream, a complete picture after each output pass.
    bool ProgressiveDisplay = false;
    TRowOrder RowOrder = TRowOrder::BottomUp;
};

// Receives the picture after each output pass of progressive display.
class TDecodePassObserver {
public:
    virtual ~TDecodePassObserver() = default;
    virtual void OnPassComplete(const TBitmap& picture, int passNumber) = 0;
};

// Decodes the stream into output (24-bit blue-green-red or 8-bit palette, sized to the scaled
// picture). CMYK and YCCK streams become RGB (Adobe streams store CMYK inverted) and always
// 24-bit. When header is given it receives the stream's header as ReadJPEGHeader gives it.
void DecodeJPEG(std::span<const uint8_t> bytes, const TDecodeOptions& options, TBitmap& output,
                TWarningList* warnings = nullptr, TCodecProgress* progress = nullptr,
                TDecodePassObserver* observer = nullptr, TJPEGHeader* header = nullptr);

}  // namespace lumbrisk
