#include "imaging/formats/tiff_reader.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace lumbrisk {

namespace {

constexpr std::string_view kExtensions[] = {"tif", "tiff", "fax"};

// The file in memory plus the first error libtiff reported while reading it.
struct TTiffSource {
    std::span<const uint8_t> Bytes;
    uint64_t Position = 0;
    std::string Error;
};

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* source = static_cast<TTiffSource*>(handle);
    if (size <= 0 || source->Position >= source->Bytes.size())
        return 0;
    const uint64_t count = std::min<uint64_t>(static_cast<uint64_t>(size), source->Bytes.size() - source->Position);
    std::memcpy(buffer, source->Bytes.data() + source->Position, static_cast<size_t>(count));
    source->Position += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t)
{
    return -1;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence)
{
    auto* source = static_cast<TTiffSource*>(handle);
    uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = source->Position;
    else if (whence == SEEK_END)
        base = source->Bytes.size();
    source->Position = base + offset;  // past the end is allowed; reads there return nothing
    return source->Position;
}

int CloseProc(thandle_t)
{
    return 0;
}

toff_t SizeProc(thandle_t handle)
{
    return static_cast<TTiffSource*>(handle)->Bytes.size();
}

int MapProc(thandle_t handle, void** base, toff_t* size)
{
    auto* source = static_cast<TTiffSource*>(handle);
    *base = const_cast<uint8_t*>(source->Bytes.data());
    *size = source->Bytes.size();
    return 1;
}

void UnmapProc(thandle_t, void*, toff_t) {}

int ErrorHandler(TIFF*, void* userData, const char* /*module*/, const char* format, va_list arguments)
{
    auto* source = static_cast<TTiffSource*>(userData);
    if (source->Error.empty()) {
        char message[512];
        std::vsnprintf(message, sizeof message, format, arguments);
        source->Error = message;
    }
    return 1;  // handled: nothing reaches stderr
}

int WarningHandler(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

struct TTiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
struct TOptionsFreer {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

[[noreturn]] void Fail(const TTiffSource& source, const char* fallback)
{
    throw EPictureRead(source.Error.empty() ? std::string(fallback) : "TIFF: " + source.Error);
}

template <typename ValueType>
ValueType Field(TIFF* tiff, ttag_t tag, ValueType fallback)
{
    ValueType value = fallback;
    if (!TIFFGetFieldDefaulted(tiff, tag, &value))
        return fallback;
    return value;
}

// 8-bit contiguous RGB or grey in strips, upright: libtiff decodes each strip and we swap
// the channels into the bitmap, with no RGBA raster in between.
bool ReadFastStrips(TIFF* tiff, TTiffSource& source, uint32_t width, uint32_t height, uint16_t samples, TBitmap& bitmap)
{
    const uint32_t rowsPerStrip = std::min(Field<uint32_t>(tiff, TIFFTAG_ROWSPERSTRIP, height), height);
    if (rowsPerStrip == 0)
        return false;
    const tmsize_t stripSize = TIFFStripSize(tiff);
    const uint64_t rowBytes = uint64_t{width} * samples;
    if (stripSize <= 0 || static_cast<uint64_t>(stripSize) < rowBytes * rowsPerStrip)
        return false;
    std::vector<uint8_t> strip(static_cast<size_t>(stripSize));
    for (uint32_t row = 0; row < height; row += rowsPerStrip) {
        const uint32_t rows = std::min(rowsPerStrip, height - row);
        const tmsize_t got = TIFFReadEncodedStrip(tiff, TIFFComputeStrip(tiff, row, 0), strip.data(),
                                                  static_cast<tmsize_t>(rowBytes * rows));
        if (got < 0 || static_cast<uint64_t>(got) < rowBytes * rows)
            Fail(source, "The TIFF file's pixel data is damaged or truncated");
        for (uint32_t inStrip = 0; inStrip < rows; ++inStrip) {
            const uint8_t* from = strip.data() + rowBytes * inStrip;
            uint8_t* to = bitmap.ScanLine(static_cast<int32_t>(row + inStrip));
            if (samples == 3) {
                for (uint32_t x = 0; x < width; ++x, from += 3, to += 3) {
                    to[0] = from[2];
                    to[1] = from[1];
                    to[2] = from[0];
                }
            } else {
                for (uint32_t x = 0; x < width; ++x, to += 3)
                    to[0] = to[1] = to[2] = from[x];
            }
        }
    }
    return true;
}

void ReadThroughRgba(TIFF* tiff, TTiffSource& source, uint32_t width, uint32_t height, TBitmap& bitmap)
{
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tiff, message))
        throw EPictureRead(std::string("TIFF: ") + message);
    std::vector<uint32_t> raster(static_cast<size_t>(width) * height);
    if (!TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 1))
        Fail(source, "The TIFF file's pixel data is damaged or truncated");
    // The raster holds premultiplied colours, so white shows through as 255 − alpha.
    for (uint32_t y = 0; y < height; ++y) {
        const uint32_t* from = raster.data() + static_cast<size_t>(y) * width;
        uint8_t* to = bitmap.ScanLine(static_cast<int32_t>(y));
        for (uint32_t x = 0; x < width; ++x, to += 3) {
            const uint32_t pixel = from[x];
            const uint32_t background = 255 - TIFFGetA(pixel);
            to[0] = static_cast<uint8_t>(std::min<uint32_t>(TIFFGetB(pixel) + background, 255));
            to[1] = static_cast<uint8_t>(std::min<uint32_t>(TIFFGetG(pixel) + background, 255));
            to[2] = static_cast<uint8_t>(std::min<uint32_t>(TIFFGetR(pixel) + background, 255));
        }
    }
}

