/*
 * Encodes bytes as standard base64, turning each three-byte group into four characters and
 * finishing a one- or two-byte tail with "=" padding.
 */
#include "common/base64.h"

namespace lumbrisk {

std::string EncodeBase64(std::span<const uint8_t> bytes)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Four characters per started group of three: 5 bytes reserve 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t index = 0;
    for (; index + 3 <= bytes.size(); index += 3) {
        const uint32_t group = (uint32_t{bytes[index]} << 16) | (uint32_t{bytes[index + 1]} << 8) | bytes[index + 2];
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += kAlphabet[(group >> 6) & 63];
        text += kAlphabet[group & 63];
    }
    const std::size_t rest = bytes.size() - index;
    if (rest > 0) {
        // One tail byte gives two characters plus "==", two give three plus "="; for example, byte
        // 0x4D gives "TQ==".
        const uint32_t group = (uint32_t{bytes[index]} << 16) | (rest == 2 ? uint32_t{bytes[index + 1]} << 8 : 0u);
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

}  // namespace lumbrisk
