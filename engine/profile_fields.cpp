/*
 * Describes every scalar field of a compression profile as one static table of descriptors. Each
 * descriptor pairs a key, section, file format, clamp range and two defaults with a getter and a
 * setter, both generated from templates over pointers to members. Every value passes through those
 * accessors as an int64_t, so callers can walk the table without knowing member types.
 * ProfileFields exposes the table in order, FindProfileField looks up one entry by key, and
 * DefaultProfile builds a new document's profile by writing each entry's DocumentDefault.
 */
#include "engine/profile_fields.h"

#include <array>
#include <cmath>
#include <limits>

#include "common/rounding.h"

namespace lumbrisk {

namespace {

// Reads a direct member of the profile and widens it to int64_t, so that every field shares the
// same getter signature.
template <auto Member>
int64_t GetMember(const TJPEGProfile& profile)
{
    return static_cast<int64_t>(profile.*Member);
}

// Writes a direct member by narrowing with static_cast to the member's own type. Nothing is
// range-checked here, so any clamping has to happen before the call. For a bool member, any
// nonzero value becomes true.
template <auto Member>
void SetMember(TJPEGProfile& profile, int64_t value)
{
    using FieldType = std::remove_reference_t<decltype(profile.*Member)>;
    profile.*Member = static_cast<FieldType>(value);
}

// Reads element Index of an array member, such as one equalizer band, widened to int64_t.
template <auto Member, int Index>
int64_t GetBand(const TJPEGProfile& profile)
{
    return (profile.*Member)[Index];
}

// Stores into one array element as int8_t. The table's −50..50 clamp range for bands fits that
// type.
template <auto Member, int Index>
void SetBand(TJPEGProfile& profile, int64_t value)
{
    (profile.*Member)[Index] = static_cast<int8_t>(value);
}

// Same as GetMember, but the member lives inside the profile's Resampling record.
template <auto Member>
int64_t GetResampling(const TJPEGProfile& profile)
{
    return profile.Resampling.*Member;
}

// Every resampling member is written through an int32_t cast, whatever its declared type.
template <auto Member>
void SetResampling(TJPEGProfile& profile, int64_t value)
{
    profile.Resampling.*Member = static_cast<int32_t>(value);
}

// The ratio is held as a float; the table deals in thousandths so that it stays integral.
int64_t GetRatio(const TJPEGProfile& profile)
{
    // Example: a ratio of 50.0f gives 50000, and 12.3456f gives 12345.6…, which rounds to 12346.
    return RoundHalfEven(static_cast<long double>(profile.ComprRatio) * 1000);
}

// Scales in long double and then narrows to float, so 50000 gives 50.0f. A round trip through the
// table keeps about three decimals of the ratio.
void SetRatio(TJPEGProfile& profile, int64_t thousandths)
{
    profile.ComprRatio = static_cast<float>(thousandths * 0.001L);
}

// Together with kNoMax, spans the whole int64_t range, so clamping leaves the value unchanged.
// Only the member type's own conversion in the setter bounds it.
constexpr int64_t kNoMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kNoMax = std::numeric_limits<int64_t>::max();
// The clamp ceiling for Unsigned fields, 2^32−1, which matches the reader's 32-bit mask.
constexpr int64_t kUnsignedMax = 0xFFFFFFFF;

using S = TProfileSection;
using F = TFileFormat;
using T = TFieldTransfer;

// Expands to five consecutive descriptors with keys Stem "1" to Stem "5" for array indices 0 to 4.
// Each is clamped to −50..50, has both defaults at 0 and uses the default Group transfer.
#define LUMBRISK_BAND_FIELDS(Stem, Member, Section, Bit)                                                               \
    TProfileField{Stem "1", Section, F::Integer, GetBand<Member, 0>, SetBand<Member, 0>, -50, 50, 0, 0, Bit},          \
        TProfileField{Stem "2", Section, F::Integer, GetBand<Member, 1>, SetBand<Member, 1>, -50, 50, 0, 0, Bit},      \
        TProfileField{Stem "3", Section, F::Integer, GetBand<Member, 2>, SetBand<Member, 2>, -50, 50, 0, 0, Bit},      \
        TProfileField{Stem "4", Section, F::Integer, GetBand<Member, 3>, SetBand<Member, 3>, -50, 50, 0, 0, Bit},      \
        TProfileField                                                                                                  \
    {                                                                                                                  \
        Stem "5", Section, F::Integer, GetBand<Member, 4>, SetBand<Member, 4>, -50, 50, 0, 0, Bit                      \
    }

// Entries are listed in profile-file order within each section, and MatchMask comes first so that
// a reader walking in order has it before the resolution fields that test it. Only MatchMask and
// KeepJPEGDataMask lack a FileDefault, so only for them does a missing key keep the current value.
// The two defaults may differ: DoAutoRotate starts at 0 in a new document but reads as 1 from a
// file lacking the key, and FilterRadius is 5 against 3. SelectiveCompression opens the Selective
// section.
const std::array kFields = {
    TProfileField{"MatchMask", S::Main, F::Unsigned, GetMember<&TJPEGProfile::MatchMask>,
                  SetMember<&TJPEGProfile::MatchMask>, 0, kUnsignedMax, kDefaultMatchMask, std::nullopt, -1},
    TProfileField{"ManualSet", S::Main, F::Unsigned, GetMember<&TJPEGProfile::ManualSet>,
                  SetMember<&TJPEGProfile::ManualSet>, 0, kUnsignedMax, 0, 0, -1},
    TProfileField{"KeepJPEGDataMask", S::Main, F::Unsigned, GetMember<&TJPEGProfile::KeepJPEGDataMask>,
                  SetMember<&TJPEGProfile::KeepJPEGDataMask>, 0, kUnsignedMax, kDefaultKeepJPEGDataMask, std::nullopt,
                  -1},
    TProfileField{"CompressionMode", S::Main, F::Integer, GetMember<&TJPEGProfile::CompressionMode>,
                  SetMember<&TJPEGProfile::CompressionMode>, 0, 2, 0, 0, mbCompressionLevels},
    TProfileField{"LumCompressionLevel", S::Main, F::Level, GetMember<&TJPEGProfile::LumQuality>,
                  SetMember<&TJPEGProfile::LumQuality>, 1, 100, 50, 50, mbCompressionLevels},
    TProfileField{"ChromCompressionLevel", S::Main, F::Level, GetMember<&TJPEGProfile::ChromQuality>,
                  SetMember<&TJPEGProfile::ChromQuality>, 1, 100, 50, 50, mbCompressionLevels},
    TProfileField{"ComprRatio", S::Main, F::Ratio, GetRatio, SetRatio, kNoMin, kNoMax, 50000, 0, mbTargetValue,
                  T::Folded},
    TProfileField{"TargetFileSize", S::Main, F::Integer, GetMember<&TJPEGProfile::TargetFileSize>,
                  SetMember<&TJPEGProfile::TargetFileSize>, kNoMin, kNoMax, 100, 0, mbTargetValue, T::Folded},
    LUMBRISK_BAND_FIELDS("QualityEqualizerBand", &TJPEGProfile::QualityEqualizerBand, S::Main, mbEqualizer),
    TProfileField{"ActiveFilter", S::Main, F::Integer, GetMember<&TJPEGProfile::ActiveFilter>,
                  SetMember<&TJPEGProfile::ActiveFilter>, 0, 5, 0, 0, mbPrefiltering},
    TProfileField{"FilterValue", S::Main, F::Integer, GetMember<&TJPEGProfile::FilterValue>,
                  SetMember<&TJPEGProfile::FilterValue>, 0, 100, 50, 0, mbPrefiltering, T::Folded},
    TProfileField{"FilterRadius", S::Main, F::Integer, GetMember<&TJPEGProfile::FilterRadius>,
                  SetMember<&TJPEGProfile::FilterRadius>, 1, 8, 5, 3, mbPrefiltering},
    TProfileField{"Grayscale", S::Main, F::Boolean, GetMember<&TJPEGProfile::Grayscale>,
                  SetMember<&TJPEGProfile::Grayscale>, kNoMin, kNoMax, 0, 0, mbGrayscale, T::Folded},
    TProfileField{"ProgressiveEncoding", S::Main, F::Boolean, GetMember<&TJPEGProfile::ProgressiveEncoding>,
                  SetMember<&TJPEGProfile::ProgressiveEncoding>, kNoMin, kNoMax, 0, 0, mbProgressive},
    TProfileField{"Precision", S::Main, F::Integer, GetMember<&TJPEGProfile::Precision>,
                  SetMember<&TJPEGProfile::Precision>, kNoMin, kNoMax, 0, 0, mbPrecision, T::Folded},
    TProfileField{"RestartInterval", S::Main, F::Unsigned, GetMember<&TJPEGProfile::RestartInterval>,
                  SetMember<&TJPEGProfile::RestartInterval>, kNoMin, kNoMax, 0, 0, mbIntegrityMarks},
    TProfileField{"EqualizerFullControl", S::Main, F::Boolean, GetMember<&TJPEGProfile::EqualizerFullControl>,
                  SetMember<&TJPEGProfile::EqualizerFullControl>, kNoMin, kNoMax, 0, 0, -1, T::Folded},
    TProfileField{"ResamplingPurpose", S::Resampling, F::Integer, GetResampling<&TResamplingRecord::ResamplingPurpose>,
                  SetResampling<&TResamplingRecord::ResamplingPurpose>, 0, 1, 0, 0, mbResizing},
    TProfileField{"ResamplingWidth", S::Resampling, F::Integer, GetResampling<&TResamplingRecord::ResamplingWidth>,
                  SetResampling<&TResamplingRecord::ResamplingWidth>, kNoMin, kNoMax, 0, 0, mbResizing},
    TProfileField{"ResamplingHeight", S::Resampling, F::Integer, GetResampling<&TResamplingRecord::ResamplingHeight>,
                  SetResampling<&TResamplingRecord::ResamplingHeight>, kNoMin, kNoMax, 0, 0, mbResizing},
    TProfileField{"ResamplingWUnits", S::Resampling, F::Integer, GetResampling<&TResamplingRecord::ResamplingWUnits>,
                  SetResampling<&TResamplingRecord::ResamplingWUnits>, 0, 2, 0, 0, mbResizing},
    TProfileField{"ResamplingHUnits", S::Resampling, F::Integer, GetResampling<&TResamplingRecord::ResamplingHUnits>,
                  SetResampling<&TResamplingRecord::ResamplingHUnits>, 0, 2, 0, 0, mbResizing},
    TProfileField{"ResamplingMethod", S::Resampling, F::Integer, GetResampling<&TResamplingRecord::ResamplingMethod>,
                  SetResampling<&TResamplingRecord::ResamplingMethod>, 0, 3, 0, 0, mbResizing},
    TProfileField{"ResamplingFidLevel", S::Resampling, F::Integer,
                  GetResampling<&TResamplingRecord::ResamplingFidLevel>,
                  SetResampling<&TResamplingRecord::ResamplingFidLevel>, 0, 256, 0, 256, mbResizing},
    TProfileField{"ResolutionHorzDPI", S::Resampling, F::Integer, GetResampling<&TResamplingRecord::ResolutionHorzDPI>,
                  SetResampling<&TResamplingRecord::ResolutionHorzDPI>, 0, 32000, 96, 0, mbResolution, T::Folded},
    TProfileField{"ResolutionVertDPI", S::Resampling, F::Integer, GetResampling<&TResamplingRecord::ResolutionVertDPI>,
                  SetResampling<&TResamplingRecord::ResolutionVertDPI>, 0, 32000, 96, 0, mbResolution, T::Folded},
    TProfileField{"SelectiveCompression", S::Selective, F::Boolean, GetMember<&TJPEGProfile::SelectiveCompression>,
                  SetMember<&TJPEGProfile::SelectiveCompression>, kNoMin, kNoMax, 0, 0, mbSelCompressionLevels},
    TProfileField{"SelLumCompressionLevel", S::Selective, F::Level, GetMember<&TJPEGProfile::SelLumQuality>,
                  SetMember<&TJPEGProfile::SelLumQuality>, 1, 100, 50, 50, mbSelCompressionLevels},
    TProfileField{"SelChromCompressionLevel", S::Selective, F::Level, GetMember<&TJPEGProfile::SelChromQuality>,
                  SetMember<&TJPEGProfile::SelChromQuality>, 1, 100, 50, 50, mbSelCompressionLevels},
    TProfileField{"SelThreshold", S::Selective, F::Integer, GetMember<&TJPEGProfile::SelThreshold>,
                  SetMember<&TJPEGProfile::SelThreshold>, 0, 100, 50, 50, mbSelCompressionLevels},
    LUMBRISK_BAND_FIELDS("SelQualityEqualizerBand", &TJPEGProfile::SelQualityEqualizerBand, S::Selective,
                         mbSelEqualizer),
    TProfileField{"SelActiveFilter", S::Selective, F::Integer, GetMember<&TJPEGProfile::SelActiveFilter>,
                  SetMember<&TJPEGProfile::SelActiveFilter>, 0, 5, 0, 0, mbSelPrefiltering},
    TProfileField{"SelFilterValue", S::Selective, F::Integer, GetMember<&TJPEGProfile::SelFilterValue>,
                  SetMember<&TJPEGProfile::SelFilterValue>, 0, 100, 50, 0, mbSelPrefiltering, T::Folded},
    TProfileField{"SelFilterRadius", S::Selective, F::Integer, GetMember<&TJPEGProfile::SelFilterRadius>,
                  SetMember<&TJPEGProfile::SelFilterRadius>, 1, 8, 5, 3, mbSelPrefiltering},
    TProfileField{"DoAutoRotate", S::Tail, F::Boolean, GetMember<&TJPEGProfile::DoAutoRotate>,
                  SetMember<&TJPEGProfile::DoAutoRotate>, kNoMin, kNoMax, 0, 1, -1, T::Folded},
};

#undef LUMBRISK_BAND_FIELDS

}  // namespace

// The span views a static array, so it stays valid for the whole program run.
std::span<const TProfileField> ProfileFields()
{
    return kFields;
}

// Scans the table in order with an exact, case-sensitive comparison and returns the first match.
// An unknown key gives nullptr. This differs from TProfileKeys, which lowercases its keys.
const TProfileField* FindProfileField(std::string_view key)
{
    for (const TProfileField& field : kFields)
        if (field.Key == key)
            return &field;
    return nullptr;
}

// Starts from a default-constructed record, so members outside the table keep whatever that
// construction gives them.
TJPEGProfile DefaultProfile()
{
    TJPEGProfile profile;
    // DocumentDefault is stored without clamping. For example, ComprRatio's 50000 becomes 50.0f,
    // and both quality fields become 50.
    for (const TProfileField& field : kFields)
        field.Set(profile, field.DocumentDefault);
    return profile;
}

}  // namespace lumbrisk
