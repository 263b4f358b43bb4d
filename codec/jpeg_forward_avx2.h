// AVX2 versions of the forward path's hot loops, bit-identical to the portable ones in
// jpeg_forward_path.cpp (internal to codec/). Callers check CPUHasAVX2 first.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumbrisk::codec_detail {

bool CPUHasAVX2();
// count blocks side by side: block b's samples start at samples + 8 × b.
// Blue-green-red pixels → Y, Cb, Cr with the library's fixed-point rule, eight at a time;
// returns how many pixels it converted (the rest, fewer than eight, is the caller's).
int32_t ConvertRowColourAVX2(const uint8_t* bgr, int32_t width, uint8_t* luma, uint8_t* blueDifference,
                             uint8_t* redDifference);
void ForwardDCTBlocksAVX2(const uint8_t* samples, ptrdiff_t stride, int32_t count, int16_t* output);

}  // namespace lumbrisk::codec_detail
