/*
 * Checks whether bytes are well-formed UTF-8 and, when they are not, reads them as Windows-1252
 * instead, turning each byte into one character through AppendUtf8.
 */
#include "common/text_encoding.h"

#include <array>
#include <cstdint>

namespace lumbrisk {

bool IsValidUtf8(std::string_view bytes)
{
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<uint8_t>(bytes[i]);
        int continuation;
        uint32_t code;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            continuation = 1;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            continuation = 2;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            continuation = 3;
            code = lead & 0x07;
        } else {
            return false;
        }
        // The whole sequence must fit: with the lead at i, its last continuation byte is at i +
        // continuation, which has to be inside the text.
        if (i + continuation >= bytes.size())
            return false;
        for (int k = 1; k <= continuation; ++k) {
            const auto next = static_cast<uint8_t>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Indexed by the continuation count, this rejects overlong forms: C0 80 decodes to 0,
        // which is below 0x80, so it is refused. Surrogates and values past 0x10FFFF are refused
        // as well.
        static constexpr std::array<uint32_t, 4> kSmallest = {0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[continuation] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += continuation + 1;
    }
    return true;
}

void AppendUtf8(std::string& text, uint32_t code)
{
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string Windows1252ToUtf8(std::string_view bytes)
{
    // Code points of 0x80..0x9F; the other high bytes equal their Latin-1 code points.
    static constexpr std::array<uint16_t, 32> kHighControls = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string text;
    text.reserve(bytes.size() * 2);
    for (char character : bytes) {
        const auto byte = static_cast<uint8_t>(character);
        // Bytes below 0x80 and from 0xA0 on are their own code points: 0xE9 becomes C3 A9.
        AppendUtf8(text, byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte);
    }
    return text;
}

std::string TextAsUtf8(std::string_view bytes)
{
    // Pure ASCII passes the check, so it is returned unchanged.
    return IsValidUtf8(bytes) ? std::string(bytes) : Windows1252ToUtf8(bytes);
}

}  // namespace lumbrisk
