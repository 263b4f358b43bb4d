// The scalar fields of the compression profile, declared once: record member, profile-file
// key and section, clamp range, the document's default, the file reader's default and the
// MatchMask group. Defaults of a new document, clamping, the profile file's key order and its
// reader, and the document's GetProfile and ApplyProfile all walk this table.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/profile.h"

namespace lumbrisk {

enum class TProfileSection : uint8_t { Main, Resampling, Selective, Tail };

// How a field's value is written in a profile file.
enum class TFileFormat : uint8_t {
    Integer,   // decimal integer as held
    Level,     // quality held, compression level 101 − quality written
    Boolean,   // 0 or 1; read as the low 8 bits of the value
    Ratio,     // float held, value × 1000 rounded written
    Unsigned,  // 32-bit unsigned
};

// How a field moves between a document and a profile record.
enum class TFieldTransfer : uint8_t {
    Group,   // copied as it stands: by GetProfile always, by ApplyProfile when its MatchMask group
             // is set (a field outside the groups always)
    Folded,  // the document holds it apart or applies it by a rule of its own (the target, the
             // prefilter strengths, precision, greyscale, resolution, auto-rotation, full control)
};

struct TProfileField {
    std::string_view Key;
    TProfileSection Section;
    TFileFormat Format;
    int64_t (*Get)(const TJPEGProfile&);
    void (*Set)(TJPEGProfile&, int64_t);
    int64_t Min;
    int64_t Max;
    int64_t DocumentDefault;
    std::optional<int64_t> FileDefault;  // none: a missing key keeps the document's value
    int MatchBit;                        // −1: applied and compared outside the mask groups
    TFieldTransfer Transfer = TFieldTransfer::Group;
};

// The table, in profile-file order within each section.
std::span<const TProfileField> ProfileFields();
const TProfileField* FindProfileField(std::string_view key);

// A profile holding the defaults of a new document.
TJPEGProfile DefaultProfile();

}  // namespace lumbrisk
