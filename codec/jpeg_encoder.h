// The JPEG encoder: our forward path and quantizer, the library's entropy coder.
//
// One call encodes a picture: rows → colour conversion → downsampling → DCT → quantization,
// in bands of iMCU rows spread over the machine's cores, while the library entropy-codes the
// bands already done. Only the quantized blocks of the whole picture exist at once.
//
// A target search re-quantizes one forward pass many times. For it the encoder can keep the
// unquantized DCT output of the whole picture (16 bits per value, as much memory again as the
// quantized blocks): an Encode asked to keep it, or a Prepare, leaves it in the encoder, and
// each later Encode with new tables re-quantizes it without the rows.
//
// The encoder object is meant to live as long as its document (or a batch worker): its block
// buffers are reused by every run, which keeps the big allocations warm across runs.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "common/uninitialized_array.h"
#include "codec/jpeg_error.h"
#include "codec/jpeg_forward_path.h"
#include "codec/jpeg_memory_io.h"
#include "codec/jpeg_quantizer.h"
#include "codec/jpeg_types.h"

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

// What an Encode from rows leaves in the encoder besides the stream.
enum class TForwardOutput : uint8_t {
    Discard,  // nothing: the DCT output is quantized block row by block row
    Keep,     // the unquantized DCT output of the whole picture, for re-quantizing Encodes
};

class TJPEGEncoder {
public:
    // Encodes the rows and writes one complete stream to the sink. Rows of a TBitmapRowSource
    // are read in bands by several threads; other sources are read top to bottom, one call at
    // a time, on one thread that is not necessarily the caller's. Progress (on the caller's
    // thread): pass 0 is our forward path and quantization, passes 1.. are the library's;
    // warnings go to the list. Throws EJPEG (geometry or tables the library refuses, library
    // errors, a wrong mask size, a DCT method other than the accurate integer one) or
    // ECancelled; either way nothing is kept.
    void Encode(const TForwardSettings& settings, TRowSource& rows, const TEncodeOptions& options, TByteSink& sink,
                TWarningList* warnings = nullptr, TCodecProgress* progress = nullptr,
                TForwardOutput output = TForwardOutput::Discard);

    // Runs the forward path over the rows and keeps its output. Progress: pass 0 of 1, counted
    // in iMCU rows. Throws EJPEG on geometry the library refuses, ECancelled from the progress.
    void Prepare(const TForwardSettings& settings, TRowSource& rows, TCodecProgress* progress = nullptr);

    bool Prepared() const { return !Coefficients_.Empty(); }
    const TDCTCoefficients& Coefficients() const { return Coefficients_; }
    // Forgets the kept DCT output (the buffer is kept for the next Prepare).
    void Discard() { Coefficients_.Clear(); }

    // Quantizes the kept DCT output with the options' tables and writes one complete stream;
    // otherwise as the Encode from rows. The kept output stays for the next call.
    void Encode(const TEncodeOptions& options, TByteSink& sink, TWarningList* warnings = nullptr,
                TCodecProgress* progress = nullptr);

private:
    class TQuantizePlan;
    class TBandRun;

    TDCTCoefficients Coefficients_;
    TUninitializedArray<int16_t> Quantized_;  // same layout as the coefficients; kept between runs
};

}  // namespace lumbrisk
