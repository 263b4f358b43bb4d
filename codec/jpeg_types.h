// Plain value types shared by the encoder, the decoder and the coefficient reader and writer.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace lumbrisk {

// Sampling factors of one component, 1..4 each.
struct TComponentSampling {
    uint8_t Horizontal = 1;
    uint8_t Vertical = 1;
    bool operator==(const TComponentSampling&) const = default;
};

// One APPn or COM segment: Code is the marker byte (0xE0 + n for APPn, 0xFE for COM); the
// payload excludes the marker and its length field (at most 65533 bytes).
struct TMarkerSegment {
    int Code = 0;
    std::vector<uint8_t> Payload;
    bool operator==(const TMarkerSegment&) const = default;
};

constexpr int MarkerCOM = 0xFE;
constexpr int MarkerAPP0 = 0xE0;

// The library's DCT choices; only the integer ones exist in this codec (the float ones fail
// with "Requested feature was omitted at compile time"). The fast one is for decoding only.
enum class TDCTMethod : uint8_t { IntegerAccurate, IntegerFast, Float };

// A quantization table as the encoder takes it: 64 entries 1..255 in natural (row-major) order.
using TQuantTable = std::array<uint8_t, 64>;

// Stream options common to every writer: entropy coding, restart marks, JFIF header and the
// APPn/COM segments written after the JFIF header and before the tables.
struct TStreamOptions {
    bool OptimizeCoding = true;
    bool Progressive = false;
    uint16_t RestartInterval = 0;  // in MCUs, 0 = none
    bool WriteJFIF = true;
    uint8_t DensityUnit = 1;  // 0 none, 1 per inch, 2 per centimetre
    uint16_t XDensity = 96;
    uint16_t YDensity = 96;
    std::vector<TMarkerSegment> Markers;
};

}  // namespace lumbrisk
