/*
 * Maps the preferences record and the stored batch options to named settings through two tables of
 * member pointers with their defaults. One visitor per action (default, read, write) dispatches on
 * each member's type. Because defaults and read fallbacks come from the same entries, a fresh
 * record equals what an empty store loads. Loading resets both records and reads them in two
 * separately guarded blocks. Saving writes every field, then the interface mode, and then flushes.
 * The interface mode stays outside the tables because it may also be stored in an older two-flag
 * form.
 */
#include "batch/preferences.h"

#include <array>
#include <charconv>
#include <exception>
#include <string_view>
#include <type_traits>
#include <variant>

#include "bitmap/picture_limits.h"

namespace lumbrisk {
namespace {

// One stored value: its name in the store, the member it backs and its default.
template <typename Record>
struct TStoredField {
    using TMember = std::variant<bool Record::*, uint8_t Record::*, int32_t Record::*, uint32_t Record::*,
                                 int64_t Record::*, std::string Record::*>;
    std::string_view StoreName;
    TMember Member;
    int64_t DefaultNumber = 0;  // booleans: 0 or 1
    std::string_view DefaultText = {};
    // Counted in UTF-8 characters through FirstCharacters, not in bytes.
    std::size_t MaxCharacters = 0;  // texts: 0 for no limit
    // The store keeps the negation, and every save writes it as set ("ParamsSaved").
    bool InvertedAndSavedSet = false;
};

using TPrefsField = TStoredField<TPrefsRecord>;
using TBatchField = TStoredField<TBatchProcOptions>;

// Table order is the order of reading and writing, so a store failure midway leaves the later
// entries at their defaults on load. int64_t{2} << 30 is 2147483648, which does not fit in 32
// bits; WorkingMemoryLimit is int64_t and so goes through the decimal-text path.
const std::array kPrefsFields = {
    TPrefsField{"ParamsSaved", &TPrefsRecord::FirstRun, 1, {}, 0, true},
    TPrefsField{"SaveWindowSize", &TPrefsRecord::SaveWindowSize, 1},
    TPrefsField{"SaveWindowPos", &TPrefsRecord::SaveWindowPos, 1},
    TPrefsField{"SaveToolbarsPos", &TPrefsRecord::SaveToolbarsPos, 1},
    TPrefsField{"ShowTips", &TPrefsRecord::ShowTips, 1},
    TPrefsField{"FlatButtons", &TPrefsRecord::FlatButtons, 1},
    TPrefsField{"HiliteButtons", &TPrefsRecord::HiliteButtons, 1},
    TPrefsField{"EmailMethod", &TPrefsRecord::EmailMethod, 0},
    TPrefsField{"InitComprParams", &TPrefsRecord::InitComprParams, 0},
    TPrefsField{"NameDefProfile", &TPrefsRecord::NameDefProfile, 0, "", 64},
    TPrefsField{"ComprPriority", &TPrefsRecord::ComprPriority, 2},
    TPrefsField{"ComprDelay", &TPrefsRecord::ComprDelay, 1500},
    TPrefsField{"ComprRatioMaxNumAppr", &TPrefsRecord::ComprRatioMaxNumAppr, 10},
    TPrefsField{"ComprRatioMaxDiff", &TPrefsRecord::ComprRatioMaxDiff, 5},
    TPrefsField{"ExtraOptimization", &TPrefsRecord::ExtraOptimization, 1},
    TPrefsField{"KeepOrigDatetime", &TPrefsRecord::KeepOrigDatetime, 1},
    TPrefsField{"ImageInfoOptions", &TPrefsRecord::ImageInfoOptions, 4},
    TPrefsField{"WarnToSave", &TPrefsRecord::WarnToSave, 1},
    TPrefsField{"InitWindowSize", &TPrefsRecord::InitWindowSize, 2},
    TPrefsField{"InitImagesArrangement", &TPrefsRecord::InitImagesArrangement, 0},
    TPrefsField{"InitImageScale", &TPrefsRecord::InitImageScale, 0},
    TPrefsField{"AutoComprOnAccept", &TPrefsRecord::AutoComprOnAccept, 0},
    TPrefsField{"ConnectedLevels", &TPrefsRecord::ConnectedLevels, 0},
    TPrefsField{"KeepMetadataOptions", &TPrefsRecord::KeepMetadataOptions, 0x10000},
    TPrefsField{"CropAspect", &TPrefsRecord::CropAspect, 3},
    TPrefsField{"CropWidth", &TPrefsRecord::CropWidth, 50},
    TPrefsField{"CropHeight", &TPrefsRecord::CropHeight, 50},
    TPrefsField{"RedEyeRadius", &TPrefsRecord::RedEyeRadius, 5},
    TPrefsField{"LargeButtons", &TPrefsRecord::LargeButtons, 1},
    TPrefsField{"CloseAfterSaving", &TPrefsRecord::CloseAfterSaving, 0},
    TPrefsField{"ImageBrowseDirection", &TPrefsRecord::ImageBrowseDirection, 1},
    TPrefsField{"AutoRotate", &TPrefsRecord::AutoRotate, 1},
    TPrefsField{"SharingUserID", &TPrefsRecord::SharingUserID, 0, "", 8},
    TPrefsField{"QResizeIndex", &TPrefsRecord::QResizeIndex, 4},
    TPrefsField{"QResizeSize", &TPrefsRecord::QResizeSize, 0},
    TPrefsField{"WorkingMemoryLimit", &TPrefsRecord::WorkingMemoryLimit, int64_t{2} << 30},
    TPrefsField{"BatchWorkers", &TPrefsRecord::BatchWorkers, 0},
};

// Text entries default to empty text. SrcFolder, Upload, SharingUserID, GalleryID, UIMode and
// ForceJpgExt have no entry, so only UIMode, handled separately, is read or written for them.
const std::array kBatchFields = {
    TBatchField{"BatchDestFolder", &TBatchProcOptions::DestFolder},
    TBatchField{"BatchDestFoldersList", &TBatchProcOptions::DestFoldersList},
    TBatchField{"BatchProfile", &TBatchProcOptions::ProfileFile},
    TBatchField{"BatchFNContOrig", &TBatchProcOptions::FNContOrig, 1},
    TBatchField{"BatchFNPrefType", &TBatchProcOptions::FNPrefType, 0},
    TBatchField{"BatchFNSufType", &TBatchProcOptions::FNSufType, 0},
    TBatchField{"BatchFNPrefix", &TBatchProcOptions::FNPrefix},
    TBatchField{"BatchFNSuffix", &TBatchProcOptions::FNSuffix},
    TBatchField{"BatchFNPrefInitN", &TBatchProcOptions::FNPrefInitN, 1},
    TBatchField{"BatchFNSufInitN", &TBatchProcOptions::FNSufInitN, 1},
    TBatchField{"BatchFNLeadZeroes", &TBatchProcOptions::FNLeadZeroes, 0},
    TBatchField{"BatchFNLeadZeroesN", &TBatchProcOptions::FNLeadZeroesN, 4},
};

// The interface mode is stored as "BatchUIMode"; older stores kept two flags instead.
constexpr std::string_view kUIModeName = "BatchUIMode";
// The older flags are only read, when no BatchUIMode value exists, and are never written.
constexpr std::string_view kMinimizedWindowName = "BatchMinWnd";
constexpr std::string_view kForegroundName = "BatchFGProcess";

}  // namespace

uint64_t WorkingMemoryLimitBytes(int64_t workingMemoryLimit)
{
    // Example: 0 or -5 gives kNoWorkingMemoryLimit, while 1048576 gives 1048576.
    return workingMemoryLimit > 0 ? static_cast<uint64_t>(workingMemoryLimit) : kNoWorkingMemoryLimit;
}

// A character is counted at each byte that is not a continuation byte (10xxxxxx). The text is cut
// just before the lead byte that would exceed the limit, so no multi-byte character is split.
// Example: "aé b" with maximum 2 counts 'a' and the lead byte of 'é', skips its continuation byte,
// and cuts at the space, giving "aé". A maximum of 0 gives an empty text.
std::string FirstCharacters(std::string text, std::size_t maximum)
{
    std::size_t characters = 0;
    for (std::size_t index = 0; index < text.size(); ++index) {
        if ((static_cast<unsigned char>(text[index]) & 0xC0) == 0x80)
            continue;  // continuation byte
        if (characters++ == maximum) {
            text.resize(index);
            break;
        }
    }
    return text;
}

namespace {

// A 64-bit value kept as decimal text like the store's integers: an optional sign, then digits.
int64_t ReadInteger64(const TSettingsStore& store, std::string_view name, int64_t defaultValue)
{
    const std::string text = store.ReadString(name);
    std::string_view digits = text;
    // from_chars accepts a leading '-' but not '+', so one '+' is dropped first. "+-5" keeps its
    // '+' and fails, and "++5" fails after losing one.
    if (digits.starts_with('+') && !digits.starts_with("+-"))
        digits.remove_prefix(1);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text must parse: trailing characters or a value out of the int64_t range give the
    // default.
    return error == std::errc() && end == digits.data() + digits.size() ? value : defaultValue;
}

// Text members take DefaultText and all others take DefaultNumber converted, so a bool gets true
// for any nonzero default.
template <typename Record>
void SetDefault(const TStoredField<Record>& field, Record& record)
{
    std::visit(
        [&](auto member) {
            using TValue = std::remove_cvref_t<decltype(record.*member)>;
            if constexpr (std::is_same_v<TValue, std::string>)
                record.*member = std::string(field.DefaultText);
            else
                record.*member = static_cast<TValue>(field.DefaultNumber);
        },
        field.Member);
}

template <typename Record>
void ReadField(const TSettingsStore& store, const TStoredField<Record>& field, Record& record)
{
    std::visit(
        [&](auto member) {
            using TValue = std::remove_cvref_t<decltype(record.*member)>;
            // The table default is passed to every read, so an absent value loads as its default.
            if constexpr (std::is_same_v<TValue, std::string>) {
                std::string text = store.ReadString(field.StoreName, field.DefaultText);
                // The limit is applied after reading, so an over-long stored text is shortened
                // rather than refused.
                record.*member = field.MaxCharacters > 0 ? FirstCharacters(std::move(text), field.MaxCharacters) : text;
            } else if constexpr (std::is_same_v<TValue, bool>) {
                const bool defaultValue = field.DefaultNumber != 0;
                // An inverted flag reads the stored value with the negated default and negates it.
                // FirstRun (default 1) reads as !false, true, while ParamsSaved is absent, and as
                // false once a save has written it as true.
                record.*member = field.InvertedAndSavedSet ? !store.ReadBool(field.StoreName, !defaultValue)
                                                           : store.ReadBool(field.StoreName, defaultValue);
            } else if constexpr (std::is_same_v<TValue, int64_t>) {
                // 64-bit values bypass ReadInteger, which takes an int32_t default here, so values
                // beyond 32 bits such as the 2147483648 default are not cut.
                record.*member = ReadInteger64(store, field.StoreName, field.DefaultNumber);
            } else {
                // 8-bit fields keep the low byte, bit sets the 32 bits, as the store's integers.
                record.*member =
                    static_cast<TValue>(store.ReadInteger(field.StoreName, static_cast<int32_t>(field.DefaultNumber)));
            }
        },
        field.Member);
}

// Mirrors ReadField: int64_t members go out as decimal text for ReadInteger64, and inverted flags
// are always written as true. uint32_t bit sets are cast to int32_t, a modular conversion that the
// reading cast undoes.
template <typename Record>
void WriteField(TSettingsStore& store, const TStoredField<Record>& field, const Record& record)
{
    std::visit(
        [&](auto member) {
            using TValue = std::remove_cvref_t<decltype(record.*member)>;
            if constexpr (std::is_same_v<TValue, std::string>)
                store.WriteString(field.StoreName, record.*member);
            else if constexpr (std::is_same_v<TValue, bool>)
                store.WriteBool(field.StoreName, field.InvertedAndSavedSet ? true : record.*member);
            else if constexpr (std::is_same_v<TValue, int64_t>)
                store.WriteString(field.StoreName, std::to_string(record.*member));
            else
                store.WriteInteger(field.StoreName, static_cast<int32_t>(record.*member));
        },
        field.Member);
}

// Reopens only when the store is closed or positioned on another key. The comparison is against
// the normalized program path, so repeated calls keep the open key.
void OpenProgramKey(TSettingsStore& store)
{
    if (!store.IsOpen() || store.CurrentKeyPath() != NormalizeKeyPath(kLumbriskKeyPath))
        store.Open(kLumbriskKeyPath);
}

// A stored BatchUIMode of 0 or more wins and is narrowed to its low byte. Otherwise, a set
// minimized flag gives 2. Failing that, the foreground flag gives 0 when set or absent, and 1 when
// cleared.
uint8_t ReadUIMode(const TSettingsStore& store)
{
    const int32_t stored = store.ReadInteger(kUIModeName, -1);
    if (stored >= 0)
        return static_cast<uint8_t>(stored);
    if (store.ReadBool(kMinimizedWindowName, false))
        return 2;
    return store.ReadBool(kForegroundName, true) ? 0 : 1;
}

}  // namespace

TPrefsRecord::TPrefsRecord()
{
    for (const TPrefsField& field : kPrefsFields)
        SetDefault(field, *this);
}

TBatchProcOptions DefaultStoredBatchOptions()
{
    TBatchProcOptions options;
    for (const TBatchField& field : kBatchFields)
        SetDefault(field, options);
    options.UIMode = 0;  // what absent values derive to
    return options;
}

void LoadPreferences(TSettingsStore& store, TPrefsRecord& preferences, TBatchProcOptions& batchOptions)
{
    // Both records are reset first, so a failure leaves defaults rather than the caller's earlier
    // values. Batch fields without a table entry (SrcFolder, Upload, SharingUserID, GalleryID,
    // ForceJpgExt) come back as zero values.
    preferences = TPrefsRecord();
    batchOptions = DefaultStoredBatchOptions();
    try {
        OpenProgramKey(store);
        for (const TPrefsField& field : kPrefsFields)
            ReadField(store, field, preferences);
    } catch (const std::exception&) {
        // Settings failures are never reported; the fields not read keep their defaults.
    }
    // A separate try that opens the key again, so a failure in the preferences block does not keep
    // the batch options from loading.
    try {
        OpenProgramKey(store);
        for (const TBatchField& field : kBatchFields)
            ReadField(store, field, batchOptions);
        // UIMode is read after the table, so it stays 0 if any table read throws.
        batchOptions.UIMode = ReadUIMode(store);
    } catch (const std::exception&) {
    }
}

void SavePreferences(TSettingsStore& store, const TPrefsRecord& preferences, const TBatchProcOptions& batchOptions)
{
    // One guarded block: a throw at any write skips every later field, the UIMode write and the
    // Flush.
    try {
        OpenProgramKey(store);
        for (const TPrefsField& field : kPrefsFields)
            WriteField(store, field, preferences);
        for (const TBatchField& field : kBatchFields)
            WriteField(store, field, batchOptions);
        // Always written in the new form, so once this write succeeds, ReadUIMode no longer
        // consults the older flags.
        store.WriteInteger(kUIModeName, batchOptions.UIMode);
        store.Flush();
    } catch (const std::exception&) {
        // A failing write ends the block silently; the store keeps what it saved before.
    }
}

}  // namespace lumbrisk
