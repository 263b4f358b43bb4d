/*
 * Prepare and Encode for one document's encoder. Prepare fills the kept coefficient buffer through
 * the forward path. Encode then checks its preconditions and builds per-component divisor tables
 * from the table slots. It copies the file tables into a stream layout and points each layout
 * component at the matching region of the quantized-block buffer. Finally it hands WriteStream a
 * quantize step that reports itself as the run's first progress pass.
 */
#include "engine/codec/jpeg_encoder.h"

#include <algorithm>
#include <cfenv>
#include <stdexcept>

#include "engine/codec/jpeg_stream_writer.h"

namespace lumbrisk {

using codec_detail::LibraryMessage;

void TJPEGEncoder::Prepare(const TForwardSettings& settings, TRowSource& rows, TCodecProgress* progress)
{
    try {
        RunForwardPath(settings, rows, progress, Coefficients_);
    } catch (...) {
        // Clearing on failure keeps Prepared() false, so Encode never quantizes a half-filled
        // buffer.
        Coefficients_.Clear();
        throw;
    }
}

void TJPEGEncoder::Encode(const TEncodeOptions& options, TByteSink& sink, TWarningList* warnings,
                          TCodecProgress* progress)
{
    if (!Prepared())
        throw std::logic_error("TJPEGEncoder::Encode without Prepare");
    // The quantizer's halves-to-even rounding comes from the SSE rounding mode.
    if (std::fegetround() != FE_TONEAREST)
        throw EJPEG("Floating-point rounding mode is not round-to-nearest");
    // Only the accurate integer DCT is built in; any other method fails with the library's
    // not-compiled message.
    if (options.DCTMethod != TDCTMethod::IntegerAccurate)
        throw EJPEG(LibraryMessage(JERR_NOT_COMPILED));

    const int count = Coefficients_.ComponentCount();
    codec_detail::TStreamLayout layout;
    layout.Width = Coefficients_.Settings().Width;
    layout.Height = Coefficients_.Settings().Height;
    layout.ColourSpace = count == 1 ? JCS_GRAYSCALE : JCS_YCbCr;

    // Divisors of the slots each component uses: its own t, and t + 2, t + 4 when selective.
    struct TComponentDivisors {
        TDivisorTable File, Base, Selected;
    };
    std::vector<TComponentDivisors> divisors(count);
    auto divisorsOf = [&](int slot, int table) {
        // Slots outside 0..5 or left empty fail with the library's missing-table message naming
        // the slot.
        if (slot < 0 || slot > 5 || !options.Tables[slot])
            throw EJPEG(LibraryMessage(JERR_NO_QUANT_TABLE, slot));
        // A chroma table whose DC entry is 255 wipes out all of its coefficients.
        return MakeDivisors(*options.Tables[slot], table == 1 && (*options.Tables[slot])[0] == 255);
    };
    for (int c = 0; c < count; ++c) {
        const int table = options.ComponentTables[c];
        // Only table indices 0 and 1 exist in the written file, so anything higher is refused with
        // the library's DQT index message.
        if (table > 1)
            throw EJPEG(LibraryMessage(JERR_DQT_INDEX, table));
        layout.Components.push_back({Coefficients_.Geometry(c).Sampling, table});
        divisors[c].File = divisorsOf(table, table);
        if (options.SelectiveQuantization) {
            divisors[c].Base = divisorsOf(table + 2, table);
            divisors[c].Selected = divisorsOf(table + 4, table);
            const auto& geometry = Coefficients_.Geometry(c);
            // One mask byte per real block is required. For a 100 × 75 picture with 2 × 2 luma,
            // luma needs 13 × 10 = 130 bytes and each chroma component needs 7 × 5 = 35.
            if (options.BlockMasks[c].size() != static_cast<size_t>(geometry.WidthInBlocks) * geometry.HeightInBlocks)
                throw EJPEG("Block mask size does not match the picture");
        }
    }
    // Only slots 0 and 1 reach the file, and an entry of 0 is written as 1.
    for (int slot = 0; slot < 2; ++slot) {
        if (!options.Tables[slot])
            continue;
        std::array<uint16_t, 64> values{};
        for (int k = 0; k < 64; ++k)
            values[k] = std::max<uint16_t>((*options.Tables[slot])[k], 1);
        layout.Tables[slot] = values;
    }

    const int16_t* dctBase = Coefficients_.Block(0, 0, 0);
    // The buffer only grows, to the coefficient storage's capacity, so repeated Encode calls reuse
    // it.
    if (Quantized_.size() < Coefficients_.StorageBytes() / sizeof(int16_t))
        Quantized_.resize(Coefficients_.StorageBytes() / sizeof(int16_t));
    for (int c = 0; c < count; ++c)
        layout.Components[c].Blocks = Quantized_.data() + (Coefficients_.Block(c, 0, 0) - dctBase);

    // Quantizing is the run's first pass; the library's passes follow.
    auto quantize = [&](int libraryPasses) {
        // Progress is counted in block rows summed over all components.
        int32_t totalRows = 0, doneRows = 0;
        for (int c = 0; c < count; ++c)
            totalRows += Coefficients_.Geometry(c).HeightInBlocks;
        for (int c = 0; c < count; ++c) {
            const auto& geometry = Coefficients_.Geometry(c);
            const auto& tables = divisors[c];
            for (int32_t blockRow = 0; blockRow < geometry.HeightInBlocks; ++blockRow, ++doneRows) {
                // Reporting every 16 block rows keeps the progress callback cheap.
                if (progress != nullptr && doneRows % 16 == 0)
                    progress->OnProgress(0, libraryPasses + 1, doneRows, totalRows);
                const int16_t* dct = Coefficients_.Block(c, blockRow, 0);
                auto* output = Quantized_.data() + (dct - dctBase);
                // The mask row for this block row starts at blockRow × WidthInBlocks, matching the
                // mask's row-by-row order.
                if (options.SelectiveQuantization)
                    QuantizeBlocksSelective(dct, geometry.WidthInBlocks,
                                            options.BlockMasks[c].data() +
                                                static_cast<size_t>(blockRow) * geometry.WidthInBlocks,
                                            tables.File, tables.Base, tables.Selected, output);
                else
                    QuantizeBlocks(dct, geometry.WidthInBlocks, tables.File, output);
            }
        }
        if (progress != nullptr)
            progress->OnProgress(0, libraryPasses + 1, totalRows, totalRows);
    };
    codec_detail::WriteStream(layout, options.Stream, quantize, sink, warnings, progress);
}

}  // namespace lumbrisk
