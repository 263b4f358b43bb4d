/*
 * Turns a JPEG stream by quarter or half turns without requantizing: the coefficients are read,
 * each block moved to its turned place with the signs of its odd frequencies flipped, the
 * quantization tables transposed for quarter turns, and the stream written again with the source's
 * marker segments. Blocks of a partial iMCU at the right or bottom edge are not carried across the
 * picture; they are only transposed, or kept, in place. TransformLossless runs this on a document
 * or its source document and swaps in a new holder only when reading, turning and writing all
 * succeeded. When width and height swap, a leading Exif segment gets its pixel sizes rewritten.
 */
#include "engine/lossless_transform.h"

#include <algorithm>
#include <cstring>

#include "codec/jpeg_decoder.h"
#include "engine/jpeg_image.h"

namespace lumbrisk {

namespace {

// The quarter turns' block-level step: dst(row j, column i) = src(row i, column j), with the
// sign flipped where the source row (flipRows) or source column (flipColumns) index is odd.
void TransposeBlock(const int16_t* source, int16_t* destination, bool flipRows, bool flipColumns)
{
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            // Negating odd rows mirrors the block top to bottom, odd columns left to right; with
            // both set, a coefficient odd in both is flipped twice and stays as it was.
            const bool negate = (flipRows && (i & 1)) != (flipColumns && (j & 1));
            const int16_t value = source[i * 8 + j];
            destination[j * 8 + i] = negate ? static_cast<int16_t>(-value) : value;
        }
}

// The half turn's block-level step: same position, signs flipped by the mirrored directions.
void MirrorBlock(const int16_t* source, int16_t* destination, bool flipRows, bool flipColumns)
{
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            const bool negate = (flipRows && (i & 1)) != (flipColumns && (j & 1));
            const int16_t value = source[i * 8 + j];
            destination[i * 8 + j] = negate ? static_cast<int16_t>(-value) : value;
        }
}

// A quarter turn swaps the two frequency axes, so the table entry for (row, column) moves to
// (column, row), as the coefficients do in TransposeBlock.
std::array<uint16_t, 64> Transposed(const std::array<uint16_t, 64>& table)
{
    std::array<uint16_t, 64> result{};
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
            result[column * 8 + row] = table[row * 8 + column];
    return result;
}

uint32_t Read16(const uint8_t* data, bool bigEndian)
{
    // Two bytes in the TIFF byte order of the Exif payload.
    return bigEndian ? (uint32_t{data[0]} << 8 | data[1]) : (uint32_t{data[1]} << 8 | data[0]);
}

bool StartsWith(const std::vector<uint8_t>& payload, std::string_view prefix)
{
    return payload.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), payload.begin());
}

}  // namespace

TLosslessTransform TransformOfEntry(const TModifierEntry& entry)
{
    // Only rotation entries map; other types and Value1 values give None, for which
    // TransformCoefficients returns the image unchanged and the stream is merely written again.
    if (entry.ModifyType != mtRotate)
        return TLosslessTransform::None;
    switch (entry.Value1) {
    case 1: return TLosslessTransform::Rotate90;
    case 2: return TLosslessTransform::Rotate270;
    case 3: return TLosslessTransform::Rotate180;
    default: return TLosslessTransform::None;
    }
}

