// The parameters of one watermark overlay as a profile stores them and a document's overlay
// holds them. It lives with the overlay, so the profile above can embed it.
#pragma once

#include <cstdint>
#include <string>

namespace lumbrisk {

struct TOverlayRecord {
    uint8_t OverlayType = 0;  // 0 text, 1 picture
    uint8_t OverlayHPos = 0;  // 0..100
    uint8_t OverlayVPos = 0;  // 0..100
    int32_t OverlayOpacity = 0;
    std::string OverlayText;  // may hold CR LF line breaks
    std::string OverlayFontName;
    int32_t OverlayFontSize = 0;
    uint32_t OverlayFontColor = 0;  // 0x00BBGGRR
    uint8_t OverlayFontStyle = 0;
    uint8_t OverlayFontCharset = 0;
    uint8_t OverlayTextAlignment = 0;
    std::string OverlayImageFileName;
    bool OverlayUseTranspColor = false;
    uint32_t OverlayTranspColor = 0;
    int32_t OverlayToleranceLevel = 0;
    std::string PictureDescription;  // display text, kept in memory only
    friend bool operator==(const TOverlayRecord&, const TOverlayRecord&) = default;
};

}  // namespace lumbrisk
