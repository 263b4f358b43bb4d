/*
 * Validates a resampling request and hands it to one of four routines picked by index from a fixed
 * table. ResampleBitmap rejects empty bitmaps and unknown method numbers, forces the destination
 * to 24-bit, converts a non-24-bit source into a local copy, and then calls the table entry with
 * views of both bitmaps. Three entries run the two-pass filter with a kernel chosen at compile
 * time; the fourth chooses between area averaging and the Mitchell filter by the destination size.
 */
#include "imaging/resample_bitmap.h"

#include <string>

#include "imaging/pixel_helpers.h"
#include "imaging/resample_area_average.h"
#include "imaging/resample_filters.h"
#include "imaging/resample_two_pass.h"

namespace lumbrisk {

namespace {

// The template argument indexes ResampleFilters, so each method's number here must equal its
// kernel's index in that table; the fidelity level is ignored.
template <int FilterIndex>
void Filtered(const TBitmapView& source, const TBitmapView& destination, int32_t, const TResampleProgress& progress)
{
    ResampleFiltered(source, destination, ResampleFilters()[FilterIndex], progress);
}

void BicubicHQVF(const TBitmapView& source, const TBitmapView& destination, int32_t fidelityLevel,
                 const TResampleProgress& progress)
{
    // Area averaging is used only when neither dimension grows; a destination wider but shorter
    // than the source still goes through the Mitchell filter.
    if (destination.Width <= source.Width && destination.Height <= source.Height)
        ResampleAreaAverage(source, destination, fidelityLevel, progress);
    else
        ResampleFiltered(source, destination, ResampleFilters()[rmMitchell], progress);
}

constexpr std::array<TResampleMethodEntry, 4> kMethods = {{
    {"B-Spline", Filtered<rmBSpline>},
    {"Bell", Filtered<rmBell>},
    {"Mitchell", Filtered<rmMitchell>},
    {"Bicubic HQ VF", BicubicHQVF},
}};

}  // namespace

const std::array<TResampleMethodEntry, 4>& ResampleMethods()
{
    return kMethods;
}

void ResampleBitmap(const TBitmap& source, TBitmap& destination, int32_t method, int32_t fidelityLevel,
                    const TResampleProgress& progress)
{
    if (source.Width() < 1 || source.Height() < 1)
        throw EResample("Source bitmap is not created");
    if (destination.Width() < 1 || destination.Height() < 1)
        throw EResample("Result bitmap is not created");
    if (method < 0 || method >= static_cast<int32_t>(kMethods.size()))
        throw EResample("Unknown resampling method " + std::to_string(method));
    if (destination.PixelFormat() != TPixelFormat::pf24bit)
        destination.SetSize(destination.Width(), destination.Height(), TPixelFormat::pf24bit, destination.RowOrder());
    TBitmap converted;
    const TBitmap* rgb = &source;
    // converted lives until the end of the call, so the view taken from it below stays valid for
    // the whole run.
    if (source.PixelFormat() != TPixelFormat::pf24bit) {
        converted = ConvertTo24Bit(source);
        rgb = &converted;
    }
    TBitmapView sourceView = ViewOf(const_cast<TBitmap&>(*rgb));  // read only
    kMethods[static_cast<size_t>(method)].Run(sourceView, ViewOf(destination), fidelityLevel, progress);
}

}  // namespace lumbrisk