TCoefficientImage TransformCoefficients(const TCoefficientImage& image, TLosslessTransform transform)
{
    if (transform == TLosslessTransform::None)
        return image;
    const bool quarter = transform != TLosslessTransform::Rotate180;
    const bool single = image.Components.size() == 1;
    int maxHorizontal = 1, maxVertical = 1;
    for (const auto& component : image.Components) {
        maxHorizontal = std::max<int>(maxHorizontal, component.Sampling.Horizontal);
        maxVertical = std::max<int>(maxVertical, component.Sampling.Vertical);
    }
    // With the factors set to 1, the full-block counts below cover every whole 8-pixel block of
    // that component.
    if (single)
        maxHorizontal = maxVertical = 1;  // a lone component's MCU is one block

    TCoefficientImage result;
    // A quarter turn swaps width and height; a half turn keeps them.
    result.Width = quarter ? image.Height : image.Width;
    result.Height = quarter ? image.Width : image.Height;
    result.ColourSpace = image.ColourSpace;
    for (size_t slot = 0; slot < image.Tables.size(); ++slot)
        if (image.Tables[slot])
            result.Tables[slot] = quarter ? Transposed(*image.Tables[slot]) : *image.Tables[slot];

    for (const auto& source : image.Components) {
        const int h = single ? 1 : source.Sampling.Horizontal;
        const int v = single ? 1 : source.Sampling.Vertical;
        TCoefficientComponent component;
        // Sampling factors swap with the axes: a 2 × 1 component becomes 1 × 2.
        component.Sampling = quarter ? TComponentSampling{static_cast<uint8_t>(v), static_cast<uint8_t>(h)}
                                     : TComponentSampling{static_cast<uint8_t>(h), static_cast<uint8_t>(v)};
        component.TableSlot = source.TableSlot;
        component.WidthInBlocks = quarter ? source.HeightInBlocks : source.WidthInBlocks;
        component.HeightInBlocks = quarter ? source.WidthInBlocks : source.HeightInBlocks;
        // The block count stays the same; only the row and column counts trade places.
        component.Blocks.resize(source.Blocks.size());
        // Blocks of whole iMCUs of the source, across and down; the rest form the partial edge.
        const int32_t fullColumns = image.Width / (8 * maxHorizontal) * h;
        const int32_t fullRows = image.Height / (8 * maxVertical) * v;
        for (int32_t row = 0; row < component.HeightInBlocks; ++row)
            for (int32_t column = 0; column < component.WidthInBlocks; ++column) {
                int16_t* destination = component.Block(row, column);
                switch (transform) {
                case TLosslessTransform::Rotate90:
                    // A destination column maps to a source row counted up from the last full row,
                    // as the source's bottom becomes the left side; with 10 full rows, column 0
                    // reads row 9. Partial-edge rows are only transposed.
                    if (column < fullRows)
                        TransposeBlock(source.Block(fullRows - 1 - column, row), destination, true, false);
                    else
                        TransposeBlock(source.Block(column, row), destination, false, false);
                    break;
                case TLosslessTransform::Rotate270:
                    // A destination row maps to a source column counted from the last full one, as
                    // the source's right side becomes the top.
                    if (row < fullColumns)
                        TransposeBlock(source.Block(column, fullColumns - 1 - row), destination, false, true);
                    else
                        TransposeBlock(source.Block(column, row), destination, false, false);
                    break;
                case TLosslessTransform::Rotate180: {
                    // Each axis is mirrored only inside the full region; partial-edge blocks keep
                    // their place and the signs on that axis.
                    const bool mirrorRow = row < fullRows;
                    const bool mirrorColumn = column < fullColumns;
                    MirrorBlock(source.Block(mirrorRow ? fullRows - 1 - row : row,
                                             mirrorColumn ? fullColumns - 1 - column : column),
                                destination, mirrorRow, mirrorColumn);
                    break;
                }
                case TLosslessTransform::None: break;
                }
            }
        result.Components.push_back(std::move(component));
    }
    return result;
}

// Rewrites the pixel width and height entries of the Exif sub-directory in place, each as a
// one-count LONG, so the payload keeps its size. Any layout that does not match the checks below
// leaves the payload as it was.
void AdjustEXIFPixelSize(std::vector<uint8_t>& payload, uint32_t width, uint32_t height)
{
    constexpr size_t kHeader = 6;
    // The 6-byte identifier, then at least 12 bytes for the TIFF header and a first directory
    // offset.
    if (payload.size() < kHeader + 12)
        return;
    uint8_t* data = payload.data() + kHeader;
    const size_t length = payload.size() - kHeader;
    bool bigEndian;
    if (data[0] == 'I' && data[1] == 'I')
        bigEndian = false;
    else if (data[0] == 'M' && data[1] == 'M')
        bigEndian = true;
    else
        return;
    // The byte-order mark must be followed by 42 in that order.
    if (Read16(data + 2, bigEndian) != 0x2A)
        return;
    // Offsets beyond 16 bits cannot lie inside one segment.
    if (Read16(data + (bigEndian ? 4 : 6), bigEndian) != 0)
        return;
    // The low half of the directory offset; each offset is checked against the length before it is
    // read from.
    size_t offset = Read16(data + (bigEndian ? 6 : 4), bigEndian);
    if (offset + 2 > length)
        return;
    uint32_t entries = Read16(data + offset, bigEndian);
    offset += 2;
    // The Exif sub-directory's pointer in the first directory.
    for (;; offset += 12) {
        // Running out of entries or of bytes before the pointer entry leaves the payload
        // unchanged.
        if (entries == 0 || offset + 12 > length)
            return;
        if (Read16(data + offset, bigEndian) == 0x8769)
            break;
        --entries;
    }
    // The pointer's value field sits 8 bytes into its 12-byte entry.
    const uint8_t* pointer = data + offset + 8;
    if (Read16(pointer + (bigEndian ? 0 : 2), bigEndian) != 0)
        return;
    offset = Read16(pointer + (bigEndian ? 2 : 0), bigEndian);
    if (offset + 2 > length)
        return;
    entries = Read16(data + offset, bigEndian);
    // Fewer than two entries leave the payload unchanged.
    if (entries < 2)
        return;
    offset += 2;
    // Little-endian files take each field's bytes in reverse order.
    static constexpr int kLittle[10] = {1, 0, 5, 4, 3, 2, 9, 8, 7, 6};
    for (; entries > 0 && offset + 12 <= length; --entries, offset += 12) {
        const uint32_t tag = Read16(data + offset, bigEndian);
        if (tag != 0xA002 && tag != 0xA003)
            continue;
        const uint32_t value = tag == 0xA002 ? width : height;
        // Rewritten as one LONG, the type that holds any size.
        uint8_t* entry = data + offset;
        // Type 4 and a count of 1, written big-endian before the reordering: the entry's tag bytes
        // stay, and the ten bytes after them are replaced.
        const uint8_t fields[10] = {0,
                                    4,
                                    0,
                                    0,
                                    0,
                                    1,
                                    static_cast<uint8_t>(value >> 24),
                                    static_cast<uint8_t>(value >> 16),
                                    static_cast<uint8_t>(value >> 8),
                                    static_cast<uint8_t>(value)};
        for (int k = 0; k < 10; ++k)
            entry[2 + (bigEndian ? k : kLittle[k])] = fields[k];
    }
}

