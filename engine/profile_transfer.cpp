// Moving parameters between a document and a profile record: GetProfile, ApplyProfile and
// ResetParameterGroup of TJPEGImage.
#include <algorithm>

#include "engine/jpeg_image.h"

namespace lumbrisk {

void TJPEGImage::GetProfile(TJPEGProfile& profile) const
{
    profile = TJPEGProfile{};
    profile.CompressionMode = Settings_.Profile().CompressionMode;
    profile.LumQuality = Settings_.Profile().LumQuality;
    profile.ChromQuality = Settings_.Profile().ChromQuality;
    if (Settings_.TargetHeld()) {
        if (Settings_.TargetKind() == TTargetKind::FileSize)
            profile.TargetFileSize = Settings_.Profile().TargetFileSize;
        else
            profile.ComprRatio = Settings_.Profile().ComprRatio;
    }
    profile.QualityEqualizerBand = Settings_.Profile().QualityEqualizerBand;
    profile.ActiveFilter = Settings_.Profile().ActiveFilter;
    profile.FilterValue = Settings_.FilterStrengths(TSettingsArea::Base).Of(Settings_.Profile().ActiveFilter);
    profile.FilterRadius = Settings_.Profile().FilterRadius;
    profile.SelActiveFilter = Settings_.Profile().SelActiveFilter;
    profile.SelFilterValue = Settings_.FilterStrengths(TSettingsArea::Selected).Of(Settings_.Profile().SelActiveFilter);
    profile.SelFilterRadius = Settings_.Profile().SelFilterRadius;
    profile.SelQualityEqualizerBand = Settings_.Profile().SelQualityEqualizerBand;
    profile.SelectiveCompression = Settings_.Profile().SelectiveCompression;
    profile.SelLumQuality = Settings_.Profile().SelLumQuality;
    profile.SelChromQuality = Settings_.Profile().SelChromQuality;
    profile.SelThreshold = Settings_.Profile().SelThreshold;

    profile.Grayscale = Settings_.Profile().Grayscale;
    profile.ProgressiveEncoding = Settings_.Profile().ProgressiveEncoding;
    profile.RestartInterval = Settings_.Profile().RestartInterval;
    profile.EqualizerFullControl = Settings_.Profile().EqualizerFullControl;
    profile.Comments = Settings_.Profile().Comments;
    profile.KeepJPEGDataMask = Settings_.Profile().KeepJPEGDataMask;
    profile.MatchMask = Settings_.Profile().MatchMask;
    profile.ManualSet = Settings_.Profile().ManualSet;
    profile.ProfileName = Settings_.Profile().ProfileName;

    profile.Precision = IsGreyscale() ? 0 : Settings_.Precision();

    profile.Resampling = Settings_.Profile().Resampling;
    profile.Resampling.ResolutionHorzDPI = Settings_.XDensity();
    profile.Resampling.ResolutionVertDPI = Settings_.YDensity();

    profile.NumOverlays = std::min<int32_t>(static_cast<int32_t>(Overlays_.size()), kMaxOverlays);
    for (int32_t i = 0; i < profile.NumOverlays; ++i)
        profile.Overlays[i] = Overlays_[i]->Record;

    profile.DoAutoRotate = SourceDocument_ != nullptr ? SourceDocument_->Settings().Profile().DoAutoRotate
                                                      : Settings_.Profile().DoAutoRotate;

    // The record holds at most 128 items; a longer list keeps its newest ones.
    profile.NumModifiers = std::min<int32_t>(Modifiers_.Count(), kMaxModifiers);
    for (int32_t i = 0; i < profile.NumModifiers; ++i) {
        profile.Modifiers[i] = Modifiers_.Item(i + 1);
        profile.Modifiers[i].Applied = false;
    }

    EncodeSelectionUnits(SelectionUnits_, profile.SelectionData);
}

void TJPEGImage::ApplyProfile(const TJPEGProfile& applied)
{
    const TSettingsChange announce(Settings_, Changes_);  // when the function ends
    TJPEGProfile profile = applied;
    const uint32_t mask = profile.MatchMask;
    auto has = [mask](int bit) { return (mask & MaskBit(bit)) != 0; };

    if (has(mbCompressionLevels)) {
        Settings_.Profile().CompressionMode = profile.CompressionMode;
        Settings_.Profile().LumQuality = profile.LumQuality;
        Settings_.Profile().ChromQuality = profile.ChromQuality;
    }
    if (has(mbTargetValue)) {
        Settings_.SetTargetHeld(profile.ComprRatio > 0 || profile.TargetFileSize > 0);
        if (profile.ComprRatio > 0) {
            Settings_.SetTargetKind(TTargetKind::Ratio);
            SetRatio(profile.ComprRatio);
        } else if (profile.TargetFileSize > 0) {
            Settings_.SetTargetKind(TTargetKind::FileSize);
            SetTargetSize(profile.TargetFileSize);
        }
    }
    if (has(mbEqualizer))
        Settings_.Profile().QualityEqualizerBand = profile.QualityEqualizerBand;
    if (has(mbPrefiltering)) {
        Settings_.Profile().ActiveFilter = profile.ActiveFilter;
        Settings_.FilterStrengths(TSettingsArea::Base).Set(profile.ActiveFilter, profile.FilterValue);
        Settings_.Profile().FilterRadius = profile.FilterRadius;
    }
    if (has(mbGrayscale) && !IsGreyscale())
        Settings_.Profile().Grayscale = profile.Grayscale;
    if (has(mbProgressive))
        Settings_.Profile().ProgressiveEncoding = profile.ProgressiveEncoding;
    if (has(mbPrecision) && Settings_.Profile().CompressionMode == cmFree && profile.Precision <= 2) {
        Settings_.SetPrecision(profile.Precision);
    }
    if (has(mbIntegrityMarks))
        Settings_.Profile().RestartInterval = profile.RestartInterval;
    if (has(mbResolution)) {
        Settings_.SetDensity(1, static_cast<uint16_t>(std::clamp(profile.Resampling.ResolutionHorzDPI, 0, 65535)),
                             static_cast<uint16_t>(std::clamp(profile.Resampling.ResolutionVertDPI, 0, 65535)));
    } else {
        profile.Resampling.ResolutionHorzDPI = Settings_.XDensity();
        profile.Resampling.ResolutionVertDPI = Settings_.YDensity();
    }
    if (has(mbCompressionLevels) || has(mbEqualizer) || has(mbSelCompressionLevels) || has(mbSelEqualizer))
        Settings_.Profile().EqualizerFullControl = profile.EqualizerFullControl;
    if (has(mbSelCompressionLevels)) {
        Settings_.Profile().SelectiveCompression = profile.SelectiveCompression;
        Settings_.Profile().SelLumQuality = profile.SelLumQuality;
        Settings_.Profile().SelChromQuality = profile.SelChromQuality;
        Settings_.Profile().SelThreshold = profile.SelThreshold;
    }
    if (has(mbSelEqualizer))
        Settings_.Profile().SelQualityEqualizerBand = profile.SelQualityEqualizerBand;
    if (has(mbSelPrefiltering)) {
        Settings_.Profile().SelActiveFilter = profile.SelActiveFilter;
        Settings_.FilterStrengths(TSettingsArea::Selected).Set(profile.SelActiveFilter, profile.SelFilterValue);
        Settings_.Profile().SelFilterRadius = profile.SelFilterRadius;
    }
    if (has(mbTextComments))
        Settings_.Profile().Comments = profile.Comments;
    if (has(mbResizing))
        Settings_.Profile().Resampling = profile.Resampling;

    Settings_.Profile().ProfileName = profile.ProfileName;
    Settings_.Profile().MatchMask = profile.MatchMask;
    Settings_.Profile().ManualSet = profile.ManualSet;
    Settings_.Profile().KeepJPEGDataMask = profile.KeepJPEGDataMask;
    if (SourceDocument_ != nullptr)
        SourceDocument_->ChangeSettings()->Profile().DoAutoRotate = profile.DoAutoRotate;
    else
        Settings_.Profile().DoAutoRotate = profile.DoAutoRotate;

    if (has(mbWatermarks)) {
        const int32_t count = std::clamp(profile.NumOverlays, 0, kMaxOverlays);
        const bool recreate = static_cast<int32_t>(Overlays_.size()) != count;
        if (recreate) {
            DeleteAllOverlays();
            for (int32_t i = 0; i < count; ++i)
                AddOverlay();
        }
        for (int32_t i = 0; i < count; ++i) {
            TOverlay& overlay = *Overlays_[i];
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
        if (Modifiers_.Count() > 0) {
            for (int32_t i = count - 1; i >= 0; --i) {
                const TModifierEntry& entry = profile.Modifiers[i];
                if (passes(entry))
                    Modifiers_.AddModification(entry.ModifyType, entry.Value1, entry.Value2, entry.Value3, false, true);
            }
        } else {
            for (int32_t i = 0; i < count; ++i) {
                TModifierEntry entry = profile.Modifiers[i];
                if (!passes(entry))
                    continue;
                entry.Applied = false;
                Modifiers_.AppendOldest(entry);
            }
        }
    }

    if (has(mbSelections) && profile.SelectionData[1] > 0)
        SelectionUnits_ = DecodeSelectionUnits(profile.SelectionData);

    ProfileApplied_ = true;
}

bool TJPEGImage::ResetParameterGroup(int group)
{
    const TSettingsChange announce(Settings_, Changes_);  // when the function ends
    auto reset = [](auto& field, auto value) {
        const bool changed = field != value;
        field = value;
        return changed;
    };
    switch (group) {
    case 0: {
        const bool lum = reset(Settings_.Profile().LumQuality, uint8_t{50});
        const bool chrom = reset(Settings_.Profile().ChromQuality, uint8_t{50});
        return lum || chrom;
    }
    case 1: {
        const bool lum = reset(Settings_.Profile().SelLumQuality, uint8_t{50});
        const bool chrom = reset(Settings_.Profile().SelChromQuality, uint8_t{50});
        const bool threshold = reset(Settings_.Profile().SelThreshold, uint8_t{50});
        return lum || chrom || threshold;
    }
    case 2: return reset(Settings_.Profile().QualityEqualizerBand, TEqualizerBands{});
    case 3: return reset(Settings_.Profile().SelQualityEqualizerBand, TEqualizerBands{});
    case 4:
    case 5: {
        const int area = group - 4;
        int32_t& filter = area == 0 ? Settings_.Profile().ActiveFilter : Settings_.Profile().SelActiveFilter;
        int32_t& radius = area == 0 ? Settings_.Profile().FilterRadius : Settings_.Profile().SelFilterRadius;
        const bool wasActive = filter != 0;
        filter = 0;
        Settings_.FilterStrengths(static_cast<TSettingsArea>(area)).Reset();
        radius = 5;
        return wasActive;
    }
    case 6: DeleteAllOverlays(); return false;
    default: return false;
    }
}

}  // namespace lumbrisk
