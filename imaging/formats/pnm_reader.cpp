/*
 * Reads the ASCII and raw portable maps into a top-down 24-bit bitmap. ReadPnmHeader takes the
 * kind from the first two bytes and pulls width, height and maximum value from a TPnmText that
 * starts just after them. Read then either keeps pulling plain samples from that same tokenizer
 * or, for raw kinds, steps over one whitespace byte and indexes rows directly. Every sample passes
 * through Scale into 0..255. The tokenizer's position is shared state, so the header must be read
 * before any plain sample, and ReadSize stops after the header.
 */
#include "imaging/formats/pnm_reader.h"

#include <algorithm>

namespace lumbrisk {

namespace {

// Kept at namespace scope so the span that Extensions returns stays valid for the whole program.
constexpr std::string_view kExtensions[] = {"ppm", "pgm", "pbm", "pnm"};

// The six ASCII whitespace bytes. The tokenizer, MatchesContent and EndOfHeader all use this same
// set.
bool IsWhitespace(uint8_t value)
{
    return value == ' ' || value == '\t' || value == '\n' || value == '\r' || value == '\v' || value == '\f';
}

// Tokenizer over the header and the plain (ASCII) raster; '#' starts a comment up to the end
// of the line wherever whitespace is allowed.
class TPnmText {
public:
    explicit TPnmText(std::span<const uint8_t> bytes) : Bytes_(bytes) {}

    size_t Position() const { return Position_; }

    // Stops at the first byte that is neither whitespace nor inside a comment, or at the end. A
    // comment stops before its '\n' or '\r', and the next pass consumes that byte as whitespace.
    void SkipSpaceAndComments()
    {
        while (Position_ < Bytes_.size()) {
            const uint8_t value = Bytes_[Position_];
            if (value == '#') {
                while (Position_ < Bytes_.size() && Bytes_[Position_] != '\n' && Bytes_[Position_] != '\r')
                    ++Position_;
            } else if (IsWhitespace(value)) {
                ++Position_;
            } else {
                return;
            }
        }
    }

    // A decimal number up to `limit`; larger values and missing digits are damage.
    uint32_t Number(uint32_t limit)
    {
        SkipSpaceAndComments();
        if (Position_ >= Bytes_.size() || Bytes_[Position_] < '0' || Bytes_[Position_] > '9')
            throw EPictureRead("The portable map's header or data is damaged or truncated");
        // The check runs after every digit, so the value never exceeds `limit` before the next
        // multiplication. With a limit of at most 0xFFFFFFFF, value * 10 + 9 always fits in 64
        // bits. Example: with limit 65535, "65536" fails on its last digit. Leading zeros are
        // accepted.
        uint64_t value = 0;
        while (Position_ < Bytes_.size() && Bytes_[Position_] >= '0' && Bytes_[Position_] <= '9') {
            value = value * 10 + (Bytes_[Position_] - '0');
            if (value > limit)
                throw EPictureRead("The portable map holds a value out of range");
            ++Position_;
        }
        return static_cast<uint32_t>(value);
    }

    // One plain-bitmap digit: P1 samples need no separators.
    uint32_t BitDigit()
    {
        SkipSpaceAndComments();
        if (Position_ >= Bytes_.size() || (Bytes_[Position_] != '0' && Bytes_[Position_] != '1'))
            throw EPictureRead("The portable bitmap's data is damaged or truncated");
        // Example: "101" yields three samples, 1, 0 and 1.
        return Bytes_[Position_++] - '0';
    }

    // The single whitespace byte that separates the header from a raw raster.
    void EndOfHeader()
    {
        // Number stops on the first non-digit, so this is the byte right after the maximum value.
        // The raster starts after exactly one such byte, even if raster bytes happen to look like
        // whitespace. A '#' here is refused.
        if (Position_ >= Bytes_.size() || !IsWhitespace(Bytes_[Position_]))
            throw EPictureRead("The portable map's header is damaged");
        ++Position_;
    }

private:
    std::span<const uint8_t> Bytes_;
    size_t Position_ = 0;
};

// Clamps first, because plain samples are read with a 32-bit limit and raw 16-bit samples may
// exceed maxValue. It then rounds to nearest. Example: maxValue 65535, sample 32768 gives (8355840
// + 32767) / 65535 = 128. maxValue is never 0 here, because ReadPnmHeader refuses it.
uint8_t Scale(uint32_t sample, uint32_t maxValue)
{
    sample = std::min(sample, maxValue);
    return static_cast<uint8_t>((uint64_t{sample} * 255 + maxValue / 2) / maxValue);
}

}  // namespace

std::span<const std::string_view> TPnmReader::Extensions() const
{
    return kExtensions;
}

bool TPnmReader::MatchesContent(std::span<const uint8_t> head) const
{
    // The third byte must be whitespace or a comment start, so "P7" or "P6x" do not match.
    return head.size() >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6' &&
           (IsWhitespace(head[2]) || head[2] == '#');
}

namespace {

// The header fields after the magic number; `text` is left after the maximum value.
struct TPnmHeader {
    // Kinds 1 to 3 are plain (ASCII), 4 to 6 are raw. 1 and 4 are bitmaps, 3 and 6 are pixmaps
    // with three channels.
    int Kind = 0;  // the digit of the magic number, 1..6
    uint32_t Width = 0, Height = 0, MaxValue = 0;

