#include "imaging/font_face.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>
#include <unordered_map>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include "common/rounding.h"
#include "imaging/mask_bits.h"

#if defined(__SANITIZE_ADDRESS__)
#define LUMBRISK_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMBRISK_LEAK_CHECKED 1
#endif
#endif

#ifdef LUMBRISK_LEAK_CHECKED
// fontconfig 2.14 loses one pattern while it parses its configuration files, once per
// process; that block is the library's, so the leak checker is told to leave it out.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
#endif

namespace lumbrisk {

namespace {

// Beyond this many pixels to the em a single glyph bitmap alone runs into hundreds of megabytes.
constexpr int64_t kLargestEmPixels = 8192;
constexpr char32_t kReplacementCharacter = 0xFFFD;

// The next character of UTF-8 text; a byte that starts no valid sequence stands for U+FFFD.
char32_t NextCharacter(std::string_view text, size_t& position)
{
    const auto lead = static_cast<uint8_t>(text[position++]);
    if (lead < 0x80)
        return lead;
    int more = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : -1;
    if (more < 0 || position + static_cast<size_t>(more) > text.size())
        return kReplacementCharacter;
    char32_t character = lead & (0x3F >> more);
    for (int i = 0; i < more; ++i) {
        const auto next = static_cast<uint8_t>(text[position + static_cast<size_t>(i)]);
        if ((next & 0xC0) != 0x80)
            return kReplacementCharacter;
        character = (character << 6) | (next & 0x3F);
    }
    position += static_cast<size_t>(more);
    return character;
}

// 26.6 fixed point up to whole pixels.
int32_t CeilPixels(FT_Pos value)
{
    return static_cast<int32_t>((value + 63) >> 6);
}

int32_t RoundPixels(FT_Pos value)
{
    return static_cast<int32_t>(RoundHalfEven(static_cast<long double>(value) / 64));
}

void ClearBit(const TBitmapView& mask, int32_t x, int32_t y)
{
    if (x >= 0 && x < mask.Width && y >= 0 && y < mask.Height)
        ClearMaskBit(mask.Row(y), x);
}

struct TFontMatch {
    std::string File;
    int Index = 0;
    bool Embolden = false;  // fontconfig found no bold face and asks for a synthetic one
    bool Transformed = false;
    FT_Matrix Matrix{};  // a synthetic oblique
};

// The best installed face for the request, as fontconfig ranks them.
TFontMatch MatchFont(const TFontRequest& request)
{
    static const bool initialised = FcInit() == FcTrue;
    if (!initialised)
        throw EFont("The font configuration cannot be read");
    FcPattern* pattern = FcPatternCreate();
    if (!request.Name.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(request.Name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, request.Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, request.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    TFontMatch found;
    FcChar8* file = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        found.File = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(match, FC_INDEX, 0, &found.Index);
        FcBool embolden = FcFalse;
        if (FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) == FcResultMatch)
            found.Embolden = embolden == FcTrue;
        FcMatrix* matrix = nullptr;
        if (FcPatternGetMatrix(match, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix != nullptr) {
            found.Transformed = true;
            found.Matrix = {static_cast<FT_Fixed>(matrix->xx * 65536), static_cast<FT_Fixed>(matrix->xy * 65536),
                            static_cast<FT_Fixed>(matrix->yx * 65536), static_cast<FT_Fixed>(matrix->yy * 65536)};
        }
    }
    if (match != nullptr)
        FcPatternDestroy(match);
    if (found.File.empty())
        throw EFont("No font is installed for \"" + request.Name + "\"");
    return found;
}

}  // namespace

struct TFontFace::TState {
    FT_Library Library = nullptr;
    FT_Face Face = nullptr;
    bool Embolden = false;
    bool Underline = false;
    bool StrikeOut = false;
    // Rows of the two lines, from the baseline downwards (strike-out: negative, above it).
    int32_t UnderlineTop = 0;
    int32_t UnderlineRows = 1;
    int32_t StrikeOutTop = 0;
    int32_t StrikeOutRows = 1;

