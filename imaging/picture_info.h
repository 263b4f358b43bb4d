// The picture information record shown by the status bar, the information dialog and the
// open dialog's preview; the reader class table that gives each reader its FormatIndex; and
// the numeric rules that derive the record's sizes and ratios.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "imaging/picture.h"

namespace lumbrisk {

// A wall-clock time in the local time zone, to the second; all zero when unknown.
struct TLocalTime {
    int32_t Year = 0;
    uint8_t Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;

    bool Known() const { return Year != 0; }
    auto operator<=>(const TLocalTime&) const = default;
};

TLocalTime ToLocalTime(int64_t secondsSinceEpoch);

constexpr size_t kMaxFormatNameLength = 41;
constexpr size_t kMaxFileNameLength = 255;

struct TPictureInfo {
    int32_t PixelWidth = 0;
    int32_t PixelHeight = 0;
    int64_t FileSize = 0;   // bytes on disk
    int64_t RawSize = 0;    // uncompressed at BitsPerPixel (RawSizeFor)
    int64_t RawSize24 = 0;  // uncompressed at 24 bits per pixel
    int32_t BitsPerPixel = 0;
    float Ratio = 0;    // RawSize / FileSize, when FileSize > 0
    float Ratio24 = 0;  // RawSize24 / FileSize, when FileSize > 0
    float Bpp = 0;      // FileSize × 8 / pixels, when there are pixels
    TLocalTime Created;
    TLocalTime Modified;
    uint8_t FormatIndex = 0;  // reader class table position, 0 unknown
    std::string FormatName;   // at most kMaxFormatNameLength characters
    std::string FileName;     // at most kMaxFileNameLength characters
    bool Sniffed = false;     // read by content after the read by extension failed
    bool HasPicture = false;
    uint8_t DecodeScale = 0;  // JPEG previews: the decode scale chosen for the box
    bool HasFileFacts = false;

    void SetFormatName(std::string_view name);
    void SetFileName(std::string_view name);
};

// The reader class table: FormatIndex 1..16 → class name ("TBitmap", "TJPEGImage", ...).
std::string_view ReaderClassName(uint8_t formatIndex);
// The first table position holding that class name; 0 when none does.
uint8_t FormatIndexOfClass(std::string_view className);

// Rows of ceil(width × bits / 8) bytes rounded up to a multiple of 4, times the height.
int64_t RawSizeFor(int64_t width, int64_t height, int32_t bitsPerPixel);
// The record's depth for a reader's depth: GIF (7) is capped at 8 bits.
int32_t RecordBitsPerPixel(uint8_t formatIndex, int32_t readerBitsPerPixel);
// `text` cut to at most `maximum` bytes without splitting a UTF-8 character.
std::string TruncateText(std::string_view text, size_t maximum);

// Size, last-write time and (where the file system keeps one) creation time of the file
// named in the record; leaves them unset and HasFileFacts false when the file cannot be opened.
void ReadFileFacts(TPictureInfo& info);

// The picture-derived fields: FormatIndex by the class table, then, when it is known,
// HasPicture, FormatName, size, depth, raw sizes and ratios. File facts are kept.
void FillPictureInfo(const TPicture& picture, TPictureInfo& info);
// The same for a picture held at a reduced scale: the record gives the full pixel size.
void FillPictureInfo(const TPicture& picture, int32_t width, int32_t height, TPictureInfo& info);

}  // namespace lumbrisk
