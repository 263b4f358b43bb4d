// The facts of a picture information record as the picture dialogs' information panel shows
// them: one caption and one value per line, each line enabled only when its fact is known.
// Which units are used is chosen by a bit set the panel keeps (kept in the settings as the
// dialogs' options; bits 2 to 5 are laid out as the status bar's own). Pure functions.
#pragma once

#include <cstdint>
#include <string>

#include "imaging/picture_info.h"

namespace lumbrisk {

// Bits of the picture dialogs' options; bits 2 to 5 are also the image windows' size units.
inline constexpr int32_t kHidePreviewOption = 1 << 0;
inline constexpr int32_t kSmoothAppearingOffOption = 1 << 1;
inline constexpr int32_t kSizeInKBytesOption = 1 << 2;
inline constexpr int32_t kDownloadTimeSlowOption = 1 << 3;  // 28.8 Kbit/s
inline constexpr int32_t kDownloadTimeFastOption = 1 << 4;  // 56 Kbit/s
inline constexpr int32_t kRatioAsBppOption = 1 << 5;

struct TInfoLine {
    std::string Caption;
    std::string Value;  // empty while the line is disabled
    bool Enabled = false;
};

struct TPictureInfoTexts {
    TInfoLine FileName;  // the name without its folder
    TInfoLine FileSize;
    TInfoLine Ratio;  // compression ratio or bits per pixel
    TInfoLine Width;
    TInfoLine Height;
    TInfoLine PixelFormat;
    TInfoLine FormatName;
    TInfoLine Created;
    TInfoLine Modified;
};

// The lines for `info` under the option bits `options`. Sizes are shown in kilobytes by
// FormatKBytes or as the plain byte count; a download time adds " (s.ss)" seconds at 3,500
// bytes per second (28.8 Kbit/s) or 7,000 (56 Kbit/s, which wins when both bits are set). The
// ratio line stays empty and disabled at a ratio of 1.1 or less (nothing was compressed).
TPictureInfoTexts BuildPictureInfoTexts(const TPictureInfo& info, int32_t options);

// "YYYY-MM-DD hh:mm:ss"; empty for an unknown time.
std::string FormatLocalTime(const TLocalTime& time);

}  // namespace lumbrisk
