// Pixels at least one radius away from every picture edge read their window straight from the
// picture; the rest of the band is cut into strips (top, bottom, left, right of that interior,
// or the whole band when there is no interior), each copied with a margin of one radius into
// the padding buffer, mirrored where it leaves the picture, and filtered from there.
#include "imaging/prefilter_band.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <memory>

#include "imaging/prefilter_kinds.h"
#include "imaging/prefilter_window.h"

namespace lumbrisk {

namespace {

// A rectangle of picture pixels, in picture coordinates, filtered through the padding buffer. A
// strip with no width or height is skipped.
struct TStrip {
    int32_t Left, Top, Width, Height;
};

// The window's offsets for one row stride, and the walk that points into them.
struct TWalkOffsets {
    // Walk is initialized from the three offset vectors, which are declared before it and so are
    // built first.
    TWalkOffsets(const std::vector<TWindowMember>& window, const TWindowEdges& edges, ptrdiff_t rowStep)
        : Members(WindowOffsets(window, rowStep)), Entering(WindowOffsets(edges.Entering, rowStep)),
          Leaving(WindowOffsets(edges.Leaving, rowStep)), Walk{Members, Entering, Leaving}, RowStep(rowStep)
    {
    }
    TWalkOffsets(const TWalkOffsets&) = delete;
    TWalkOffsets& operator=(const TWalkOffsets&) = delete;

    std::vector<ptrdiff_t> Members, Entering, Leaving;
    TWindowWalk Walk;
    ptrdiff_t RowStep;
};

// Filters one band. It holds references to the caller's request, band, padding, kind and window,
// and uses them only while PrefilterBand runs. PaddingStep_ is a full picture row plus one radius
// of margin on each side, so every strip fits: width 100 at radius 5 gives 330 bytes.
class TBandPass {
public:
    TBandPass(const TPrefilterBandRequest& request, const TBitmapView& band, TPrefilterPadding& padding,
              TPrefilterKind& kind, const std::vector<TWindowMember>& window)
        : Request_(request), Band_(band), Padding_(padding), Kind_(kind), Window_(window),
          Radius_(std::clamp(request.Radius, kMinPrefilterRadius, kMaxPrefilterRadius)),
          PaddingStep_((static_cast<ptrdiff_t>(request.Source.Width) + 2 * Radius_) * 3), Edges_(WindowEdges(window))
    {
    }

    // Example: a 100 × 50 picture, radius 5, band Top 3 and Rows 3. The interior is row 5, columns
    // 5..94. The strips are rows 3..4 at full width, nothing below, and columns 0..4 and 95..99 of
    // row 5.
    void Run()
    {
        const TBitmapView& source = Request_.Source;
        const int32_t bottom = Request_.Top + Request_.Rows;
        const int32_t left = Radius_;
        const int32_t right = source.Width - Radius_;
        const int32_t top = std::max(Request_.Top, Radius_);
        const int32_t last = std::min(bottom, source.Height - Radius_);
        // Top 0 at radius 5 gives top 5, which is above last 3. No row of the band is far enough
        // from the edge, so the whole band goes through the padding.
        if (left >= right || top >= last) {
            FilterStrip({0, Request_.Top, source.Width, Request_.Rows});
            return;
        }
        // Interior windows read the picture itself, at the picture's row step.
        const TWalkOffsets offsets(Window_, Edges_, source.RowStep);
        for (int32_t y = top; y < last; ++y)
            FilterRow(y, left, right, source.Row(y) + left * 3, offsets);
        FilterStrip({0, Request_.Top, source.Width, top - Request_.Top});
        FilterStrip({0, last, source.Width, bottom - last});
        FilterStrip({0, top, left, last - top});
        FilterStrip({right, top, source.Width - right, last - top});
    }

private:
    // Filters pixels [first, end) of picture row y; `centre` is the first pixel's address in
    // the buffer that `offsets` belong to. The whole run is filtered, untreated pixels too, and
    // the mask then picks what is written.
    void FilterRow(int32_t y, int32_t first, int32_t end, const uint8_t* centre, const TWalkOffsets& offsets)
    {
        uint8_t* out = Band_.Row(y - Request_.Top) + first * 3;
        // Without a mask every pixel is treated, so the run is written straight into the band.
        if (Request_.Mask == nullptr) {
            Kind_.FilterRun(centre, offsets.Walk, offsets.RowStep, end - first, out);
            return;
        }
        // Filtered_ only grows, and it is reused for every masked row.
        const auto length = static_cast<size_t>(3 * (end - first));
        if (Filtered_.size() < length)
            Filtered_.resize(length);
        Kind_.FilterRun(centre, offsets.Walk, offsets.RowStep, end - first, Filtered_.data());
        const uint8_t* filtered = Filtered_.data();
        const uint8_t* original = Request_.Source.Row(y) + first * 3;
        const uint8_t* maskRow = Request_.Mask->Row(y);
        for (int32_t x = first; x < end; ++x, filtered += 3, original += 3, out += 3) {
            // Bit x sits in byte x >> 3, most significant bit first: x = 10 reads bit 5 of byte 1.
            // MaskValue 255 flips every bit.
            if ((((maskRow[x >> 3] ^ Request_.MaskValue) >> (7 - (x & 7))) & 1) != 0)
                std::memcpy(out, filtered, 3);
            else if (Request_.CopyUnprocessed)
                std::memcpy(out, original, 3);
        }
    }

