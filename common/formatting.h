// Sizes and download times as the program shows them. Numbers are written with "." as the
// decimal separator whatever the user's locale, so texts look the same in every language and
// can be read back. Pure functions.
#pragma once

#include <cstdint>
#include <string>

namespace lumbrisk {

// `value` with `decimals` digits after the point, rounded to nearest with exact ties to even
// on the binary value (as printf's "%1.Nf" in the C locale).
std::string FormatFixed(double value, int decimals);

// The size in kilobytes (bytes / 1024): two decimals below 10,240 bytes ("10.00"), one below
// 1,024,000 bytes ("10.0"), none from there on ("1000").
std::string FormatKBytes(int64_t bytes);

// Seconds needed to download `bytes` at 28.8 Kbit/s (slow line) or 56 Kbit/s: two decimals
// below 1 second, one below 100 seconds, none from there on.
std::string FormatDownloadTime(int64_t bytes, bool slowLine);

}  // namespace lumbrisk
