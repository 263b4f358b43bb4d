// The JPEG encoder: our forward path and quantizer, the library's entropy coder.
//
// Encoding is split in two so a target search can re-quantize without redoing the pixels:
//   Prepare  – rows → colour conversion → downsampling → DCT, kept unquantized in the encoder;
//   Encode   – quantize those coefficients with the given tables (and block masks) and write the
//              stream with a fresh library compressor.
// The encoder object is meant to live as long as its document: its coefficient buffer is
// reused by every Prepare and its quantized-block buffer by every Encode, which keeps the big
// allocations warm across runs.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "engine/codec/jpeg_error.h"
#include "engine/codec/jpeg_forward_path.h"
#include "engine/codec/jpeg_memory_io.h"
#include "engine/codec/jpeg_quantizer.h"
#include "engine/codec/jpeg_types.h"

namespace lumbrisk {

struct TEncodeOptions {
    TStreamOptions Stream;
    // Table slots 0..5, entries in natural order; slots 0 and 1 are written to the file as
    // tables 0 and 1, slots 2..5 only steer selective quantization.
    std::array<std::optional<TQuantTable>, 6> Tables;
    // Table slot per component (0 or 1): luma 0, chroma 1.
    std::array<uint8_t, 3> ComponentTables{0, 1, 1};
    // Per-block choice between slots t + 2 (mask 0) and t + 4 (mask non-zero); one byte per
    // real block of each component, row by row, left to right. Spans must stay valid during
    // Encode.
    bool SelectiveQuantization = false;
    std::array<std::span<const uint8_t>, 3> BlockMasks;
    TDCTMethod DCTMethod = TDCTMethod::IntegerAccurate;
};

class TJPEGEncoder {
public:
    // Runs the forward path over the rows. Progress: pass 0 of 1 per iMCU row. Throws EJPEG on
    // geometry the library refuses, ECancelled from the progress.
    void Prepare(const TForwardSettings& settings, TRowSource& rows, TCodecProgress* progress = nullptr);

    bool Prepared() const { return !Coefficients_.Empty(); }
    const TDCTCoefficients& Coefficients() const { return Coefficients_; }
    // Forgets the prepared coefficients (the buffer is kept for the next Prepare).
    void Discard() { Coefficients_.Clear(); }

    // Quantizes the prepared coefficients and writes one complete stream to the sink. Progress:
    // pass 0 is our quantization, passes 1.. are the library's. Warnings go to the list. Throws
    // EJPEG (library errors, missing tables, a wrong mask size, a DCT method other than the
    // accurate integer one) or ECancelled. Nothing is kept between calls.
    void Encode(const TEncodeOptions& options, TByteSink& sink, TWarningList* warnings = nullptr,
                TCodecProgress* progress = nullptr);

private:
    TDCTCoefficients Coefficients_;
    std::vector<int16_t> Quantized_;  // same layout as the coefficients; kept between runs
};

}  // namespace lumbrisk
