/*
 * Recognises the raw exchange file by its extension and reads it: ReadHeader takes the two size
 * fields, RawExchangeSize stops there, and DecodeRawExchange checks the size against the remaining
 * bytes before turning each four-byte pixel into a blue, green, red one.
 */
#include "imaging/raw_exchange_file.h"

#include "common/text_case.h"
#include "imaging/formats/byte_reader.h"

namespace lumbrisk {

bool IsRawExchangeFileName(std::string_view fileName)
{
    return fileName.size() >= kRawExchangeExtension.size() &&
           EqualsIgnoringCase(fileName.substr(fileName.size() - kRawExchangeExtension.size()), kRawExchangeExtension);
}

namespace {

TPictureSize ReadHeader(TByteReader& source)
{
    if (source.Remaining() < 8)
        throw EPictureRead("The raw exchange file is shorter than its header");
    const int32_t width = source.I32LE();
    const int32_t height = source.I32LE();
    return {width, height};
}

}  // namespace

TPictureSize RawExchangeSize(std::span<const uint8_t> bytes)
{
    TByteReader source(bytes, "raw exchange");
    return ReadHeader(source);
}

TBitmap DecodeRawExchange(std::span<const uint8_t> bytes)
{
    TByteReader source(bytes, "raw exchange");
    const TPictureSize size = ReadHeader(source);
    const auto width = static_cast<int32_t>(size.Width);
    const auto height = static_cast<int32_t>(size.Height);
    CheckPictureSize(width, height);
    // Worked in 64 bits so that width × 4 × height cannot wrap before the length check; 1000 × 500
    // needs 2,000,000 bytes after the header.
    const uint64_t rowBytes = uint64_t{static_cast<uint32_t>(width)} * 4;
    if (rowBytes * static_cast<uint32_t>(height) > source.Remaining())
        throw EPictureRead("The raw exchange file is shorter than its header says");

    TBitmap bitmap(width, height, TPixelFormat::pf24bit, TRowOrder::TopDown);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* from = source.Take(rowBytes).data();
        uint8_t* to = bitmap.ScanLine(y);
        for (int32_t x = 0; x < width; ++x, from += 4, to += 3) {
            // The file stores red first and the bitmap blue first, so bytes 0 and 2 swap places;
            // byte 3 is skipped.
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
    return bitmap;
}

}  // namespace lumbrisk