    ~TState()
    {
        if (Face != nullptr)
            FT_Done_Face(Face);
        if (Library != nullptr)
            FT_Done_FreeType(Library);
    }

    // Where a character's glyph can draw, in whole pixels from the pen on the baseline (y down,
    // one pixel to spare on every side), and its hinted advance.
    struct TGlyphExtent {
        int32_t Advance = 0;
        int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    };
    // Per character, none for one whose glyph cannot be loaded. A line repeats few characters
    // many times, so each glyph is loaded once for its extent however long the line.
    mutable std::unordered_map<char32_t, std::optional<TGlyphExtent>> Extents;

    const std::optional<TGlyphExtent>& Extent(char32_t character) const
    {
        const auto found = Extents.find(character);
        if (found != Extents.end())
            return found->second;
        std::optional<TGlyphExtent> extent;
        if (const FT_GlyphSlot glyph = Load(character, false);
            glyph != nullptr && glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
            // A bitmap face's glyph tells no outline; it is always drawn.
            constexpr int32_t kAnywhere = INT32_MAX / 4;
            extent = TGlyphExtent{RoundPixels(glyph->advance.x), -kAnywhere, -kAnywhere, kAnywhere, kAnywhere};
        } else if (glyph != nullptr) {
            FT_BBox box{};
            FT_Outline_Get_CBox(&glyph->outline, &box);
            extent = TGlyphExtent{RoundPixels(glyph->advance.x), static_cast<int32_t>(box.xMin >> 6) - 1,
                                  -CeilPixels(box.yMax) - 1, CeilPixels(box.xMax) + 1,
                                  -static_cast<int32_t>(box.yMin >> 6) + 1};
        }
        return Extents.emplace(character, extent).first->second;
    }

    // Loads the glyph of the character with its hinted advance; renders it when asked.
    FT_GlyphSlot Load(char32_t character, bool render) const
    {
        const FT_UInt index = FT_Get_Char_Index(Face, character);
        if (FT_Load_Glyph(Face, index, FT_LOAD_TARGET_MONO) != 0)
            return nullptr;
        if (Embolden)
            FT_GlyphSlot_Embolden(Face->glyph);
        if (render && FT_Render_Glyph(Face->glyph, FT_RENDER_MODE_MONO) != 0)
            return nullptr;
        return Face->glyph;
    }
};

TFontFace::TFontFace(const TFontRequest& request) : State_(std::make_unique<TState>())
{
    const TFontMatch match = MatchFont(request);
    const int32_t points = std::max(request.Points, 1);
    const int32_t across = request.HorizontalResolution > 0 ? request.HorizontalResolution : 96;
    const int32_t down = request.VerticalResolution > 0 ? request.VerticalResolution : 96;
    if (static_cast<int64_t>(points) * std::max(across, down) / 72 > kLargestEmPixels)
        throw EFont("The font size of " + std::to_string(points) + " points is too large to draw");
    if (FT_Init_FreeType(&State_->Library) != 0)
        throw EFont("The font engine cannot start");
    if (FT_New_Face(State_->Library, match.File.c_str(), match.Index, &State_->Face) != 0)
        throw EFont("The font file " + match.File + " cannot be read");
    FT_Face face = State_->Face;
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(points) * 64, static_cast<FT_UInt>(across),
                         static_cast<FT_UInt>(down)) != 0)
        throw EFont("The font " + match.File + " cannot be drawn at " + std::to_string(points) + " points");
    if (match.Transformed) {
        FT_Matrix matrix = match.Matrix;
        FT_Set_Transform(face, &matrix, nullptr);
    }
    State_->Embolden = match.Embolden;
    State_->Underline = request.Underline;
    State_->StrikeOut = request.StrikeOut;

