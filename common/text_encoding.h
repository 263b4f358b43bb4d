// Text files made on other systems: UTF-8 validation and the Windows-1252 fallback that keeps
// texts written in a Windows 8-bit code page readable.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumbrisk {

bool IsValidUtf8(std::string_view bytes);

// Appends the UTF-8 bytes of a code point of the Basic Multilingual Plane (below 0x10000).
void AppendUtf8(std::string& text, uint32_t code);

// Each Windows-1252 byte as its UTF-8 character; the five unassigned bytes map to the C1
// control characters of the same value.
std::string Windows1252ToUtf8(std::string_view bytes);

// The text as UTF-8: kept when it already is valid UTF-8, converted from Windows-1252 otherwise.
std::string TextAsUtf8(std::string_view bytes);

}  // namespace lumbrisk