    void FilterStrip(const TStrip& strip)
    {
        if (strip.Width <= 0 || strip.Height <= 0)
            return;
        const TBitmapView& source = Request_.Source;
        const int32_t paddedWidth = strip.Width + 2 * Radius_;
        const int32_t paddedHeight = strip.Height + 2 * Radius_;
        // Rows are laid out at PaddingStep_, not at the strip's width, so one set of offsets
        // serves every strip.
        const size_t needed = static_cast<size_t>(paddedHeight) * static_cast<size_t>(PaddingStep_);
        if (Padding_.Bytes.size() < needed)
            Padding_.Bytes.resize(needed);
        for (int32_t row = 0; row < paddedHeight; ++row) {
            // Rows and columns past the picture's edges are taken through MirrorCoordinate, one
            // pixel at a time.
            const uint8_t* from = source.Row(MirrorCoordinate(strip.Top - Radius_ + row, source.Height));
            uint8_t* to = Padding_.Bytes.data() + row * PaddingStep_;
            for (int32_t column = 0; column < paddedWidth; ++column, to += 3)
                std::memcpy(to, from + MirrorCoordinate(strip.Left - Radius_ + column, source.Width) * 3, 3);
        }
        // Built on the first strip and kept, since PaddingStep_ does not change during the pass.
        if (PaddingOffsets_ == nullptr)
            PaddingOffsets_ = std::make_unique<TWalkOffsets>(Window_, Edges_, PaddingStep_);
        for (int32_t row = 0; row < strip.Height; ++row) {
            // The strip's first pixel lies Radius_ rows and Radius_ pixels into the padded copy.
            const uint8_t* centre = Padding_.Bytes.data() + (row + Radius_) * PaddingStep_ + Radius_ * 3;
            FilterRow(strip.Top + row, strip.Left, strip.Left + strip.Width, centre, *PaddingOffsets_);
        }
    }

    const TPrefilterBandRequest& Request_;
    const TBitmapView& Band_;
    TPrefilterPadding& Padding_;
    TPrefilterKind& Kind_;
    const std::vector<TWindowMember>& Window_;
    int32_t Radius_;
    ptrdiff_t PaddingStep_;
    TWindowEdges Edges_;
    std::unique_ptr<TWalkOffsets> PaddingOffsets_;
    std::vector<uint8_t> Filtered_;  // a masked run before the mask picks from it
};

void CheckRequest(const TPrefilterBandRequest& request, const TBitmapView& band)
{
    const TBitmapView& source = request.Source;
    if (source.PixelFormat != static_cast<uint8_t>(TPixelFormat::pf24bit) || source.Width <= 0 || source.Height <= 0)
        throw EPrefilter("A prefilter needs a 24-bit picture");
    // Top > Height − Rows rejects a band that runs past the last row: Height 50 and Rows 3 allow
    // Top 0..47.
    if (request.Rows < 1 || request.Rows > 3 || request.Top < 0 || request.Top > source.Height - request.Rows)
        throw EPrefilter("A prefilter band must hold one to three rows of the picture");
    if (band.Width != source.Width || band.Height < request.Rows ||
        band.PixelFormat != static_cast<uint8_t>(TPixelFormat::pf24bit))
        throw EPrefilter("A prefilter band buffer must be 24-bit, as wide as the picture");
    const TBitmapView* mask = request.Mask;
    if (mask != nullptr && (mask->PixelFormat != static_cast<uint8_t>(TPixelFormat::pf1bit) ||
                            mask->Width < source.Width || mask->Height < source.Height))
        throw EPrefilter("A prefilter mask must be a 1-bit bitmap covering the picture");
}

}  // namespace

// Radius is clamped here exactly as TBandPass clamps it, so the disc window and the pass's margins
// agree. The kind is looked up by its filter code, not its kind number, and it is destroyed when
// the call returns.
void PrefilterBand(const TPrefilterBandRequest& request, const TBitmapView& band, TPrefilterPadding& padding)
{
    CheckRequest(request, band);
    const TPrefilterKindEntry* entry = PrefilterCodeEntry(request.FilterCode);
    if (entry == nullptr)
        throw EPrefilter("Unknown prefilter code " + std::to_string(request.FilterCode));
    const int32_t radius = std::clamp(request.Radius, kMinPrefilterRadius, kMaxPrefilterRadius);
    const std::vector<TWindowMember> window = DiscWindow(radius);
    TPrefilterFactors factors;
    factors.Strength = std::clamp(request.Strength, 0, 100);
    factors.Radius = radius;
    factors.WindowSize = static_cast<int32_t>(window.size());
    factors.RankPercent = std::clamp(request.RankPercent, 0, 100);
    const std::unique_ptr<TPrefilterKind> kind = entry->Make(factors);
    TBandPass(request, band, padding, *kind, window).Run();
}

}  // namespace lumbrisk