    bool Plain() const { return Kind <= 3; }
    bool Bitmap() const { return Kind == 1 || Kind == 4; }
    int Channels() const { return (Kind == 3 || Kind == 6) ? 3 : 1; }
};

// The magic number is checked on `bytes`, but `text` must already start after it, which is why
// callers pass subspan(2). The limit of 0x7FFFFFFF keeps width and height within int32_t for
// SetSize and ScanLine. Bitmaps have no maximum-value field, so no token is read for it.
TPnmHeader ReadPnmHeader(std::span<const uint8_t> bytes, TPnmText& text)
{
    if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] < '1' || bytes[1] > '6')
        throw EPictureRead("Not a portable pixel, grey or bit map");
    TPnmHeader header;
    header.Kind = bytes[1] - '0';
    header.Width = text.Number(0x7FFFFFFF);
    header.Height = text.Number(0x7FFFFFFF);
    header.MaxValue = header.Bitmap() ? 1 : text.Number(65535);
    if (header.MaxValue == 0)
        throw EPictureRead("The portable map's maximum value is 0");
    return header;
}

}  // namespace

TPictureSize TPnmReader::ReadSize(std::span<const uint8_t> bytes, const std::string& /*fileName*/) const
{
    // The tokenizer counts positions from byte 2. Files shorter than 2 bytes are rejected by
    // ReadPnmHeader.
    TPnmText text(bytes.size() < 2 ? bytes : bytes.subspan(2));
    const TPnmHeader header = ReadPnmHeader(bytes, text);
    return {header.Width, header.Height};
}

TDecodedPicture TPnmReader::Read(std::span<const uint8_t> bytes, const std::string& /*fileName*/) const
{
    TPnmText text(bytes.size() < 2 ? bytes : bytes.subspan(2));
    const TPnmHeader header = ReadPnmHeader(bytes, text);
    const int kind = header.Kind;
    const bool plain = header.Plain();
    const bool bitmap = header.Bitmap();
    const int channels = header.Channels();
    const uint32_t width = header.Width;
    const uint32_t height = header.Height;
    const uint32_t maxValue = header.MaxValue;
    CheckPictureSize(width, height);

    const uint64_t samples = uint64_t{width} * height * channels;
    const int bytesPerSample = maxValue > 255 ? 2 : 1;
    // P4 rows are padded to whole bytes: width 10 gives 2 bytes. A maximum value above 255 means
    // two big-endian bytes per sample. For plain kinds rowBytes is computed but never used.
    const uint64_t rowBytes = kind == 4 ? (uint64_t{width} + 7) / 8 : uint64_t{width} * channels * bytesPerSample;
    size_t dataStart = 0;
    if (plain) {
        // Every plain sample takes at least one byte; refuse before allocating.
        if (samples > bytes.size())
            throw EPictureRead("The portable map's data is truncated");
    } else {
        text.EndOfHeader();
        // Converts the tokenizer's position back into an offset within `bytes`. It is at most
        // bytes.size(), so the subtraction below cannot wrap.
        dataStart = 2 + text.Position();
        if (rowBytes * height > bytes.size() - dataStart)
            throw EPictureRead("The portable map's data is truncated");
    }

    TDecodedPicture picture;
    // Reports the source depth, not the output depth. Example: P6 with maximum value 65535 gives
    // 48, and P1 or P4 gives 1.
    picture.BitsPerPixel = bitmap ? 1 : channels * 8 * bytesPerSample;
    picture.Bitmap.SetSize(static_cast<int32_t>(width), static_cast<int32_t>(height), TPixelFormat::pf24bit,
                           TRowOrder::TopDown);
    // For plain kinds, `raw` and `row` are not read; samples come from `text` in raster order.
    const uint8_t* raw = bytes.data() + dataStart;
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* target = picture.Bitmap.ScanLine(static_cast<int32_t>(y));
        const uint8_t* row = raw + rowBytes * y;
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t rgb[3];
            if (bitmap) {
                // Raw bit x is in byte x / 8, most significant bit first. Example: x = 10 reads
                // byte 1, shifted right by 5.
                const uint32_t bit = plain ? text.BitDigit() : (row[x / 8] >> (7 - x % 8)) & 1;
                rgb[0] = rgb[1] = rgb[2] = bit ? 0 : 255;  // 1 is black
            } else {
                for (int channel = 0; channel < channels; ++channel) {
                    uint32_t sample;
                    if (plain) {
                        // The full 32-bit limit lets oversized plain samples through; Scale then
                        // clamps them to the maximum value instead of rejecting them.
                        sample = text.Number(0xFFFFFFFF);
                    } else {
                        const uint8_t* at = row + (uint64_t{x} * channels + channel) * bytesPerSample;
                        sample = bytesPerSample == 2 ? (at[0] << 8) | at[1] : at[0];
                    }
                    rgb[channel] = Scale(sample, maxValue);
                }
                if (channels == 1)
                    rgb[1] = rgb[2] = rgb[0];
            }
            // Written blue, green, red, the reverse of rgb.
            target[3 * x] = rgb[2];
            target[3 * x + 1] = rgb[1];
            target[3 * x + 2] = rgb[0];
        }
    }
    return picture;
}

}  // namespace lumbrisk