// The most sample bytes one stored byte can stand for, by compression, generously rounded up:
// PackBits repeats a byte 128 times for 2; deflate reaches 1032:1; an LZW code stands for at
// most 4096 bytes; a fax row identical to the one above costs one bit; a JPEG block of 64
// samples costs a few bits. Compressions not named here get the largest bound.
uint64_t MostBytesPerStoredByte(uint16_t compression)
{
    switch (compression) {
    case COMPRESSION_NONE: return 1;
    case COMPRESSION_PACKBITS: return 64;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return 1032;
    case COMPRESSION_LZW: return 4096;
    case COMPRESSION_JPEG:
    case COMPRESSION_OJPEG: return 1024;
    default: return 65536;
    }
}

// A header of a few bytes may claim the largest picture: before its bitmap is allocated, the
// whole file must be able to hold the picture's samples at the compression's best ratio.
void CheckDataCanHoldPicture(uint64_t fileSize, uint16_t compression, uint32_t width, uint32_t height,
                             int32_t bitsPerPixel)
{
    const uint64_t sampleBytes = (uint64_t{width} * static_cast<uint64_t>(bitsPerPixel) + 7) / 8 * height;
    if (sampleBytes / MostBytesPerStoredByte(compression) > fileSize)
        throw EPictureRead("The TIFF file is too short for a picture of " + std::to_string(width) + " x " +
                           std::to_string(height) + " pixels");
}

// The first page opened; `source` must outlive the returned handle.
std::unique_ptr<TIFF, TTiffCloser> OpenTiff(std::span<const uint8_t> bytes, TTiffSource& source)
{
    source.Bytes = bytes;
    std::unique_ptr<TIFFOpenOptions, TOptionsFreer> options(TIFFOpenOptionsAlloc());
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), ErrorHandler, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), WarningHandler, &source);
    // Damaged strip sizes cannot make libtiff allocate more than the largest picture needs.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxPicturePixels * 4 + (1 << 20));
    std::unique_ptr<TIFF, TTiffCloser> tiff(TIFFClientOpenExt("memory", "r", &source, ReadProc, WriteProc, SeekProc,
                                                              CloseProc, SizeProc, MapProc, UnmapProc, options.get()));
    if (!tiff)
        Fail(source, "Not a readable TIFF file");
    return tiff;
}

