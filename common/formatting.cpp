/*
 * Writes numbers as fixed-point text through std::to_chars, and for sizes and download times
 * chooses the number of decimals from thresholds on the input.
 */
#include "common/formatting.h"

#include <charconv>

namespace lumbrisk {

std::string FormatFixed(double value, int decimals)
{
    // to_chars never consults the locale, unlike printf and iostreams.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

std::string FormatKBytes(int64_t bytes)
{
    const double kilobytes = static_cast<double>(bytes) / 1024.0;
    // The thresholds test bytes, not the rounded result, so 10,239 bytes (9.999 KB) shows as
    // "10.00" with two decimals.
    if (bytes < 10240)
        return FormatFixed(kilobytes, 2);
    if (bytes < 1024000)
        return FormatFixed(kilobytes, 1);
    return FormatFixed(kilobytes, 0);
}

std::string FormatDownloadTime(int64_t bytes, bool slowLine)
{
    const double bitsPerSecond = slowLine ? 28800.0 : 56000.0;
    // For example, 36,000 bytes on the slow line are 288,000 bits / 28,800 = 10 seconds, shown as
    // "10.0".
    const double seconds = static_cast<double>(bytes) * 8.0 / bitsPerSecond;
    if (seconds < 1.0)
        return FormatFixed(seconds, 2);
    if (seconds < 100.0)
        return FormatFixed(seconds, 1);
    return FormatFixed(seconds, 0);
}

}  // namespace lumbrisk
