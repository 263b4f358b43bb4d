/*
 * Keeps the dialog's recent-size list and moves it to and from the settings store. AddRecentSize
 * keeps the vector oldest first and capped at 25; LoadRecentSizes and SaveRecentSizes map vector
 * position 0 to stored number 1. RecentSizeText builds the label shown for an entry from its
 * purpose, dimensions and method name.
 */
#include "imaging/resample_recent_sizes.h"

#include <algorithm>
#include <string_view>

#include "common/formatting.h"
#include "common/rounding.h"
#include "common/value_access.h"
#include "imaging/resample_bitmap.h"
#include "imaging/resample_target.h"

namespace lumbrisk {
namespace {

std::string_view UnitName(int32_t units)
{
    switch (units) {
    case ruPercent: return "%";
    case ruInches: return "inches";
    // Any unit number other than percent or inches, ruPixels included, is named pixels.
    default: return "pixels";
    }
}

// Any number outside the table names the area average, as the dialog lists it.
std::string_view MethodName(int32_t method)
{
    const auto& methods = ResampleMethods();
    if (method < 0 || method >= static_cast<int32_t>(methods.size()))
        method = rmBicubicHQVF;
    return methods[static_cast<size_t>(method)].Name;
}

std::string DimensionPart(std::string_view caption, int32_t value, int32_t units)
{
    // A zero dimension is one derived from the other, so it gets no part in the text.
    if (value == 0)
        return {};
    // inches are held as thousandths and shown with two decimals
    const std::string number = units == ruInches ? FormatFixed(value / 1000.0, 2) : std::to_string(value);
    // For 3500 in inches this gives "Width:3.50 inches "; the trailing space separates it from the
    // next part or the opening brace.
    return std::string(caption) + ":" + number + " " + std::string(UnitName(units)) + " ";
}

}  // namespace

bool SameRecentSize(const TRecentSize& first, const TRecentSize& second)
{
    return first.Purpose == second.Purpose && first.Width == second.Width && first.Height == second.Height &&
           first.WidthUnits == second.WidthUnits && first.HeightUnits == second.HeightUnits &&
           first.Aspect == second.Aspect;
}

void AddRecentSize(std::vector<TRecentSize>& entries, const TRecentSize& entry)
{
    const auto listed = std::find_if(entries.begin(), entries.end(),
                                     [&entry](const TRecentSize& other) { return SameRecentSize(other, entry); });
    // A listed match is rotated to the end, the entries after it each moving down one place; it
    // keeps its own method and fidelity, since the new entry is not copied over it.
    if (listed != entries.end()) {
        std::rotate(listed, listed + 1, entries.end());
        return;
    }
    entries.push_back(entry);
    // One entry is added per call, but the erase keeps the newest 25 however long the vector
    // arrived: a vector that reaches 27 entries loses its first 2.
    if (entries.size() > kRecentSizesLimit)
        entries.erase(entries.begin(), entries.end() - static_cast<ptrdiff_t>(kRecentSizesLimit));
}

std::vector<TRecentSize> LoadRecentSizes(TSettingsStore& store)
{
    store.Open(kResamplingKeyPath);
    // A stored count of 40 reads as 25 and -3 as 0, so the vector size always stays within the
    // limit.
    const auto count = static_cast<size_t>(
        ClampValue<int32_t>(store.ReadInteger("Number", 0), 0, static_cast<int32_t>(kRecentSizesLimit)));
    // Entries start with the struct defaults, which then serve as each read's fallback.
    std::vector<TRecentSize> entries(count);
    for (size_t number = 1; number <= count; ++number) {
        TRecentSize& entry = entries[number - 1];
        entry.Purpose = store.ReadInteger(NumberedName("Purpose", number), entry.Purpose);
        entry.Method = store.ReadInteger(NumberedName("Method", number), entry.Method);
        entry.Fidelity = store.ReadInteger(NumberedName("Fidelity", number), entry.Fidelity);
        entry.WidthUnits = store.ReadInteger(NumberedName("WUnits", number), entry.WidthUnits);
        entry.HeightUnits = store.ReadInteger(NumberedName("HUnits", number), entry.WidthUnits);
        entry.Width = store.ReadInteger(NumberedName("Width", number), entry.Width);
        entry.Height = store.ReadInteger(NumberedName("Height", number), entry.Height);
        entry.Aspect = store.ReadBool(NumberedName("Aspect", number), entry.Aspect);
    }
    return entries;
}

void SaveRecentSizes(TSettingsStore& store, const std::vector<TRecentSize>& entries)
{
    store.Open(kResamplingKeyPath);
    // With more than 25 entries only the newest 25 are written: for 30 entries, number 1 is taken
    // from index 5.
    const size_t count = std::min(entries.size(), kRecentSizesLimit);
    store.WriteInteger("Number", static_cast<int32_t>(count));
    // Values stored under numbers above count are left in the store; loading ignores them because
    // it reads only as many entries as "Number" says.
    for (size_t number = 1; number <= count; ++number) {
        const TRecentSize& entry = entries[entries.size() - count + number - 1];
        store.WriteInteger(NumberedName("Purpose", number), entry.Purpose);
        store.WriteInteger(NumberedName("Method", number), entry.Method);
        store.WriteInteger(NumberedName("Fidelity", number), entry.Fidelity);
        store.WriteInteger(NumberedName("WUnits", number), entry.WidthUnits);
        store.WriteInteger(NumberedName("HUnits", number), entry.HeightUnits);
        store.WriteInteger(NumberedName("Width", number), entry.Width);
        store.WriteInteger(NumberedName("Height", number), entry.Height);
        store.WriteBool(NumberedName("Aspect", number), entry.Aspect);
    }
}

std::string RecentSizeText(const TRecentSize& entry)
{
    // Any purpose other than thumbnail is shown as "Resized Image".
    const std::string_view purpose = entry.Purpose == rpThumbnail ? "Thumbnail" : "Resized Image";
    return std::string(purpose) + " " + DimensionPart("Width", entry.Width, entry.WidthUnits) +
           DimensionPart("Height", entry.Height, entry.HeightUnits) + "{" + std::string(MethodName(entry.Method)) + "}";
}

}  // namespace lumbrisk