TPictureSize PictureSizeOf(TIFF* tiff, const TTiffSource& source)
{
    uint32_t width = 0, height = 0;
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height))
        Fail(source, "The TIFF file has no picture size");
    return {width, height};
}

}  // namespace

TPictureSize TiffPictureSize(std::span<const uint8_t> bytes)
{
    TTiffSource source;
    const auto tiff = OpenTiff(bytes, source);
    return PictureSizeOf(tiff.get(), source);
}

TDecodedPicture DecodeTiff(std::span<const uint8_t> bytes)
{
    TTiffSource source;
    const auto tiff = OpenTiff(bytes, source);
    const TPictureSize size = PictureSizeOf(tiff.get(), source);
    CheckPictureSize(size.Width, size.Height);
    const auto width = static_cast<uint32_t>(size.Width);
    const auto height = static_cast<uint32_t>(size.Height);
    const uint16_t bitsPerSample = Field<uint16_t>(tiff.get(), TIFFTAG_BITSPERSAMPLE, 1);
    const uint16_t samples = Field<uint16_t>(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, 1);
    const uint16_t photometric = Field<uint16_t>(tiff.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    const uint16_t planar = Field<uint16_t>(tiff.get(), TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    const uint16_t orientation = Field<uint16_t>(tiff.get(), TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);

    // Both are 16-bit fields of the file: their product is formed in 64 bits and only sane
    // layouts go on (libtiff itself accepts any value here).
    if (bitsPerSample == 0 || bitsPerSample > 64 || samples == 0)
        throw EPictureRead("The TIFF file has an unreadable sample layout (" + std::to_string(samples) + " x " +
                           std::to_string(bitsPerSample) + " bits)");
    TDecodedPicture picture;
    picture.BitsPerPixel = static_cast<int32_t>(int64_t{bitsPerSample} * samples);
    CheckDataCanHoldPicture(bytes.size(), Field<uint16_t>(tiff.get(), TIFFTAG_COMPRESSION, COMPRESSION_NONE), width,
                            height, picture.BitsPerPixel);
    picture.Bitmap.SetSize(static_cast<int32_t>(width), static_cast<int32_t>(height), TPixelFormat::pf24bit,
                           TRowOrder::TopDown);
    const bool plainLayout =
        !TIFFIsTiled(tiff.get()) && planar == PLANARCONFIG_CONTIG && bitsPerSample == 8 &&
        orientation == ORIENTATION_TOPLEFT &&
        ((photometric == PHOTOMETRIC_RGB && samples == 3) || (photometric == PHOTOMETRIC_MINISBLACK && samples == 1));
    if (!plainLayout || !ReadFastStrips(tiff.get(), source, width, height, samples, picture.Bitmap))
        ReadThroughRgba(tiff.get(), source, width, height, picture.Bitmap);
    return picture;
}

std::span<const std::string_view> TTiffReader::Extensions() const
{
    return kExtensions;
}

bool TTiffReader::MatchesContent(std::span<const uint8_t> head) const
{
    if (head.size() < 4)
        return false;
    const bool little = head[0] == 'I' && head[1] == 'I' && (head[2] == 42 || head[2] == 43) && head[3] == 0;
    const bool big = head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43);
    return little || big;
}

TPictureSize TTiffReader::ReadSize(std::span<const uint8_t> bytes, const std::string& /*fileName*/) const
{
    return TiffPictureSize(bytes);
}

TDecodedPicture TTiffReader::Read(std::span<const uint8_t> bytes, const std::string& /*fileName*/) const
{
    return DecodeTiff(bytes);
}

}  // namespace lumbrisk
