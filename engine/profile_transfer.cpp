// Moving parameters between a document and a profile record: GetProfile, ApplyProfile and
// ResetParameterGroup of TJPEGImage.
#include <algorithm>

#include "engine/jpeg_image.h"
#include "engine/profile_fields.h"

namespace lumbrisk {

void TJPEGImage::GetProfile(TJPEGProfile& profile) const
{
    const TJPEGProfile& own = Settings_.Profile();
    // The record starts fresh, so any field not copied below keeps the default of a new
    // TJPEGProfile rather than a value left from an earlier use of the caller's record.
    profile = TJPEGProfile{};
    for (const TProfileField& field : ProfileFields())
        if (field.Transfer == TFieldTransfer::Group)
            field.Set(profile, field.Get(own));
    // Beside the table: texts, and the resizing flags that profile files do not hold.
    profile.Comments = own.Comments;
    profile.ProfileName = own.ProfileName;
    profile.Resampling.Aspect = own.Resampling.Aspect;
    profile.Resampling.LastFlag = own.Resampling.LastFlag;

    // Only the kind of target the document holds is copied; the other target field, like both when
    // no target is held, stays at the fresh record's value.
    if (Settings_.TargetHeld()) {
        if (Settings_.TargetKind() == TTargetKind::FileSize)
            profile.TargetFileSize = own.TargetFileSize;
        else
            profile.ComprRatio = own.ComprRatio;
    }
    // The record stores the strength the settings keep for the currently active filter of each
    // area.
    profile.FilterValue = Settings_.FilterStrengths(TSettingsArea::Base).Of(own.ActiveFilter);
    profile.SelFilterValue = Settings_.FilterStrengths(TSettingsArea::Selected).Of(own.SelActiveFilter);
    profile.Grayscale = own.Grayscale;
    // A greyscale document always reports precision 0, whatever the settings hold.
    profile.Precision = IsGreyscale() ? 0 : Settings_.Precision();
    profile.EqualizerFullControl = own.EqualizerFullControl;
    profile.Resampling.ResolutionHorzDPI = Settings_.XDensity();
    profile.Resampling.ResolutionVertDPI = Settings_.YDensity();

    profile.NumOverlays = std::min<int32_t>(static_cast<int32_t>(Overlays_.size()), kMaxOverlays);
    for (int32_t i = 0; i < profile.NumOverlays; ++i)
        profile.Overlays[i] = Overlays_[i]->Record;

    // A document made from another one reads and, in ApplyProfile, writes the auto-rotate switch
    // on that source document.
    profile.DoAutoRotate = SourceDocument_ != nullptr ? SourceDocument_->Settings().Profile().DoAutoRotate
                                                      : Settings_.Profile().DoAutoRotate;

    // The record holds at most 128 items; a longer list keeps its newest ones.
    profile.NumModifiers = std::min<int32_t>(Modifiers_.Count(), kMaxModifiers);
    // Modifiers_ items are numbered from 1, hence i + 1; Applied is cleared so every stored entry
    // reads as not applied.
    for (int32_t i = 0; i < profile.NumModifiers; ++i) {
        profile.Modifiers[i] = Modifiers_.Item(i + 1);
        profile.Modifiers[i].Applied = false;
    }

    EncodeSelectionUnits(SelectionUnits_, profile.SelectionData);
}

void TJPEGImage::ApplyProfile(const TJPEGProfile& profile)
{
    const TSettingsChange announce(Settings_, Changes_);  // when the function ends
    const uint32_t mask = profile.MatchMask;
    auto has = [mask](int bit) { return (mask & MaskBit(bit)) != 0; };

    TJPEGProfile& own = Settings_.Profile();
    // Fields with a MatchBit below zero are copied whatever the mask says; the others only when
    // the profile selects their group.
    for (const TProfileField& field : ProfileFields())
        if (field.Transfer == TFieldTransfer::Group && (field.MatchBit < 0 || has(field.MatchBit)))
            field.Set(own, field.Get(profile));
    own.ProfileName = profile.ProfileName;
    if (has(mbTextComments))
        own.Comments = profile.Comments;

    if (has(mbTargetValue)) {
        // The target is held when either value is positive, and with both positive the ratio wins.
        // Example: ComprRatio 10 and TargetFileSize 200 give kind Ratio and SetRatio(10). With
        // both zero the target is dropped and its kind left as it was.
        Settings_.SetTargetHeld(profile.ComprRatio > 0 || profile.TargetFileSize > 0);
        if (profile.ComprRatio > 0) {
            Settings_.SetTargetKind(TTargetKind::Ratio);
            SetRatio(profile.ComprRatio);
        } else if (profile.TargetFileSize > 0) {
            Settings_.SetTargetKind(TTargetKind::FileSize);
            SetTargetSize(profile.TargetFileSize);
        }
    }
    if (has(mbPrefiltering))
        Settings_.FilterStrengths(TSettingsArea::Base).Set(profile.ActiveFilter, profile.FilterValue);
    if (has(mbSelPrefiltering))
        Settings_.FilterStrengths(TSettingsArea::Selected).Set(profile.SelActiveFilter, profile.SelFilterValue);
    if (has(mbGrayscale) && !IsGreyscale())
        own.Grayscale = profile.Grayscale;
    // Precision is taken only in cmFree mode and only when it is at most 2; otherwise the
    // document's precision stays.
    if (has(mbPrecision) && own.CompressionMode == cmFree && profile.Precision <= 2)
        Settings_.SetPrecision(profile.Precision);
    if (has(mbResolution)) {
        // Densities outside 0..65535 are clamped before the narrowing cast, so 70000 becomes 65535
        // rather than wrapping.
        Settings_.SetDensity(1, static_cast<uint16_t>(std::clamp(profile.Resampling.ResolutionHorzDPI, 0, 65535)),
                             static_cast<uint16_t>(std::clamp(profile.Resampling.ResolutionVertDPI, 0, 65535)));
    }
    if (has(mbCompressionLevels) || has(mbEqualizer) || has(mbSelCompressionLevels) || has(mbSelEqualizer))
        own.EqualizerFullControl = profile.EqualizerFullControl;
    if (has(mbResizing)) {
        own.Resampling.Aspect = profile.Resampling.Aspect;
        own.Resampling.LastFlag = profile.Resampling.LastFlag;
        // This runs after the resolution step, so the record's DPI follow the densities just set
        // rather than the profile's numbers.
        own.Resampling.ResolutionHorzDPI = Settings_.XDensity();
        own.Resampling.ResolutionVertDPI = Settings_.YDensity();
    }
    if (SourceDocument_ != nullptr)
        SourceDocument_->ChangeSettings()->Profile().DoAutoRotate = profile.DoAutoRotate;
    else
        own.DoAutoRotate = profile.DoAutoRotate;

    if (has(mbWatermarks)) {
        const int32_t count = std::clamp(profile.NumOverlays, 0, kMaxOverlays);
        // Overlays are rebuilt only when their number changes; with equal numbers the existing
        // objects stay and only their records are replaced.
        const bool recreate = static_cast<int32_t>(Overlays_.size()) != count;
        if (recreate) {
            DeleteAllOverlays();
            for (int32_t i = 0; i < count; ++i)
                AddOverlay();
        }
        for (int32_t i = 0; i < count; ++i) {
            TOverlay& overlay = *Overlays_[i];
            const TOverlayRecord& record = profile.Overlays[i];
            // The edit flags compare the old record with the new one, so they must be taken before
            // the assignment below overwrites it.
            overlay.State |= OverlayEditFlags(overlay.Record, record);
            overlay.Record = record;
        }
    }

    if (has(mbRotation) || has(mbOtherModifications)) {
        auto passes = [&](const TModifierEntry& entry) {
            return entry.ModifyType == mtRotate ? has(mbRotation) : has(mbOtherModifications);
        };
        const int32_t count = std::clamp(profile.NumModifiers, 0, kMaxModifiers);
        // A document that already has modifiers takes the profile's entries through
        // AddModification, walking the list from last to first; an empty one takes them directly,
        // first to last, each marked not applied.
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

    // The selection units are replaced only when the data's second element is positive; otherwise
    // the document keeps its current units.
    if (has(mbSelections) && profile.SelectionData[1] > 0)
        SelectionUnits_ = DecodeSelectionUnits(profile.SelectionData);

    ProfileApplied_ = true;
}

bool TJPEGImage::ResetParameterGroup(int group)
{
    const TSettingsChange announce(Settings_, Changes_);  // when the function ends
    // Group 6 clears the watermarks and always reports no change; groups outside 0..6 do nothing
    // and also report none, though the change announcement still runs.
    if (group == 6) {
        DeleteAllOverlays();
        return false;
    }
    if (group < 0 || group > 5)
        return false;
    // Groups 0, 2 and 4 are the whole picture's levels, equalizer and prefilter; 1, 3 and 5 the
    // selected area's.
    const auto area = static_cast<TSettingsArea>(group % 2);
    TAreaLevels levels = Settings_.Levels(area);
    const TAreaLevels before = levels;
    bool changed = false;
    // Example: group 3 gives area 3 % 2 = 1 and case 3 / 2 = 1, clearing the selected area's
    // equalizer bands.
    switch (group / 2) {
    case 0:
        levels.LumQuality = levels.ChromQuality = 50;
        changed = levels != before;
        if (area == TSettingsArea::Selected) {
            // Checked before the assignment, so a threshold already at 50 does not count as a
            // change.
            changed = changed || Settings_.Profile().SelThreshold != 50;
            Settings_.Profile().SelThreshold = 50;
        }
        break;
    case 1:
        levels.Bands = {};
        changed = levels != before;
        break;
    default:
        // Only switching a filter off counts as a change; its strengths and radius go back too.
        changed = levels.ActiveFilter != 0;
        levels.ActiveFilter = 0;
        levels.FilterRadius = 5;
        Settings_.FilterStrengths(area).Reset();
        break;
    }
    Settings_.SetLevels(area, levels);
    return changed;
}

}  // namespace lumbrisk
