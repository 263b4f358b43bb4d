// The program's text drawing: a font face chosen by name through fontconfig (the best installed
// match, with the style fontconfig makes up when the family has no bold or italic face of its
// own) and drawn by FreeType one line at a time, aliased, into a 1-bit mask. Text is UTF-8.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "bitmap/bitmap.h"

namespace lumbrisk {

class EFont : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TFontRequest {
    std::string Name;  // face name; empty asks for the system's default face
    int32_t Points = 12;
    // Pixels per inch the points are measured at, across and down.
    int32_t HorizontalResolution = 96;
    int32_t VerticalResolution = 96;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
};

class TFontFace {
public:
    // Throws EFont when no face is installed or the size cannot be drawn.
    explicit TFontFace(const TFontRequest& request);
    ~TFontFace();
    TFontFace(const TFontFace&) = delete;
    TFontFace& operator=(const TFontFace&) = delete;

    // The family and style of the face file in use, as the font names them.
    std::string FamilyName() const;
    std::string StyleName() const;

    // Height of a line in pixels: the face's ascent plus its descent.
    int32_t LineHeight() const { return Ascent_ + Descent_; }
    int32_t Ascent() const { return Ascent_; }
    // Width of the line in pixels: the sum of its characters' advances.
    int32_t TextWidth(std::string_view line) const;
    // Draws the line with the top of its box at (left, top): covered pixels become 0 in the
    // 1-bit mask, the rest is left alone; whatever falls outside the mask is clipped. Underline
    // and strike-out run across the line's width.
    void DrawLine(std::string_view line, int32_t left, int32_t top, const TBitmapView& mask) const;

private:
    struct TState;
    std::unique_ptr<TState> State_;
    int32_t Ascent_ = 0;
    int32_t Descent_ = 0;
};

}  // namespace lumbrisk
