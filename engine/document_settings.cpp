/*
 * Range-checked setters for the document settings. Levels, attempts and difference are clamped
 * into range, while a precision above 2 or an orientation above 3 throws EDocumentSettings.
 * Density is stored as given. The constructor starts from DefaultProfile and sets precision 0, so
 * the sampling begins as Normal's.
 */
#include "engine/document_settings.h"

#include <algorithm>
#include <string>

#include "engine/profile_fields.h"

namespace lumbrisk {

// Kind k maps to index k − 1: kind 3 reads index 2, while kinds 0 and 6 read as 0.
uint8_t TAreaFilterStrengths::Of(int32_t kind) const
{
    return kind > 0 && kind <= 5 ? Strengths_[kind - 1] : 0;
}

void TAreaFilterStrengths::Set(int32_t kind, uint8_t strength)
{
    if (kind > 0 && kind <= 5)
        Strengths_[kind - 1] = strength;
}

TDocumentSettings::TDocumentSettings() : Profile_(DefaultProfile())
{
    SetPrecision(0);
}

TAreaLevels TDocumentSettings::Levels(TSettingsArea area) const
{
    const TJPEGProfile& p = Profile_;
    if (area == TSettingsArea::Base)
        return {p.LumQuality, p.ChromQuality, p.QualityEqualizerBand, p.ActiveFilter, p.FilterRadius};
    return {p.SelLumQuality, p.SelChromQuality, p.SelQualityEqualizerBand, p.SelActiveFilter, p.SelFilterRadius};
}

void TDocumentSettings::SetLevels(TSettingsArea area, const TAreaLevels& levels)
{
    const bool base = area == TSettingsArea::Base;
    TJPEGProfile& p = Profile_;
    (base ? p.LumQuality : p.SelLumQuality) = std::clamp<uint8_t>(levels.LumQuality, 1, 100);
    (base ? p.ChromQuality : p.SelChromQuality) = std::clamp<uint8_t>(levels.ChromQuality, 1, 100);
    TEqualizerBands& bands = base ? p.QualityEqualizerBand : p.SelQualityEqualizerBand;
    for (size_t band = 0; band < bands.size(); ++band)
        bands[band] = std::clamp<int8_t>(levels.Bands[band], -50, 50);
    (base ? p.ActiveFilter : p.SelActiveFilter) = std::clamp(levels.ActiveFilter, 0, 5);
    (base ? p.FilterRadius : p.SelFilterRadius) = std::clamp(levels.FilterRadius, 1, 8);
}

const TAreaFilterStrengths& TDocumentSettings::FilterStrengths(TSettingsArea area) const
{
    return FilterStrengths_[static_cast<size_t>(area)];
}

TAreaFilterStrengths& TDocumentSettings::FilterStrengths(TSettingsArea area)
{
    return FilterStrengths_[static_cast<size_t>(area)];
}

uint8_t TDocumentSettings::Precision() const
{
    // Only the horizontal factors of components 0 and 1 are read.
    return PrecisionOfSampling(Sampling_[0].Horizontal, Sampling_[1].Horizontal);
}

void TDocumentSettings::SetPrecision(uint8_t precision)
{
    if (precision > 2)
        throw EDocumentSettings("precision " + std::to_string(precision) + " is outside 0..2");
    const TPrecisionSampling sampling = SamplingOfPrecision(precision);
    Sampling_[0] = sampling.Luma;
    // Components 1 and 2 share the chroma factors; components 3 and up are left as they were.
    Sampling_[1] = Sampling_[2] = sampling.Chroma;
}

void TDocumentSettings::SetMaxAttempts(int32_t attempts)
{
    // For example, 0 becomes 1 and 250 becomes 100.
    MaxAttempts_ = std::clamp(attempts, kMinAttempts, kMaxAttempts);
}

void TDocumentSettings::SetMaxDifference(int32_t percent)
{
    MaxDifference_ = std::clamp(percent, kMinDifference, kMaxDifference);
}

void TDocumentSettings::SetDensity(uint8_t unit, uint16_t xDensity, uint16_t yDensity)
{
    DensityUnit_ = unit;
    XDensity_ = xDensity;
    YDensity_ = yDensity;
}

void TDocumentSettings::SetOrientationCode(uint8_t code)
{
    if (code > 3)
        throw EDocumentSettings("orientation code " + std::to_string(code) + " is outside 0..3");
    OrientationCode_ = code;
}

}  // namespace lumbrisk