std::vector<uint8_t> TransformJPEGStream(std::span<const uint8_t> bytes, TLosslessTransform transform,
                                         bool optimizeCoding, TWarningList* warnings)
{
    // Header and coefficients are read separately: the header supplies density and marker
    // segments, the coefficients the blocks; failures go to the caller.
    const TJPEGHeader header = ReadJPEGHeader(bytes, warnings);
    const TCoefficientImage source = ReadCoefficients(bytes, warnings);
    const TCoefficientImage turned = TransformCoefficients(source, transform);

    TStreamOptions options;
    options.OptimizeCoding = optimizeCoding;
    options.DensityUnit = header.DensityUnit;
    options.XDensity = header.XDensity;
    options.YDensity = header.YDensity;
    // Exif counts only when it is the very first segment, an APP1 whose payload starts with the
    // Exif identifier.
    const bool exifFirst = !header.Markers.empty() && header.Markers.front().Code == MarkerAPP0 + 1 &&
                           StartsWith(header.Markers.front().Payload, std::string_view("Exif\0\0", 6));
    const bool jfifSpace = turned.ColourSpace == TColourSpace::Greyscale || turned.ColourSpace == TColourSpace::YCbCr;
    // A JFIF header is asked for only in greyscale or YCbCr and when Exif does not come first; a
    // copied JFIF segment is then skipped so the stream does not carry two.
    options.WriteJFIF = jfifSpace && !exifFirst;
    // In these colour spaces a source Adobe segment is left out.
    const bool writesAdobe = turned.ColourSpace == TColourSpace::RGB || turned.ColourSpace == TColourSpace::CMYK ||
                             turned.ColourSpace == TColourSpace::YCCK;
    for (const TMarkerSegment& marker : header.Markers) {
        if (options.WriteJFIF && marker.Code == MarkerAPP0 && StartsWith(marker.Payload, std::string_view("JFIF\0", 5)))
            continue;
        if (writesAdobe && marker.Code == MarkerAPP0 + 14 && StartsWith(marker.Payload, "Adobe"))
            continue;
        options.Markers.push_back(marker);
    }
    // The first kept marker is the Exif segment, since neither skip rule applies to an APP1, and
    // it needs patching only when the dimensions changed.
    if (exifFirst && (turned.Width != source.Width || turned.Height != source.Height))
        AdjustEXIFPixelSize(options.Markers.front().Payload, static_cast<uint32_t>(turned.Width),
                            static_cast<uint32_t>(turned.Height));

    TVectorSink sink;
    WriteCoefficients(turned, options, sink, warnings);
    return std::move(sink.Bytes());
}

TJPEGImage& LosslessSourceOf(TJPEGImage& document)
{
    // The document itself stands in when no source document is linked.
    return document.SourceDocument() != nullptr ? *document.SourceDocument() : document;
}

bool TransformLossless(TJPEGImage& document, const TModifierEntry& entry, bool intoSource)
{
    // With intoSource the linked source document's stream is turned, not this document's own.
    TJPEGImage& target = intoSource ? LosslessSourceOf(document) : document;
    if (!target.HasData())
        return false;
    try {
        auto data = std::make_shared<TJPEGData>();
        // The optimized-coding choice comes from the document that asked, even when the source is
        // turned.
        data->Bytes =
            TransformJPEGStream(target.Data()->Bytes, TransformOfEntry(entry), document.Settings().OptimizeCoding());
        // The holder's size and greyscale flag are filled from the new stream's header before
        // ReplaceData, which expects them from the caller.
        const TJPEGHeader header = ReadJPEGHeader(data->Bytes);
        data->Width = header.Width;
        data->Height = header.Height;
        data->Grayscale = header.Greyscale;
        target.ReplaceData(std::move(data));
        return true;
    } catch (const EJPEG&) {
        return false;  // the old stream stays
    }
}

}  // namespace lumbrisk
