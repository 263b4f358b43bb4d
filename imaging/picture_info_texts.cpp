/*
 * Turns a picture information record into the captions and values of the information panel.
 * BuildPictureInfoTexts makes one line per fact through Line, taking the size text from
 * FileSizeValue and the ratio text from RatioValue, both steered by the same option bits. Each
 * line's enabled flag comes from the record's own flags (HasFileFacts, HasPicture, a known time),
 * and a disabled line always gets an empty value, whatever text was formatted for it.
 */
#include "imaging/picture_info_texts.h"

#include <cstdio>
#include <string_view>
#include <utility>

#include "common/formatting.h"

namespace lumbrisk {

namespace {

// Bytes per second of the two modem lines, as the panel has always reckoned them.
constexpr double kSlowLineBytesPerSecond = 3500.0;
constexpr double kFastLineBytesPerSecond = 7000.0;
// At or below this ratio the file is not smaller than its pixels: no ratio is worth showing.
constexpr float kLowestShownRatio = 1.1f;

// Callers may format a value unconditionally; it is dropped here when the fact is unknown.
TInfoLine Line(std::string caption, std::string value, bool known)
{
    return {std::move(caption), known ? std::move(value) : std::string(), known};
}

std::string FileSizeValue(const TPictureInfo& info, int32_t options)
{
    std::string value =
        (options & kSizeInKBytesOption) != 0 ? FormatKBytes(info.FileSize) : std::to_string(info.FileSize);
    const auto size = static_cast<double>(info.FileSize);
    // The fast bit is tested first, so it wins when both bits are set. For example, 35,000 bytes
    // gives " (5.00)" with the fast bit and " (10.00)" with only the slow bit.
    if ((options & kDownloadTimeFastOption) != 0)
        value += " (" + FormatFixed(size / kFastLineBytesPerSecond, 2) + ")";
    else if ((options & kDownloadTimeSlowOption) != 0)
        value += " (" + FormatFixed(size / kSlowLineBytesPerSecond, 2) + ")";
    return value;
}

std::string RatioValue(const TPictureInfo& info, int32_t options)
{
    if ((options & kRatioAsBppOption) != 0)
        return FormatFixed(info.Bpp, info.Bpp >= 10.0f ? 1 : 2);
    std::string value = "1 : " + FormatFixed(info.Ratio, 1);
    // A picture stored at fewer than 24 bits also shows its ratio against true colour.
    if (info.Ratio != info.Ratio24)
        value += " (" + FormatFixed(info.Ratio24, 1) + ")";
    return value;
}

std::string_view NamePart(std::string_view path)
{
    // Only '/' counts as a separator; a path without one is returned whole, and a path ending in
    // '/' gives an empty name.
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string FormatLocalTime(const TLocalTime& time)
{
    if (!time.Known())
        return {};
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", static_cast<int>(time.Year), time.Month, time.Day,
                  time.Hour, time.Minute, time.Second);
    return text;
}

TPictureInfoTexts BuildPictureInfoTexts(const TPictureInfo& info, int32_t options)
{
    // Either download bit adds ", sec" to the size caption, matching the seconds that
    // FileSizeValue appends.
    const bool downloadTime = (options & (kDownloadTimeSlowOption | kDownloadTimeFastOption)) != 0;
    const std::string unit = (options & kSizeInKBytesOption) != 0 ? "Kbytes" : "bytes";

    TPictureInfoTexts texts;
    const std::string_view name = NamePart(info.FileName);
    // An empty name part, such as the cleared name of a raw exchange file, disables the line.
    texts.FileName = Line("File Name:", std::string(name), !name.empty());
    texts.FileSize = Line("File Size (" + unit + (downloadTime ? ", sec" : "") + "):", FileSizeValue(info, options),
                          info.HasFileFacts);
    texts.Ratio = Line((options & kRatioAsBppOption) != 0 ? "Compression Ratio (bpp):" : "Compression Ratio:",
                       RatioValue(info, options), info.HasPicture && info.Ratio > kLowestShownRatio);
    texts.Width = Line("Width:", std::to_string(info.PixelWidth), info.HasPicture);
    texts.Height = Line("Height:", std::to_string(info.PixelHeight), info.HasPicture);
    texts.PixelFormat = Line("Pixel Format:", std::to_string(info.BitsPerPixel) + " bits", info.HasPicture);
    texts.FormatName = Line("Format:", info.FormatName, info.HasPicture && !info.FormatName.empty());
    texts.Created = Line("Created:", FormatLocalTime(info.Created), info.Created.Known());
    texts.Modified = Line("Modified:", FormatLocalTime(info.Modified), info.Modified.Known());
    return texts;
}

}  // namespace lumbrisk
