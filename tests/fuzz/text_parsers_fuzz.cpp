// Fuzz target for the small text parsers; the first byte picks one, the rest is its text:
//   0 DecodeURL: only EURLDecode may come out, and every byte of a result written as "%XX"
//     decodes back to it;
//   1 AcceptedBaseAddress: empty, or an "https://" or "http://" address (scheme in any case)
//     without blanks or control characters that is accepted again as it is (it is stored and
//     read back);
//   2 SplitComment, the text repeated to 65,000 bytes and more (the next two bytes say how
//     much more): no piece longer than a segment, and the pieces gathered back as COM
//     segments give the text;
//   3 MatchesFileMask, name and mask split at the first NUL: a name matches "*", "*.*" and,
//     when it is UTF-8, itself;
//   4 the preferences: the text as the lines of the program's settings key, read, saved and
//     read again to the same record; stored texts within their lengths.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "batch/preferences.h"
#include "common/file_enumeration.h"
#include "common/url.h"
#include "engine/metadata_markers.h"
#include "sharing/sharing_addresses.h"
#include "tests/common/scratch_folder.h"

namespace lumbrisk {
namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void FuzzDecodeURL(std::string_view text)
{
    std::string decoded;
    try {
        decoded = DecodeURL(text);
    } catch (const EURLDecode&) {
        return;
    }
    Check(decoded.size() <= text.size());
    std::string escaped;
    for (const unsigned char byte : decoded) {
        char code[4];
        std::snprintf(code, sizeof code, "%%%02X", byte);
        escaped += code;
    }
    Check(DecodeURL(escaped) == decoded);
}

void FuzzBaseAddress(std::string_view text)
{
    const std::string accepted = AcceptedBaseAddress(text);
    if (accepted.empty())
        return;
    std::string scheme = accepted.substr(0, 8);  // schemes compare without regard to case
    for (char& character : scheme)
        character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    Check(scheme.starts_with("https://") || scheme.starts_with("http://"));
    for (const unsigned char character : accepted)
        Check(character > ' ' && character != 0x7F);
    Check(AcceptedBaseAddress(accepted) == accepted);
}

void FuzzSplitComment(std::string_view text)
{
    if (text.size() < 3)
        return;
    const size_t length = 65'000 + 4 * (static_cast<uint8_t>(text[0]) | size_t{static_cast<uint8_t>(text[1])} << 8);
    text.remove_prefix(2);
    std::string comment;
    comment.reserve(length);
    while (comment.size() < length)
        comment.append(text.substr(0, length - comment.size()));
    std::vector<TMarkerSegment> segments;
    for (const std::string& piece : SplitComment(comment)) {
        Check(piece.size() <= kMaxSegmentPayload);
        segments.push_back({MarkerCOM, std::vector<uint8_t>(piece.begin(), piece.end())});
    }
    TMetadataSlots slots;
    GatherMarkers(segments, slots);
    Check(slots[kCommentSlot] == comment);
}

// Lead bytes each followed by their continuation bytes (overlong forms not looked at).
bool IsUTF8(std::string_view text)
{
    for (size_t index = 0; index < text.size();) {
        const auto lead = static_cast<unsigned char>(text[index++]);
        const size_t following = lead < 0x80                   ? 0
                                 : lead >= 0xF0 && lead < 0xF8 ? 3
                                 : lead >= 0xE0                ? 2
                                 : lead >= 0xC0                ? 1
                                                               : 4;
        if (following == 4 || lead >= 0xF8)
            return false;
        for (size_t k = 0; k < following; ++k, ++index)
            if (index >= text.size() || (static_cast<unsigned char>(text[index]) & 0xC0) != 0x80)
                return false;
    }
    return true;
}

void FuzzFileMask(std::string_view text)
{
    const size_t split = text.find('\0');
    const std::string_view name = text.substr(0, split);
    const std::string_view mask = split == std::string_view::npos ? std::string_view() : text.substr(split + 1);
    MatchesFileMask(name, mask);
    // Characters are UTF-8 ones: in other bytes a "*" steps over a stray continuation byte.
    if (IsUTF8(name))
        Check(MatchesFileMask(name, name));
    Check(MatchesFileMask(name, "*"));
    Check(MatchesFileMask(name, "*.*"));
}

// UTF-8 characters of the text.
size_t Characters(std::string_view text)
{
    size_t characters = 0;
    for (const unsigned char byte : text)
        characters += (byte & 0xC0) != 0x80;
    return characters;
}

void FuzzPreferences(std::string_view text)
{
    static const testing::TScratchFolder folder;
    const std::filesystem::path read = folder.Path() / "read.conf";
    const std::filesystem::path saved = folder.Path() / "saved.conf";
    folder.WriteFile("read.conf", "# Quorvane Lumbrisk settings\n[" + std::string(kLumbriskKeyPath) + "]\n" +
                                      std::string(text) + "\n# end of settings\n");
    std::filesystem::remove(saved);
    TPrefsRecord preferences;
    TBatchProcOptions options;
    {
        TSettingsStore store(read);
        LoadPreferences(store, preferences, options);
    }
    Check(Characters(preferences.NameDefProfile) <= 64 && Characters(preferences.SharingUserID) <= 8);
    {
        TSettingsStore store(saved);
        SavePreferences(store, preferences, options);
    }
    TPrefsRecord again;
    TBatchProcOptions optionsAgain;
    TSettingsStore store(saved);
    LoadPreferences(store, again, optionsAgain);
    preferences.FirstRun = false;  // saving marks the preferences as saved once
    Check(again == preferences && optionsAgain == options);
}

}  // namespace
}  // namespace lumbrisk

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace lumbrisk;
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 5) {
    case 0: FuzzDecodeURL(text); break;
    case 1: FuzzBaseAddress(text); break;
    case 2: FuzzSplitComment(text); break;
    case 3: FuzzFileMask(text); break;
    case 4: FuzzPreferences(text); break;
    }
    return 0;
}
