/*
 * Fills a TPictureInfo for a loaded picture. The format index comes from the reader's class name
 * via kReaderClassNames, whose position is the index. It also records pixel sizes, raw row-padded
 * sizes, ratios of raw size to file size, and file bits per pixel. ReadFileFacts supplies file
 * size and times, and has to run before FillPictureInfo for the ratios and Bpp to use the file
 * size.
 */
#include "imaging/picture_info.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

namespace lumbrisk {

namespace {

// Index 0 is kept for unknown, so lookups start at 1 and an empty class name never matches.
constexpr std::string_view kReaderClassNames[] = {
    "",                  // 0: unknown
    "TBitmap",           // 1
    "TJPEGImage",        // 2
    "TTIFFGraphic",      // 3
    "TEPSGraphic",       // 4
    "TPCXGraphic",       // 5
    "TPSDGraphic",       // 6
    "TGIFGraphic",       // 7
    "TPNGGraphic",       // 8
    "TPCDGraphic",       // 9
    "TTargaGraphic",     // 10
    "TPSPGraphic",       // 11
    "TCUTGraphic",       // 12
    "TPPMGraphic",       // 13
    "TSGIGraphic",       // 14
    "TRLAGraphic",       // 15
    "TAutodeskGraphic",  // 16
};

constexpr uint8_t kGifFormatIndex = 7;

}  // namespace

TLocalTime ToLocalTime(int64_t secondsSinceEpoch)
{
    const std::time_t time = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm parts{};
    // An unconvertible time gives all-zero fields.
    if (!localtime_r(&time, &parts))
        return {};
    return {parts.tm_year + 1900,
            static_cast<uint8_t>(parts.tm_mon + 1),
            static_cast<uint8_t>(parts.tm_mday),
            static_cast<uint8_t>(parts.tm_hour),
            static_cast<uint8_t>(parts.tm_min),
            static_cast<uint8_t>(std::min(parts.tm_sec, 59))};
}

std::string TruncateText(std::string_view text, size_t maximum)
{
    if (text.size() <= maximum)
        return std::string(text);
    size_t length = maximum;
    // Bytes 10xxxxxx continue a UTF-8 character. Example: maximum 4 with a continuation byte at
    // index 4 cuts at 3. text[length] is in range because size > maximum.
    while (length > 0 && (static_cast<uint8_t>(text[length]) & 0xC0) == 0x80)
        --length;  // back to the start of the character that would be split
    return std::string(text.substr(0, length));
}

void TPictureInfo::SetFormatName(std::string_view name)
{
    FormatName = TruncateText(name, kMaxFormatNameLength);
}

void TPictureInfo::SetFileName(std::string_view name)
{
    FileName = TruncateText(name, kMaxFileNameLength);
}

std::string_view ReaderClassName(uint8_t formatIndex)
{
    return formatIndex < std::size(kReaderClassNames) ? kReaderClassNames[formatIndex] : std::string_view();
}

uint8_t FormatIndexOfClass(std::string_view className)
{
    for (size_t index = 1; index < std::size(kReaderClassNames); ++index)
        if (kReaderClassNames[index] == className)
            return static_cast<uint8_t>(index);
    return 0;
}

int64_t RawSizeFor(int64_t width, int64_t height, int32_t bitsPerPixel)
{
    // Rows are padded to 4 bytes. Example: width 10 at 24 bits is 30 bytes, padded to 32; at 1 bit
    // it is 2 bytes, padded to 4.
    const int64_t rowBytes = (width * bitsPerPixel + 7) / 8;
    return (rowBytes + 3) / 4 * 4 * height;
}

int32_t RecordBitsPerPixel(uint8_t formatIndex, int32_t readerBitsPerPixel)
{
    // Index 7 is the TGIFGraphic entry; its depth is capped at 8.
    return formatIndex == kGifFormatIndex ? std::min(readerBitsPerPixel, 8) : readerBitsPerPixel;
}

void ReadFileFacts(TPictureInfo& info)
{
    // Never waits: a FIFO in place of a picture opens at once and is refused by the read.
    const int file = open(info.FileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0)
        return;
    struct statx facts {};
    // AT_EMPTY_PATH with "" stats the open descriptor itself. The birth time may be missing, so
    // its bit in stx_mask is checked.
    const bool known = statx(file, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &facts) == 0;
    close(file);
    if (!known)
        return;
    info.FileSize = static_cast<int64_t>(facts.stx_size);
    info.Modified = ToLocalTime(facts.stx_mtime.tv_sec);
    if (facts.stx_mask & STATX_BTIME)
        info.Created = ToLocalTime(facts.stx_btime.tv_sec);
    info.HasFileFacts = true;
}

void FillPictureInfo(const TPicture& picture, TPictureInfo& info)
{
    FillPictureInfo(picture, picture.Bitmap.Width(), picture.Bitmap.Height(), info);
}

void FillPictureInfo(const TPicture& picture, int32_t width, int32_t height, TPictureInfo& info)
{
    info.FormatIndex = picture.Reader ? FormatIndexOfClass(picture.Reader->ClassName()) : 0;
    // With no reader or an unlisted class, only FormatIndex changes.
    if (info.FormatIndex == 0)
        return;
    info.HasPicture = true;
    info.SetFormatName(picture.Reader->FormatName());
    info.PixelWidth = width;
    info.PixelHeight = height;
    info.BitsPerPixel = RecordBitsPerPixel(info.FormatIndex, picture.BitsPerPixel);
    info.RawSize = RawSizeFor(info.PixelWidth, info.PixelHeight, info.BitsPerPixel);
    info.RawSize24 = RawSizeFor(info.PixelWidth, info.PixelHeight, 24);
    // With an unknown or zero file size, the ratios keep their earlier values.
    if (info.FileSize > 0) {
        info.Ratio = static_cast<float>(static_cast<double>(info.RawSize) / static_cast<double>(info.FileSize));
        info.Ratio24 = static_cast<float>(static_cast<double>(info.RawSize24) / static_cast<double>(info.FileSize));
    }
    // The 64-bit product keeps width × height from overflowing; an empty picture leaves Bpp
    // unchanged.
    const int64_t pixels = int64_t{info.PixelWidth} * info.PixelHeight;
    if (pixels > 0)
        info.Bpp = static_cast<float>(static_cast<double>(info.FileSize) * 8 / static_cast<double>(pixels));
}

}  // namespace lumbrisk
