/*
 * Supplies prefiltered rows to the encoder by filtering the picture in bands of kBandRows rows
 * into one reused buffer. Row refills the band whenever a row outside it is asked for. FilterBand
 * runs the base area's filter, then the selected area's, each limited by the mask value.
 * MakeRunRowSource picks this source only when some prefilter is active.
 */
#include "engine/prefilter_rows.h"

#include <algorithm>

#include "engine/profile.h"
#include "imaging/prefilter_kinds.h"

namespace lumbrisk {

namespace {

constexpr int32_t kBandRows = 3;
// The luma equalizer's reference level is the window's median.
constexpr int32_t kRunRankPercent = 50;

}  // namespace

bool TAreaPrefilter::Active() const
{
    // The kind must have an entry in the prefilter kind table and a strength above 0.
    return PrefilterKindEntry(Kind) != nullptr && Strength > 0;
}

TRunPrefilters RunPrefilters(const TJPEGProfile& run, bool hasSelectionMask)
{
    TRunPrefilters prefilters;
    prefilters.Base = {run.ActiveFilter, run.FilterValue, run.FilterRadius};
    // Without selective compression or a mask, Selected keeps its defaults, which are inactive.
    if (run.SelectiveCompression && hasSelectionMask)
        prefilters.Selected = {run.SelActiveFilter, run.SelFilterValue, run.SelFilterRadius};
    return prefilters;
}

TPrefilterRowSource::TPrefilterRowSource(const TBitmapView& picture, const TRunPrefilters& prefilters,
                                         const TBitmapView* selectionMask)
    : Picture_(picture), Prefilters_(prefilters), Mask_(selectionMask),
      Band_(picture.Width, kBandRows, TPixelFormat::pf24bit, TRowOrder::TopDown), BandView_(ViewOf(Band_))
{
}

const uint8_t* TPrefilterRowSource::Row(int32_t y)
{
    // BandTop_ −1 forces the first fill. Band tops are multiples of 3: y = 7 fills rows 6 to 8.
    if (BandTop_ < 0 || y < BandTop_ || y >= BandTop_ + BandRows_)
        FilterBand(y - y % kBandRows);
    return BandView_.Row(y - BandTop_);
}

void TPrefilterRowSource::FilterBand(int32_t top)
{
    BandTop_ = top;
    // The last band may be shorter: in a picture 10 rows high, the band at top 9 has 1 row.
    BandRows_ = std::min(kBandRows, Picture_.Height - top);
    const bool base = Prefilters_.Base.Active();
    const bool selected = Prefilters_.Selected.Active() && Mask_ != nullptr;
    // maskValue 0 filters the base area's pixels and 255 the selected area's. copyUnprocessed
    // makes the call also copy the pixels of the other area unchanged.
    const auto filter = [&](const TAreaPrefilter& area, uint8_t maskValue, bool copyUnprocessed) {
        TPrefilterBandRequest request;
        request.Source = Picture_;
        request.Top = BandTop_;
        request.Rows = BandRows_;
        request.Radius = area.Radius;
        request.Strength = area.Strength;
        request.FilterCode = PrefilterKindEntry(area.Kind)->FilterCode;
        request.RankPercent = kRunRankPercent;
        request.Mask = Mask_;
        request.MaskValue = maskValue;
        request.CopyUnprocessed = copyUnprocessed;
        PrefilterBand(request, BandView_, Padding_);
    };
    // Each area's call copies the other area unchanged unless the other area has its own filter.
    if (base)
        filter(Prefilters_.Base, 0, !selected);
    if (selected)
        filter(Prefilters_.Selected, 255, !base);
    // This path is reached only when neither area is active, a case MakeRunRowSource avoids. Each
    // row is then copied as 3 bytes per pixel.
    if (!base && !selected)
        for (int32_t row = 0; row < BandRows_; ++row)
            std::copy_n(Picture_.Row(BandTop_ + row), Picture_.Width * 3, BandView_.Row(row));
}

std::unique_ptr<TRowSource> MakeRunRowSource(const TBitmapView& picture, const TJPEGProfile& run,
                                             const TBitmapView* selectionMask)
{
    // Without selective compression every pixel belongs to the base area, whatever mask exists.
    const TBitmapView* mask = run.SelectiveCompression ? selectionMask : nullptr;
    const TRunPrefilters prefilters = RunPrefilters(run, mask != nullptr);
    // With no active prefilter the picture's own rows are used unchanged.
    if (!prefilters.Any())
        return std::make_unique<TBitmapRowSource>(picture);
    return std::make_unique<TPrefilterRowSource>(picture, prefilters, mask);
}

}  // namespace lumbrisk
