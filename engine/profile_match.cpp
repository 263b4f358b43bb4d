/*
 * Decides whether a document's current profile follows a stored candidate by comparing, for each
 * group bit set in the candidate's MatchMask, the fields that group covers, and the metadata keep
 * mask in every case. Group checks chain through one running flag, so once a group differs the
 * later comparisons are skipped. The modifier list is handled apart: the rotation group compares
 * only the last rotation entry, the other-modifications group compares the remaining entries with
 * rotations stepped over, and with both groups selected the whole used list must be equal entry
 * for entry.
 */
#include "engine/profile_match.h"

#include <algorithm>

namespace lumbrisk {

namespace {

// The modifier count used as an index bound: a NumModifiers below zero or above kMaxModifiers is
// clamped, so the loops below never step outside the Modifiers array.
int32_t UsedModifiers(const TJPEGProfile& profile)
{
    return std::clamp(profile.NumModifiers, 0, kMaxModifiers);
}

// The last rotation entry of the list, or nullptr.
const TModifierEntry* LastRotation(const TJPEGProfile& profile)
{
    const TModifierEntry* last = nullptr;
    for (int32_t i = 0; i < UsedModifiers(profile); ++i)
        if (profile.Modifiers[i].ModifyType == mtRotate)
            last = &profile.Modifiers[i];
    return last;
}

bool RotationsMatch(const TJPEGProfile& a, const TJPEGProfile& b)
{
    // Only the final rotation entry counts, so lists whose earlier rotation entries differ still
    // match when their last ones agree in Value1 and Applied; when neither list has a rotation
    // they match too.
    const TModifierEntry* first = LastRotation(a);
    const TModifierEntry* second = LastRotation(b);
    if ((first == nullptr) != (second == nullptr))
        return false;
    return first == nullptr || (first->Value1 == second->Value1 && first->Applied == second->Applied);
}

bool AllModifiersMatch(const TJPEGProfile& a, const TJPEGProfile& b)
{
    // Both used counts must agree before std::equal reads count entries from b, so b is never read
    // past its own used part.
    const int32_t count = UsedModifiers(a);
    return count == UsedModifiers(b) &&
           std::equal(a.Modifiers.begin(), a.Modifiers.begin() + count, b.Modifiers.begin());
}

// Walks both lists past rotation entries; entries left over when one list ends are not compared.
bool OtherModifiersMatch(const TJPEGProfile& a, const TJPEGProfile& b)
{
    const int32_t endA = UsedModifiers(a);
    const int32_t endB = UsedModifiers(b);
    int32_t i = 0;
    int32_t j = 0;
    // Each pass steps over at most one rotation entry per list, then compares the next entries.
    // Example: a = [rotate, X] and b = [X]: i moves to 1, neither list is done, a[1] equals b[0],
    // and the loop ends with both indexes at their ends, returning true.
    while (i < endA && j < endB) {
        if (a.Modifiers[i].ModifyType == mtRotate)
            ++i;
        if (b.Modifiers[j].ModifyType == mtRotate)
            ++j;
        const bool doneA = i >= endA;
        const bool doneB = j >= endB;
        // A list that runs out right after a skipped rotation while the other still has an entry
        // is a mismatch.
        if (doneA != doneB)
            return false;
        if (doneA)
            break;
        if (!(a.Modifiers[i] == b.Modifiers[j]))
            return false;
        ++i;
        ++j;
    }
    return true;
}

bool OverlaysMatch(const TJPEGProfile& a, const TJPEGProfile& b)
{
    // The raw counts must be equal, while the clamped count only bounds how many records
    // std::equal reads.
    const int32_t count = std::clamp(a.NumOverlays, 0, kMaxOverlays);
    return a.NumOverlays == b.NumOverlays &&
           std::equal(a.Overlays.begin(), a.Overlays.begin() + count, b.Overlays.begin());
}

bool FilterMatches(int32_t filterA, uint8_t valueA, int32_t radiusA, int32_t filterB, uint8_t valueB, int32_t radiusB)
{
    // When the candidate's filter is off (zero or below) only the filter selections need to agree;
    // strength and radius are compared just for an active filter.
    return filterA == filterB && (filterB <= 0 || (valueA == valueB && radiusA == radiusB));
}

}  // namespace

bool ProfilesMatch(const TJPEGProfile& current, const TJPEGProfile& candidate)
{
    const TJPEGProfile& a = current;
    const TJPEGProfile& b = candidate;
    const uint32_t mask = candidate.MatchMask;
    auto has = [mask](int bit) { return (mask & MaskBit(bit)) != 0; };
    bool match = true;
    if (has(mbCompressionLevels))
        match = match && a.LumQuality == b.LumQuality && a.ChromQuality == b.ChromQuality &&
                a.EqualizerFullControl == b.EqualizerFullControl;
    if (has(mbEqualizer))
        match = match && a.QualityEqualizerBand == b.QualityEqualizerBand &&
                a.EqualizerFullControl == b.EqualizerFullControl;
    if (has(mbTargetValue))
        match = match && a.ComprRatio == b.ComprRatio && a.TargetFileSize == b.TargetFileSize;
    if (has(mbPrefiltering))
        match = match && FilterMatches(a.ActiveFilter, a.FilterValue, a.FilterRadius, b.ActiveFilter, b.FilterValue,
                                       b.FilterRadius);
    if (has(mbGrayscale))
        match = match && a.Grayscale == b.Grayscale;
    if (has(mbProgressive))
        match = match && a.ProgressiveEncoding == b.ProgressiveEncoding;
    if (has(mbPrecision))
        match = match && a.Precision == b.Precision;
    if (has(mbIntegrityMarks))
        match = match && a.RestartInterval == b.RestartInterval;
    if (has(mbTextComments))
        match = match && a.Comments == b.Comments;
    if (has(mbSelCompressionLevels))
        match = match && a.SelectiveCompression == b.SelectiveCompression &&
                (!b.SelectiveCompression ||
                 (a.SelLumQuality == b.SelLumQuality && a.SelChromQuality == b.SelChromQuality &&
                  a.SelThreshold == b.SelThreshold && a.EqualizerFullControl == b.EqualizerFullControl));
    if (has(mbSelEqualizer))
        match = match && a.SelQualityEqualizerBand == b.SelQualityEqualizerBand &&
                a.EqualizerFullControl == b.EqualizerFullControl;
    if (has(mbSelPrefiltering))
        match = match && FilterMatches(a.SelActiveFilter, a.SelFilterValue, a.SelFilterRadius, b.SelActiveFilter,
                                       b.SelFilterValue, b.SelFilterRadius);
    if (has(mbSelections))
        match = match && a.SelectionData == b.SelectionData;
    if (has(mbResizing)) {
        const TResamplingRecord& x = a.Resampling;
        const TResamplingRecord& y = b.Resampling;
        match = match && x.ResamplingPurpose == y.ResamplingPurpose && x.ResamplingWidth == y.ResamplingWidth &&
                x.ResamplingHeight == y.ResamplingHeight && x.ResamplingWUnits == y.ResamplingWUnits &&
                x.ResamplingHUnits == y.ResamplingHUnits && x.Aspect == y.Aspect;
    }
    if (has(mbResolution))
        match = match && a.Resampling.ResolutionHorzDPI == b.Resampling.ResolutionHorzDPI &&
                a.Resampling.ResolutionVertDPI == b.Resampling.ResolutionVertDPI;
    if (has(mbWatermarks))
        match = match && OverlaysMatch(a, b);
    if (has(mbRotation))
        match = match && RotationsMatch(a, b);
    // With both modifier groups selected the exact list is required, which already covers
    // rotations; with only the other group, rotations are stepped over.
    if (has(mbRotation) && has(mbOtherModifications))
        match = match && AllModifiersMatch(a, b);
    else if (has(mbOtherModifications))
        match = match && OtherModifiersMatch(a, b);
    if (has(mbCompressionMode))
        match = match && a.CompressionMode == b.CompressionMode;
    return match && a.KeepJPEGDataMask == b.KeepJPEGDataMask;
}

}  // namespace lumbrisk
