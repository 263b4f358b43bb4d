// Moving parameters between a document and a profile record: GetProfile, ApplyProfile and
// ResetParameterGroup of TJPEGImage.
#include <algorithm>

#include "engine/jpeg_image.h"

namespace lumbrisk {

namespace {

uint8_t StrengthOf(const std::array<uint8_t, 5>& strengths, int32_t filter)
{
    return filter > 0 && filter <= 5 ? strengths[filter - 1] : 0;
}

void SetStrength(std::array<uint8_t, 5>& strengths, int32_t filter, uint8_t value)
{
    if (filter > 0 && filter <= 5)
        strengths[filter - 1] = value;
}

}  // namespace

void TJPEGImage::GetProfile(TJPEGProfile& profile) const
{
    profile = TJPEGProfile{};
    profile.CompressionMode = Params.CompressionMode;
    profile.LumQuality = Params.LumQuality;
    profile.ChromQuality = Params.ChromQuality;
    if (TargetHeld) {
        if (TargetKind == TTargetKind::FileSize)
            profile.TargetFileSize = Params.TargetFileSize;
        else
            profile.ComprRatio = Params.ComprRatio;
    }
    profile.QualityEqualizerBand = Params.QualityEqualizerBand;
    profile.ActiveFilter = Params.ActiveFilter;
    profile.FilterValue = StrengthOf(FilterStrengths[0], Params.ActiveFilter);
    profile.FilterRadius = Params.FilterRadius;
    profile.SelActiveFilter = Params.SelActiveFilter;
    profile.SelFilterValue = StrengthOf(FilterStrengths[1], Params.SelActiveFilter);
    profile.SelFilterRadius = Params.SelFilterRadius;
    profile.SelQualityEqualizerBand = Params.SelQualityEqualizerBand;
    profile.SelectiveCompression = Params.SelectiveCompression;
    profile.SelLumQuality = Params.SelLumQuality;
    profile.SelChromQuality = Params.SelChromQuality;
    profile.SelThreshold = Params.SelThreshold;

    profile.Grayscale = Params.Grayscale;
    profile.ProgressiveEncoding = Params.ProgressiveEncoding;
    profile.RestartInterval = Params.RestartInterval;
    profile.EqualizerFullControl = Params.EqualizerFullControl;
    profile.Comments = Params.Comments;
    profile.KeepJPEGDataMask = Params.KeepJPEGDataMask;
    profile.MatchMask = Params.MatchMask;
    profile.ManualSet = Params.ManualSet;
    profile.ProfileName = Params.ProfileName;

    profile.Precision = IsGreyscale() ? 0 : PrecisionOfSampling(Sampling[0].Horizontal, Sampling[1].Horizontal);

    profile.Resampling = Params.Resampling;
    profile.Resampling.ResolutionHorzDPI = XDensity;
    profile.Resampling.ResolutionVertDPI = YDensity;

    profile.NumOverlays = std::min<int32_t>(static_cast<int32_t>(Overlays.size()), kMaxOverlays);
    for (int32_t i = 0; i < profile.NumOverlays; ++i)
        profile.Overlays[i] = Overlays[i]->Record;

    profile.DoAutoRotate = SourceDocument != nullptr ? SourceDocument->Params.DoAutoRotate : Params.DoAutoRotate;

    // The record holds at most 128 items; a longer list keeps its newest ones.
    profile.NumModifiers = std::min<int32_t>(Modifiers.Count(), kMaxModifiers);
    for (int32_t i = 0; i < profile.NumModifiers; ++i) {
        profile.Modifiers[i] = Modifiers.Item(i + 1);
        profile.Modifiers[i].Applied = false;
    }

    EncodeSelectionUnits(SelectionUnits, profile.SelectionData);
}

void TJPEGImage::ApplyProfile(const TJPEGProfile& applied)
{
    TJPEGProfile profile = applied;
    const uint32_t mask = profile.MatchMask;
    auto has = [mask](int bit) { return (mask & MaskBit(bit)) != 0; };

    if (has(mbCompressionLevels)) {
        Params.CompressionMode = profile.CompressionMode;
        Params.LumQuality = profile.LumQuality;
        Params.ChromQuality = profile.ChromQuality;
    }
    if (has(mbTargetValue)) {
        TargetHeld = profile.ComprRatio > 0 || profile.TargetFileSize > 0;
        if (profile.ComprRatio > 0) {
            TargetKind = TTargetKind::Ratio;
            SetRatio(profile.ComprRatio);
        } else if (profile.TargetFileSize > 0) {
            TargetKind = TTargetKind::FileSize;
            SetTargetSize(profile.TargetFileSize);
        }
    }
    if (has(mbEqualizer))
        Params.QualityEqualizerBand = profile.QualityEqualizerBand;
    if (has(mbPrefiltering)) {
        Params.ActiveFilter = profile.ActiveFilter;
        SetStrength(FilterStrengths[0], profile.ActiveFilter, profile.FilterValue);
        Params.FilterRadius = profile.FilterRadius;
    }
    if (has(mbGrayscale) && !IsGreyscale())
        Params.Grayscale = profile.Grayscale;
    if (has(mbProgressive))
        Params.ProgressiveEncoding = profile.ProgressiveEncoding;
    if (has(mbPrecision) && Params.CompressionMode == cmFree && profile.Precision <= 2) {
        const TPrecisionSampling sampling = SamplingOfPrecision(profile.Precision);
        Sampling[0] = sampling.Luma;
        Sampling[1] = Sampling[2] = sampling.Chroma;
    }
    if (has(mbIntegrityMarks))
        Params.RestartInterval = profile.RestartInterval;
    if (has(mbResolution)) {
        XDensity = static_cast<uint16_t>(std::clamp(profile.Resampling.ResolutionHorzDPI, 0, 65535));
        YDensity = static_cast<uint16_t>(std::clamp(profile.Resampling.ResolutionVertDPI, 0, 65535));
        DensityUnit = 1;
    } else {
        profile.Resampling.ResolutionHorzDPI = XDensity;
        profile.Resampling.ResolutionVertDPI = YDensity;
    }
    if (has(mbCompressionLevels) || has(mbEqualizer) || has(mbSelCompressionLevels) || has(mbSelEqualizer))
        Params.EqualizerFullControl = profile.EqualizerFullControl;
    if (has(mbSelCompressionLevels)) {
        Params.SelectiveCompression = profile.SelectiveCompression;
        Params.SelLumQuality = profile.SelLumQuality;
        Params.SelChromQuality = profile.SelChromQuality;
        Params.SelThreshold = profile.SelThreshold;
    }
    if (has(mbSelEqualizer))
        Params.SelQualityEqualizerBand = profile.SelQualityEqualizerBand;
    if (has(mbSelPrefiltering)) {
        Params.SelActiveFilter = profile.SelActiveFilter;
        SetStrength(FilterStrengths[1], profile.SelActiveFilter, profile.SelFilterValue);
        Params.SelFilterRadius = profile.SelFilterRadius;
    }
    if (has(mbTextComments))
        Params.Comments = profile.Comments;
    if (has(mbResizing))
        Params.Resampling = profile.Resampling;

    Params.ProfileName = profile.ProfileName;
    Params.MatchMask = profile.MatchMask;
    Params.ManualSet = profile.ManualSet;
    Params.KeepJPEGDataMask = profile.KeepJPEGDataMask;
    (SourceDocument != nullptr ? SourceDocument->Params : Params).DoAutoRotate = profile.DoAutoRotate;

    if (has(mbWatermarks)) {
        const int32_t count = std::clamp(profile.NumOverlays, 0, kMaxOverlays);
        const bool recreate = static_cast<int32_t>(Overlays.size()) != count;
        if (recreate) {
            DeleteAllOverlays();
            for (int32_t i = 0; i < count; ++i)
                AddOverlay();
        }
        for (int32_t i = 0; i < count; ++i) {
            TOverlay& overlay = *Overlays[i];
            const TOverlayRecord& record = profile.Overlays[i];
            overlay.State |= OverlayEditFlags(overlay.Record, record);
            overlay.Record = record;
        }
    }

    if (has(mbRotation) || has(mbOtherModifications)) {
        auto passes = [&](const TModifierEntry& entry) {
            return entry.ModifyType == mtRotate ? has(mbRotation) : has(mbOtherModifications);
        };
        const int32_t count = std::clamp(profile.NumModifiers, 0, kMaxModifiers);
        if (Modifiers.Count() > 0) {
            for (int32_t i = count - 1; i >= 0; --i) {
                const TModifierEntry& entry = profile.Modifiers[i];
                if (passes(entry))
                    Modifiers.AddModification(entry.ModifyType, entry.Value1, entry.Value2, entry.Value3,
                                              false, true);
            }
        } else {
            for (int32_t i = 0; i < count; ++i) {
                TModifierEntry entry = profile.Modifiers[i];
                if (!passes(entry))
                    continue;
                entry.Applied = false;
                Modifiers.AppendOldest(entry);
            }
        }
    }

    if (has(mbSelections) && profile.SelectionData[1] > 0)
        SelectionUnits = DecodeSelectionUnits(profile.SelectionData);

    ProfileApplied_ = true;
}

bool TJPEGImage::ResetParameterGroup(int group)
{
    auto reset = [](auto& field, auto value) {
        const bool changed = field != value;
        field = value;
        return changed;
    };
    switch (group) {
    case 0: {
        const bool lum = reset(Params.LumQuality, uint8_t{50});
        const bool chrom = reset(Params.ChromQuality, uint8_t{50});
        return lum || chrom;
    }
    case 1: {
        const bool lum = reset(Params.SelLumQuality, uint8_t{50});
        const bool chrom = reset(Params.SelChromQuality, uint8_t{50});
        const bool threshold = reset(Params.SelThreshold, uint8_t{50});
        return lum || chrom || threshold;
    }
    case 2:
        return reset(Params.QualityEqualizerBand, TEqualizerBands{});
    case 3:
        return reset(Params.SelQualityEqualizerBand, TEqualizerBands{});
    case 4:
    case 5: {
        const int area = group - 4;
        int32_t& filter = area == 0 ? Params.ActiveFilter : Params.SelActiveFilter;
        int32_t& radius = area == 0 ? Params.FilterRadius : Params.SelFilterRadius;
        const bool wasActive = filter != 0;
        filter = 0;
        FilterStrengths[area].fill(50);
        radius = 5;
        return wasActive;
    }
    case 6:
        DeleteAllOverlays();
        return false;
    default:
        return false;
    }
}

}  // namespace lumbrisk
