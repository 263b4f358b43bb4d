/*
 * Converts compression profiles to and from a CRLF-separated text of bracketed section titles and
 * key=value lines. Writing walks the field table per section and then emits overlays, modifiers
 * and packed selection units. Reading turns file bytes into UTF-8, strips surrounding blanks and
 * every NUL, and builds a case-insensitive key map. It then parses into a copy of the document's
 * current profile, reading table fields, overlays, modifiers and selections before applying
 * version upgrades. Errors from file access, writing and number parsing all surface as
 * EProfileFile, and parsing completes before the document is changed.
 */
#include "engine/profile_file.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iterator>
#include <optional>
#include <vector>

#include "common/atomic_file.h"
#include "common/rounding.h"
#include "common/text_case.h"
#include "common/text_encoding.h"
#include "common/value_access.h"
#include "engine/jpeg_image.h"
#include "engine/profile_fields.h"
#include "imaging/file_bytes.h"
#include "imaging/formats/picture_reader.h"
#include "bitmap/picture_limits.h"

namespace lumbrisk {

namespace {

// Written as the Version key. The reader treats a missing Version as 3, and each upgrade step
// applies only at or below 3, 4 or 5, so a file at this version gets none of them.
constexpr int kFileVersion = 7;
// The reader's ceiling on NumModifiers. The writer clamps to kMaxModifiers instead.
constexpr int kMaxFileModifiers = 16;
constexpr std::string_view kLineEnd = "\r\n";

// Counts every byte up to space, NUL and all ASCII controls included. The unsigned cast keeps
// bytes of 0x80 and above, such as UTF-8 sequences, from comparing as negative and being stripped.
bool IsBlankOrControl(char character)
{
    return static_cast<unsigned char>(character) <= ' ';
}

// Trims only the two ends, leaving inner blanks and controls alone.
std::string_view TrimBlanksAndControls(std::string_view text)
{
    while (!text.empty() && IsBlankOrControl(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlankOrControl(text.back()))
        text.remove_suffix(1);
    return text;
}

// Removes NULs anywhere in the text, not only at the ends.
std::string WithoutNul(std::string_view text)
{
    std::string cleaned;
    std::copy_if(text.begin(), text.end(), std::back_inserter(cleaned), [](char c) { return c != '\0'; });
    return cleaned;
}

// Each search resumes just past the inserted text, so a replacement that contains from is not
// scanned again. For example, "a\r\nb" becomes "a*CRLF*b".
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// ---------------------------------------------------------------------------------------
// Writing

class TProfileWriter {
public:
    void Line(std::string_view text)
    {
        Text_ += text;
        Text_ += kLineEnd;
    }
    // An empty value writes no line at all, so the reader then sees the key as missing and takes
    // its fallback.
    void Value(std::string_view key, std::string_view value)
    {
        if (value.empty())
            return;
        Text_ += key;
        Text_ += '=';
        Text_ += value;
        Text_ += kLineEnd;
    }
    void Value(std::string_view key, int64_t value) { Value(key, std::to_string(value)); }
    // The title sits between an optional blank line before it and an always-present blank line
    // after it.
    void Section(std::string_view title, bool leadingBlank)
    {
        if (leadingBlank)
            Line("");
        Line(title);
        Line("");
    }
    // Moves the accumulated text out, so call it once, after all writing is done.
    std::string Take() { return std::move(Text_); }

private:
    std::string Text_;
};

// Level fields store quality but write level 101 − quality. For example, quality 50 is written as
// 51, and quality 100 as 1.
int64_t FileValueOf(const TProfileField& field, const TJPEGProfile& profile)
{
    const int64_t value = field.Get(profile);
    return field.Format == TFileFormat::Level ? 101 - value : value;
}

// Fields are written in table order for the given section only.
void WriteFields(TProfileWriter& writer, const TJPEGProfile& profile, TProfileSection section)
{
    for (const TProfileField& field : ProfileFields()) {
        if (field.Section != section)
            continue;
        const int64_t value = FileValueOf(field, profile);
        // A ratio or target size at or below zero is left out. Its key is then missing, so reading
        // it back takes the field's file default of 0.
        if (field.Format == TFileFormat::Ratio && value <= 0)
            continue;
        if (field.Key == "TargetFileSize" && value <= 0)
            continue;
        writer.Value(field.Key, value);
    }
}

// ---------------------------------------------------------------------------------------
// Reading

// Typed reading of the values of a profile text.
class TProfileLines {
public:
    // Keeps a reference, so the TProfileKeys must outlive this object.
    explicit TProfileLines(const TProfileKeys& keys) : Keys_(keys) {}

    std::optional<std::string_view> Find(std::string_view key) const { return Keys_.Find(key); }

    // A numeric value: the default when the key is missing or empty; an error when it is not
    // a decimal integer.
    int64_t Integer(std::string_view key, int64_t fallback) const
    {
        const std::optional<std::string_view> text = Find(key);
        // A key that is present but empty is treated like a missing one.
        if (!text || text->empty())
            return fallback;
        int64_t value = 0;
        const char* first = text->data();
        const char* last = text->data() + text->size();
        // Dereferencing is safe because the text is known to be non-empty. A lone "+" then leaves
        // first equal to last and is rejected below.
        if (*first == '+')
            ++first;
        const auto [end, error] = std::from_chars(first, last, value);
        // Rejects leading blanks, trailing characters and values outside INT32_MIN..UINT32_MAX.
        // That range lets both signed and unsigned 32-bit values read back. For example, "-5" and
        // "4294967295" pass, while "12abc" throws.
        if (first == last || error != std::errc{} || end != last || value < INT32_MIN || value > UINT32_MAX)
            throw EProfileFile("'" + std::string(*text) + "' is not a valid integer value");
        return value;
    }

    // Unlike Integer, a key that is present but empty returns the empty string rather than the
    // fallback.
    std::string Text(std::string_view key, std::string fallback) const
    {
        const std::optional<std::string_view> text = Find(key);
        return text ? std::string(*text) : fallback;
    }

private:
    const TProfileKeys& Keys_;
};

int64_t Clamped(int64_t value, int64_t low, int64_t high)
{
    return ClampValue(value, low, high);
}

// Reads one table field into the profile, converting and clamping as the file format says.
void ReadField(const TProfileLines& lines, const TProfileField& field, TJPEGProfile& profile)
{
    // The fallback is expressed in file terms because it goes through the same conversion as a
    // read value. For example, a Level field missing from the file falls back to 101 − 50 = 51,
    // which converts back to quality 50.
    const int64_t current = field.Get(profile);
    const int64_t fallbackInFile = !field.FileDefault ? (field.Format == TFileFormat::Level ? 101 - current : current)
                                   : field.Format == TFileFormat::Level ? 101 - *field.FileDefault
                                                                        : *field.FileDefault;
    int64_t value = lines.Integer(field.Key, fallbackInFile);
    switch (field.Format) {
    // Converts a file level back to quality. A level of 0 gives 101, which the clamp below brings
    // back to 100.
    case TFileFormat::Level: value = 101 - value; break;
    // Only the low 8 bits count, so "2" reads as 1 and "256" reads as 0.
    case TFileFormat::Boolean: value = (value & 0xFF) != 0; break;
    // Negative text wraps into the unsigned range, so "-1" becomes 0xFFFFFFFF.
    case TFileFormat::Unsigned: value &= 0xFFFFFFFF; break;
    default: break;
    }
    // The clamp comes before the setter's narrowing cast.
    field.Set(profile, Clamped(value, field.Min, field.Max));
}

void ReadOverlays(const TProfileLines& lines, TJPEGProfile& profile)
{
    // Only entries up to the clamped count are read. Entries beyond it keep the values they had in
    // the current profile.
    profile.NumOverlays = static_cast<int32_t>(Clamped(lines.Integer("NumOverlays", 0), 0, kMaxOverlays));
    for (int n = 1; n <= profile.NumOverlays; ++n) {
        TOverlayRecord& overlay = profile.Overlays[n - 1];
        auto integer = [&](std::string_view stem, int64_t fallback, int64_t low, int64_t high) {
            return Clamped(lines.Integer(NumberedName(stem, n), fallback), low, high);
        };
        auto text = [&](std::string_view stem) { return lines.Text(NumberedName(stem, n), ""); };
        // The 0..1 clamp means that type 0 reads text keys and every other value reads image keys.
        // Fields of the other kind keep their current values.
        overlay.OverlayType = static_cast<uint8_t>(integer("OverlayType", 0, 0, 1));
        overlay.OverlayHPos = static_cast<uint8_t>(integer("OverlayHPos", 0, 0, 100));
        overlay.OverlayVPos = static_cast<uint8_t>(integer("OverlayVPos", 0, 0, 100));
        overlay.OverlayOpacity = static_cast<int32_t>(integer("OverlayOpacity", 100, 0, 100));
        if (overlay.OverlayType == 0) {
            // Undoes the writer's replacement of CRLF by "*CRLF*", so multi-line text survives the
            // line-based format.
            overlay.OverlayText = ReplaceAll(text("OverlayText"), "*CRLF*", "\r\n");
            overlay.OverlayFontName = text("OverlayFontName");
            overlay.OverlayFontSize = static_cast<int32_t>(integer("OverlayFontSize", 48, INT32_MIN, INT32_MAX));
            overlay.OverlayFontColor =
                static_cast<uint32_t>(integer("OverlayFontColor", 16777215, INT32_MIN, UINT32_MAX));
            // The clamp cannot narrow anything past Integer's own range check, so the cast does
            // the bounding. For example, "300" stored into a uint8_t becomes 44.
            overlay.OverlayFontStyle = static_cast<uint8_t>(integer("OverlayFontStyle", 0, INT32_MIN, UINT32_MAX));
            overlay.OverlayFontCharset = static_cast<uint8_t>(integer("OverlayFontCharset", 0, INT32_MIN, UINT32_MAX));
            overlay.OverlayTextAlignment =
                static_cast<uint8_t>(integer("OverlayTextAlignment", 0, INT32_MIN, UINT32_MAX));
        } else {
            overlay.OverlayImageFileName = text("OverlayImageFileName");
            // Read like a Boolean field, from the low 8 bits of the value.
            overlay.OverlayUseTranspColor = (integer("OverlayUseTranspColor", 0, INT32_MIN, UINT32_MAX) & 0xFF) != 0;
            overlay.OverlayTranspColor =
                static_cast<uint32_t>(integer("OverlayTranspColor", 16777215, INT32_MIN, UINT32_MAX));
            overlay.OverlayToleranceLevel = static_cast<int32_t>(integer("OverlayToleranceLevel", 30, 0, 100));
        }
    }
}

void ReadModifiers(const TProfileLines& lines, TJPEGProfile& profile)
{
    // The count, type and three values are each clamped independently. The Applied flag is cleared
    // on every entry that is read.
    profile.NumModifiers = static_cast<int32_t>(Clamped(lines.Integer("NumModifiers", 0), 0, kMaxFileModifiers));
    for (int n = 1; n <= profile.NumModifiers; ++n) {
        TModifierEntry& entry = profile.Modifiers[n - 1];
        entry.ModifyType = static_cast<uint8_t>(Clamped(lines.Integer(NumberedName("ModifyType", n), 0), 0, 10));
        entry.Value1 = static_cast<int32_t>(Clamped(lines.Integer(NumberedName("Value1_", n), 0), -100, 100));
        entry.Value2 = static_cast<int32_t>(Clamped(lines.Integer(NumberedName("Value2_", n), 0), -100, 100));
        entry.Value3 = static_cast<int32_t>(Clamped(lines.Integer(NumberedName("Value3_", n), 0), -100, 100));
        entry.Applied = false;
    }
}

// Units are encoded in file order; a unit that would run past the selection data ends the
// list there (the units before it are kept whole).
void ReadSelections(const TProfileLines& lines, TJPEGProfile& profile)
{
    // A missing count or one at or below zero keeps the current SelectionData. The packed layout
    // is data[0] = the number of ints after it, data[1] = the unit count, then the units from
    // index 2. Each unit is its kind, followed by four coordinates for rectangles and ellipses, or
    // a point count and its pairs for polygons. For example, one rectangle fills indices 2 to 6,
    // giving data[0] = 6 and data[1] = 1.
    const int64_t unitCount = lines.Integer("NumSelUnits", 0);
    if (unitCount <= 0)
        return;
    TSelectionData data{};
    size_t next = 2;
    int32_t encoded = 0;
    for (int n = 1; n <= unitCount; ++n) {
        // Only the low 8 bits of the kind are kept. A kind other than the three shapes is stored
        // as the kind alone.
        const int32_t kind = static_cast<int32_t>(lines.Integer(NumberedName("SelUnitKind", n), 0) & 0xFF);
        std::vector<int32_t> unit{kind};
        if (kind == skRectangle || kind == skEllipse) {
            for (std::string_view stem : {"SelUnitBegX", "SelUnitBegY", "SelUnitEndX", "SelUnitEndY"})
                unit.push_back(static_cast<int32_t>(lines.Integer(NumberedName(stem, n), -1)));
        } else if (kind == skPolygon) {
            const int64_t points = lines.Integer(NumberedName("SelUnitNumPoints", n), 0);
            // This check runs before any points are read, so a negative or oversized count stops
            // the list before this unit. The 2 + 2·points covers the kind, the count and the
            // coordinate pairs.
            if (points < 0 || 2 + 2 * points > static_cast<int64_t>(data.size() - next))
                break;
            unit.push_back(static_cast<int32_t>(points));
            for (int k = 1; k <= points; ++k) {
                const std::string point = "SelUnitPnt" + std::to_string(k);
                unit.push_back(static_cast<int32_t>(lines.Integer(point + "X" + std::to_string(n), -1)));
                unit.push_back(static_cast<int32_t>(lines.Integer(point + "Y" + std::to_string(n), -1)));
            }
        }
        // Applies to every kind. A unit that does not fit in the remaining space ends the list,
        // and the units already copied stay.
        if (unit.size() > data.size() - next)
            break;
        std::copy(unit.begin(), unit.end(), data.begin() + static_cast<ptrdiff_t>(next));
        next += unit.size();
        ++encoded;
    }
    // When no unit fits, the current selection stays unchanged.
    if (encoded == 0)
        return;
    data[0] = static_cast<int32_t>(next - 1);
    data[1] = encoded;
    // Replaces the whole array, and slots past the used length are zero because data was
    // value-initialized.
    profile.SelectionData = data;
}

// The version checks are cumulative, so a version-3 file goes through all three steps.
void UpgradeVersion(int64_t version, TJPEGProfile& profile)
{
    if (version <= 3)
        profile.MatchMask |= MaskBit(mbWatermarks);
    // A resize recorded in the resampling fields becomes the only counted modifier, and the count
    // is overwritten rather than added to.
    if (version <= 4 && profile.Resampling.ResamplingWidth != 0 && profile.Resampling.ResamplingHeight != 0) {
        profile.NumModifiers = 1;
        profile.Modifiers[0].ModifyType = mtResize;
    }
    if (version <= 5) {
        for (int32_t i = 0; i < profile.NumModifiers; ++i)
            if (profile.Modifiers[i].ModifyType > 3)
                ++profile.Modifiers[i].ModifyType;
        profile.MatchMask |= 0x1F0100;
    }
}

// The read is size-limited. The reader's two failure types are rethrown as EProfileFile with the
// same message, so callers catch a single type.
std::string ReadProfileBytes(const std::string& path)
{
    try {
        const TFileBytes file = TFileBytes::Read(path, kMaximumProfileFileSize);
        return {reinterpret_cast<const char*>(file.Bytes().data()), file.Size()};
    } catch (const EPictureRead& error) {
        throw EProfileFile(error.what());
    } catch (const EPictureTooLarge& error) {
        throw EProfileFile(error.what());
    }
}

// The text as the reader looks at it: blanks and controls around it and every NUL gone.
std::string CleanedText(std::string_view text)
{
    return WithoutNul(TrimBlanksAndControls(text));
}

TJPEGProfile ParseProfileKeys(const TProfileKeys& keys, const TJPEGProfile& current, std::string_view profileName)
{
    // Starting from the current profile lets missing keys that have no FileDefault keep the
    // document's values.
    TJPEGProfile profile = current;
    const TProfileLines lines(keys);
    // The name is cut to 64 characters, and a shorter name is kept whole.
    profile.ProfileName = std::string(profileName.substr(0, 64));

    for (const TProfileField& field : ProfileFields()) {
        // The Selective section is skipped here, and that includes the SelectiveCompression field
        // itself. When the file turns selective compression off, that field and the other
        // selective fields keep their current values.
        if (field.Section == TProfileSection::Selective)
            continue;
        // MatchMask is the first entry in the table, so the mask tested here is already the one
        // just read from the file, or the current mask if the key is missing.
        if (field.MatchBit == mbResolution && (profile.MatchMask & MaskBit(mbResolution)) == 0)
            continue;  // the document's own resolution stays
        ReadField(lines, field, profile);
    }
    profile.Comments = lines.Text("Comments", "");
    if ((lines.Integer("SelectiveCompression", 0) & 0xFF) != 0)
        for (const TProfileField& field : ProfileFields())
            if (field.Section == TProfileSection::Selective)
                ReadField(lines, field, profile);

    ReadOverlays(lines, profile);
    ReadModifiers(lines, profile);
    ReadSelections(lines, profile);
    // Version is read last, so the upgrades work on values that have already been read and
    // clamped.
    UpgradeVersion(lines.Integer("Version", 3), profile);
    return profile;
}

}  // namespace

// The Selective section appears only when selective compression is on, and the Tail fields follow
// it without a title. The Overlays and Modifications titles appear only for a nonzero count, but
// the count key is always written, even as 0. The Selections title is always written.
std::string FormatProfileText(const TJPEGProfile& profile)
{
    TProfileWriter writer;
    writer.Line("[ Quorvane Lumbrisk ]");
    writer.Section("[ Compression Profile ]", false);
    writer.Value("Version", kFileVersion);
    writer.Section("[ Main ]", false);
    WriteFields(writer, profile, TProfileSection::Main);
    // Applies the same trimming and NUL removal as the reader's cleaning. Empty comments write no
    // line.
    writer.Value("Comments", WithoutNul(TrimBlanksAndControls(profile.Comments)));
    writer.Section("[ Resampling ]", true);
    WriteFields(writer, profile, TProfileSection::Resampling);
    if (profile.SelectiveCompression) {
        writer.Section("[ Selective Compression ]", true);
        WriteFields(writer, profile, TProfileSection::Selective);
    }
    WriteFields(writer, profile, TProfileSection::Tail);

    // Clamping the counts keeps the loops within the fixed arrays even if the record holds a stray
    // count.
    const int32_t overlays = std::clamp(profile.NumOverlays, 0, kMaxOverlays);
    if (overlays > 0)
        writer.Section("[ Overlays ]", true);
    writer.Value("NumOverlays", overlays);
    for (int n = 1; n <= overlays; ++n) {
        const TOverlayRecord& overlay = profile.Overlays[n - 1];
        writer.Value(NumberedName("OverlayType", n), overlay.OverlayType);
        writer.Value(NumberedName("OverlayHPos", n), overlay.OverlayHPos);
        writer.Value(NumberedName("OverlayVPos", n), overlay.OverlayVPos);
        writer.Value(NumberedName("OverlayOpacity", n), overlay.OverlayOpacity);
        if (overlay.OverlayType == 0) {
            writer.Value(NumberedName("OverlayText", n), ReplaceAll(overlay.OverlayText, "\r\n", "*CRLF*"));
            writer.Value(NumberedName("OverlayFontName", n), overlay.OverlayFontName);
            writer.Value(NumberedName("OverlayFontSize", n), overlay.OverlayFontSize);
            writer.Value(NumberedName("OverlayFontColor", n), overlay.OverlayFontColor);
            writer.Value(NumberedName("OverlayFontStyle", n), overlay.OverlayFontStyle);
            writer.Value(NumberedName("OverlayFontCharset", n), overlay.OverlayFontCharset);
            writer.Value(NumberedName("OverlayTextAlignment", n), overlay.OverlayTextAlignment);
        } else {
            writer.Value(NumberedName("OverlayImageFileName", n), overlay.OverlayImageFileName);
            writer.Value(NumberedName("OverlayUseTranspColor", n), overlay.OverlayUseTranspColor ? 1 : 0);
            writer.Value(NumberedName("OverlayTranspColor", n), overlay.OverlayTranspColor);
            writer.Value(NumberedName("OverlayToleranceLevel", n), overlay.OverlayToleranceLevel);
        }
    }

    const int32_t modifiers = std::clamp(profile.NumModifiers, 0, kMaxModifiers);
    if (modifiers > 0)
        writer.Section("[ Modifications ]", true);
    writer.Value("NumModifiers", modifiers);
    for (int n = 1; n <= modifiers; ++n) {
        const TModifierEntry& entry = profile.Modifiers[n - 1];
        writer.Value(NumberedName("ModifyType", n), entry.ModifyType);
        writer.Value(NumberedName("Value1_", n), entry.Value1);
        writer.Value(NumberedName("Value2_", n), entry.Value2);
        writer.Value(NumberedName("Value3_", n), entry.Value3);
    }

    writer.Section("[ Selections ]", true);
    // Units are unpacked from the layout built by ReadSelections and written under the same
    // numbered keys that it reads.
    const std::vector<TSelectionUnit> units = DecodeSelectionUnits(profile.SelectionData);
    writer.Value("NumSelUnits", static_cast<int64_t>(units.size()));
    for (int n = 1; n <= static_cast<int>(units.size()); ++n) {
        const TSelectionUnit& unit = units[n - 1];
        writer.Value(NumberedName("SelUnitKind", n), unit.Kind);
        if (unit.Kind == skRectangle || unit.Kind == skEllipse) {
            writer.Value(NumberedName("SelUnitBegX", n), unit.Begin.X);
            writer.Value(NumberedName("SelUnitBegY", n), unit.Begin.Y);
            writer.Value(NumberedName("SelUnitEndX", n), unit.End.X);
            writer.Value(NumberedName("SelUnitEndY", n), unit.End.Y);
        } else if (unit.Kind == skPolygon) {
            writer.Value(NumberedName("SelUnitNumPoints", n), static_cast<int64_t>(unit.Points.size()));
            for (int k = 1; k <= static_cast<int>(unit.Points.size()); ++k) {
                const std::string point = "SelUnitPnt" + std::to_string(k);
                writer.Value(point + "X" + std::to_string(n), unit.Points[k - 1].X);
                writer.Value(point + "Y" + std::to_string(n), unit.Points[k - 1].Y);
            }
        }
    }
    return writer.Take();
}

// Splits lines on CR, LF or CRLF, with CRLF counted as one break. Each line containing '=' maps
// the ASCII-lowercased text before the first '=' to the text after it. Section titles and other
// lines are ignored. Keys and values are not trimmed. For example, "a=1\r\nB=2" gives {"a": "1",
// "b": "2"}.
TProfileKeys::TProfileKeys(std::string_view text)
{
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        const size_t equals = line.find('=');
        if (equals != std::string_view::npos)
            Values_.try_emplace(AsciiLowerCase(line.substr(0, equals)), line.substr(equals + 1));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
}

// The lookup is case-insensitive because both sides are lowercased the same way.
std::optional<std::string_view> TProfileKeys::Find(std::string_view key) const
{
    const auto found = Values_.find(AsciiLowerCase(key));
    if (found == Values_.end())
        return std::nullopt;
    return found->second;
}

// The name is the file's stem, so "/x/Web.profile" gives "Web". Keys_ holds views into Text_, so
// Text_ must be declared before it for the initialization order to be correct.
TProfileFile::TProfileFile(const std::string& path)
    : Name_(std::filesystem::path(path).stem().string()), Text_(CleanedText(TextAsUtf8(ReadProfileBytes(path)))),
      Keys_(Text_)
{
}

// The document's own profile is the base, so keys the file lacks keep the document's values. After
// applying, every overlay the document holds gets kOverlayMoved set.
void TProfileFile::ApplyTo(TJPEGImage& document) const
{
    TJPEGProfile current;
    document.GetProfile(current);
    document.ApplyProfile(ParseProfileKeys(Keys_, current, Name_));
    for (const auto& overlay : document.Overlays())
        overlay->State |= kOverlayMoved;
}

// Cleans the text the same way as a file but does no UTF-8 conversion. The cleaned text only needs
// to live until parsing returns, because the profile copies the strings it keeps.
TJPEGProfile ParseProfileText(std::string_view rawText, const TJPEGProfile& current, std::string_view profileName)
{
    const std::string text = CleanedText(rawText);
    return ParseProfileKeys(TProfileKeys(text), current, profileName);
}

// Serializes the document's current profile, and a write failure surfaces as EProfileFile.
void SaveProfileFile(const TJPEGImage& document, const std::string& path)
{
    TJPEGProfile profile;
    document.GetProfile(profile);
    try {
        WriteFileAtomically(path, FormatProfileText(profile));
    } catch (const EFileWrite& error) {
        throw EProfileFile(error.what());
    }
}

// Read and parse errors throw before ApplyProfile is called, so a failed load leaves the document
// unchanged.
void LoadProfileFile(TJPEGImage& document, const std::string& path)
{
    TProfileFile(path).ApplyTo(document);
}

}  // namespace lumbrisk