    // The line box follows the face's own line spacing for its whole character set (the OS/2
    // table's ascent and descent), so every line of a text is equally high whatever it holds.
    const FT_Fixed scale = face->size->metrics.y_scale;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        Ascent_ = CeilPixels(FT_MulFix(os2->usWinAscent, scale));
        Descent_ = CeilPixels(FT_MulFix(os2->usWinDescent, scale));
    } else {
        Ascent_ = CeilPixels(face->size->metrics.ascender);
        Descent_ = CeilPixels(-face->size->metrics.descender);
    }

    const FT_Pos underlineThickness = FT_MulFix(face->underline_thickness, scale);
    State_->UnderlineRows = std::max(1, RoundPixels(underlineThickness));
    State_->UnderlineTop = RoundPixels(-FT_MulFix(face->underline_position, scale) - underlineThickness / 2);
    // Kept inside the line box, so the line below never covers it.
    State_->UnderlineTop = std::clamp(State_->UnderlineTop, 1, std::max(1, Descent_ - State_->UnderlineRows));
    if (os2 != nullptr && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
        const FT_Pos size = FT_MulFix(os2->yStrikeoutSize, scale);
        State_->StrikeOutRows = std::max(1, RoundPixels(size));
        State_->StrikeOutTop = -RoundPixels(FT_MulFix(os2->yStrikeoutPosition, scale) + size / 2);
    } else {
        State_->StrikeOutRows = State_->UnderlineRows;
        State_->StrikeOutTop = -Ascent_ / 3;
    }
}

TFontFace::~TFontFace() = default;

std::string TFontFace::FamilyName() const
{
    return State_->Face->family_name != nullptr ? State_->Face->family_name : "";
}

std::string TFontFace::StyleName() const
{
    return State_->Face->style_name != nullptr ? State_->Face->style_name : "";
}

int32_t TFontFace::TextWidth(std::string_view line) const
{
    int64_t width = 0;
    for (size_t position = 0; position < line.size();) {
        if (const auto& extent = State_->Extent(NextCharacter(line, position)))
            width += extent->Advance;
    }
    return static_cast<int32_t>(std::clamp<int64_t>(width, INT32_MIN / 2, INT32_MAX / 2));
}

void TFontFace::DrawLine(std::string_view line, int32_t left, int32_t top, const TBitmapView& mask) const
{
    const int32_t baseline = top + Ascent_;
    int64_t pen = left;  // a long line in a large size runs far past 32 bits of pixels
    for (size_t position = 0; position < line.size();) {
        const char32_t character = NextCharacter(line, position);
        const auto& extent = State_->Extent(character);
        if (!extent)
            continue;
        // A glyph wholly outside the mask is not rendered: a long line in a large size would
        // otherwise cost seconds for pixels that are clipped anyway.
        if (pen + extent->Right < 0 || pen + extent->Left >= mask.Width || baseline + extent->Bottom < 0 ||
            baseline + extent->Top >= mask.Height) {
            pen += extent->Advance;
            continue;
        }
        const FT_GlyphSlot glyph = State_->Load(character, true);
        if (glyph == nullptr)
            continue;
        const FT_Bitmap& bitmap = glyph->bitmap;
        const auto x0 = static_cast<int32_t>(pen + glyph->bitmap_left);
        const int32_t y0 = baseline - glyph->bitmap_top;
        const int32_t pitch = std::abs(bitmap.pitch);
        for (uint32_t row = 0; row < bitmap.rows; ++row) {
            const uint8_t* bits = bitmap.buffer + static_cast<ptrdiff_t>(row) * pitch;
            for (uint32_t column = 0; column < bitmap.width; ++column)
                if (MaskBit(bits, column))
                    ClearBit(mask, x0 + static_cast<int32_t>(column), y0 + static_cast<int32_t>(row));
        }
        pen += RoundPixels(glyph->advance.x);
    }
    const auto bar = [&](int32_t firstRow, int32_t rows) {
        for (int32_t y = std::max(firstRow, 0); y < std::min(firstRow + rows, mask.Height); ++y)
            for (int32_t x = std::max(left, 0); x < std::min<int64_t>(pen, mask.Width); ++x)
                ClearBit(mask, x, y);
    };
    if (State_->Underline)
        bar(baseline + State_->UnderlineTop, State_->UnderlineRows);
    if (State_->StrikeOut)
        bar(baseline + State_->StrikeOutTop, State_->StrikeOutRows);
}

}  // namespace lumbrisk
