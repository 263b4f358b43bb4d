// How large a picture the program takes on: a fixed pixel cap every reader and the JPEG decoder
// apply before they allocate, and a working-memory estimate that the picture loader compares
// with the caller's limit after reading a picture's header and before decoding it.
#pragma once

#include <cstdint>
#include <stdexcept>

namespace lumbrisk {

// Largest picture any reader or the JPEG decoder accepts, checked before any large allocation.
inline constexpr int64_t kMaxPicturePixels = int64_t{1} << 28;

// A working-memory limit that lets every picture within the pixel cap through.
inline constexpr uint64_t kNoWorkingMemoryLimit = UINT64_MAX;

// A picture whose working memory would pass the caller's limit.
class EPictureTooLarge : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Bytes that processing one picture of width × height pixels holds at once, in the worst case:
//   the decoded 24-bit picture, rows of 3 × width bytes padded to a multiple of 4:
//       ceil(3 × width / 4) × 4 × height
//   + the encoder's two coefficient buffers (DCT coefficients and quantized blocks, 16 bits per
//     coefficient), three components without subsampling, whole 8 × 8 blocks:
//       2 × 3 × ceil(width / 8) × ceil(height / 8) × 64 × 2
// About 15 bytes per pixel. Subsampled or greyscale output needs less; the worst case is taken
// because the check runs before the profile's sampling is applied. Negative sizes count as 0;
// a result that does not fit 64 bits is UINT64_MAX.
uint64_t PictureWorkingMemory(int64_t width, int64_t height);

// Throws EPictureTooLarge when PictureWorkingMemory(width, height) exceeds limitBytes:
// "The picture is too large to process (W x H pixels needs about N MB; the limit is M MB)",
// megabytes of 2^20 bytes, rounded half to even.
void CheckPictureWorkingMemory(int64_t width, int64_t height, uint64_t limitBytes);

}  // namespace lumbrisk
