#include "engine/exif_payload.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <span>

#include "common/rounding.h"
#include "engine/exif_orientation.h"
#include "imaging/formats/byte_reader.h"

namespace lumbrisk {

namespace {

constexpr size_t kHeaderSize = 6;  // "Exif\0\0" before the TIFF structure

thread_local TWarningList* CurrentLog = nullptr;

void LogToCurrentList(int, const char* message)
{
    if (CurrentLog == nullptr || message == nullptr)
        return;
    std::string text = message;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    CurrentLog->Add(text);
}

const Exiv2::byte* TiffBytes(std::string_view payload)
{
    return reinterpret_cast<const Exiv2::byte*>(payload.data() + kHeaderSize);
}

// Parses the TIFF part; nothing when it is missing, malformed or holds no tag at all.
std::optional<Exiv2::ByteOrder> Decode(std::string_view payload, Exiv2::ExifData& data)
{
    if (payload.size() <= kHeaderSize || payload.size() > UINT32_MAX)
        return std::nullopt;
    try {
        const Exiv2::ByteOrder order =
            Exiv2::ExifParser::decode(data, TiffBytes(payload), static_cast<uint32_t>(payload.size() - kHeaderSize));
        if (data.empty() || order == Exiv2::invalidByteOrder)
            return std::nullopt;
        return order;
    } catch (...) {
        // Exiv2 reports malformed structures by exceptions of its own (and bad_alloc on
        // absurd counts); either way the payload is unreadable.
        return std::nullopt;
    }
}

std::optional<int64_t> IntegerTag(const Exiv2::ExifData& data, const char* key)
{
    const auto found = data.findKey(Exiv2::ExifKey(key));
    if (found == data.end() || found->count() == 0)
        return std::nullopt;
    const int64_t value = found->toLong(0);
    if (!found->value().ok())
        return std::nullopt;
    return value;
}

std::optional<uint16_t> DensityTag(const Exiv2::ExifData& data, const char* key)
{
    const auto found = data.findKey(Exiv2::ExifKey(key));
    if (found == data.end() || found->count() == 0)
        return std::nullopt;
    const Exiv2::Rational value = found->toRational(0);
    if (!found->value().ok() || value.second == 0)
        return std::nullopt;
    const int64_t density = RoundHalfEven(static_cast<long double>(value.first) / value.second);
    return static_cast<uint16_t>(ClampValue<int64_t>(density, 0, 65535));
}

std::multiset<std::string> KeysOf(const Exiv2::ExifData& data)
{
    std::multiset<std::string> keys;
    for (const auto& datum : data)
        keys.insert(datum.key());
    return keys;
}

// One attempt: the update's tags set on the parsed data and the structure written again.
// Nothing when the writer would drop any tag or the result would not fit one segment.
std::optional<std::string> Rewrite(std::string_view payload, Exiv2::ByteOrder order, Exiv2::ExifData data,
                                   const TEXIFUpdate& update)
{
    try {
        const Exiv2::UShortValue unit(static_cast<uint16_t>(update.DensityUnit + 1));
        data["Exif.Image.ResolutionUnit"].setValue(&unit);
        Exiv2::URationalValue x, y;
        x.value_.push_back({update.XDensity, 1});
        y.value_.push_back({update.YDensity, 1});
        data["Exif.Image.XResolution"].setValue(&x);
        data["Exif.Image.YResolution"].setValue(&y);
        const Exiv2::ULongValue width(update.Width), height(update.Height);
        data["Exif.Image.ImageWidth"].setValue(&width);
        data["Exif.Image.ImageLength"].setValue(&height);
        data["Exif.Photo.PixelXDimension"].setValue(&width);
        data["Exif.Photo.PixelYDimension"].setValue(&height);
        const Exiv2::UShortValue orientation(update.Orientation);
        data["Exif.Image.Orientation"].setValue(&orientation);

        // The writer may update in place, so it gets a copy of the original structure.
        std::vector<Exiv2::byte> original(TiffBytes(payload), TiffBytes(payload) + payload.size() - kHeaderSize);
        Exiv2::Blob blob;
        const Exiv2::WriteMethod method =
            Exiv2::ExifParser::encode(blob, original.data(), static_cast<uint32_t>(original.size()), order, data);
        const std::vector<Exiv2::byte>& written = method == Exiv2::wmNonIntrusive ? original : blob;
        if (written.empty() || kHeaderSize + written.size() > kMaxSegmentPayload)
            return std::nullopt;

        std::string result(payload.substr(0, kHeaderSize));
        result.append(written.begin(), written.end());
        // The writer drops tags silently to make a segment fit; a result that lost any tag is
        // not taken.
        Exiv2::ExifData check;
        if (!Decode(result, check))
            return std::nullopt;
        const auto expected = KeysOf(data);
        const auto got = KeysOf(check);
        if (!std::includes(got.begin(), got.end(), expected.begin(), expected.end()))
            return std::nullopt;
        return result;
    } catch (...) {
        return std::nullopt;
    }
}

enum class TInPlaceOrientation : uint8_t { Set, Removed, Absent, Unreadable };

// Sets the Orientation entry of the first directory in place when it is one SHORT, and
// otherwise takes the entry out, moving only the entries after it and the next-directory
// offset up by one entry; every other offset stays valid. A first directory that does not lie
// whole inside the payload is not touched.
TInPlaceOrientation SetOrientationInPlace(std::string& payload, uint16_t orientation)
{
    if (payload.size() < kHeaderSize + 8)
        return TInPlaceOrientation::Unreadable;
    auto* tiff = reinterpret_cast<uint8_t*>(payload.data() + kHeaderSize);
    const std::span<const uint8_t> bytes(tiff, payload.size() - kHeaderSize);
    bool bigEndian;
    if (bytes[0] == 'I' && bytes[1] == 'I')
        bigEndian = false;
    else if (bytes[0] == 'M' && bytes[1] == 'M')
        bigEndian = true;
    else
        return TInPlaceOrientation::Unreadable;
    auto load16 = [&](uint64_t at) { return bigEndian ? LoadU16BE(bytes, at) : LoadU16LE(bytes, at); };
    auto load32 = [&](uint64_t at) { return bigEndian ? LoadU32BE(bytes, at) : LoadU32LE(bytes, at); };
    auto store16 = [&](uint64_t at, uint16_t value) {
        tiff[at + (bigEndian ? 0 : 1)] = static_cast<uint8_t>(value >> 8);
        tiff[at + (bigEndian ? 1 : 0)] = static_cast<uint8_t>(value);
    };
    if (load16(2) != 42)
        return TInPlaceOrientation::Unreadable;
    const uint64_t directory = load32(4);
    if (directory < 8 || directory + 2 > bytes.size())
        return TInPlaceOrientation::Unreadable;
    const uint32_t entries = load16(directory);
    const uint64_t end = directory + 2 + 12 * uint64_t{entries} + 4;  // after the next-directory offset
    if (end > bytes.size())
        return TInPlaceOrientation::Unreadable;
    for (uint32_t index = 0; index < entries; ++index) {
        const uint64_t entry = directory + 2 + 12 * uint64_t{index};
        if (load16(entry) != 0x0112)
            continue;
        if (load16(entry + 2) == 3 && load32(entry + 4) == 1) {
            store16(entry + 8, orientation);  // a SHORT sits at the start of the value field
            return TInPlaceOrientation::Set;
        }
        std::memmove(tiff + entry, tiff + entry + 12, end - entry - 12);
        std::memset(tiff + end - 12, 0, 12);
        store16(directory, static_cast<uint16_t>(entries - 1));
        return TInPlaceOrientation::Removed;
    }
    return TInPlaceOrientation::Absent;
}

}  // namespace

TExiv2LogCapture::TExiv2LogCapture(TWarningList* warnings) : Previous_(CurrentLog)
{
    static std::once_flag installed;
    std::call_once(installed, [] { Exiv2::LogMsg::setHandler(LogToCurrentList); });
    CurrentLog = warnings;
}

TExiv2LogCapture::~TExiv2LogCapture()
{
    CurrentLog = Previous_;
}

bool ReadEXIFFacts(std::string_view payload, TEXIFFacts& facts, TWarningList* log)
{
    TExiv2LogCapture capture(log);
    Exiv2::ExifData data;
    if (!Decode(payload, data))
        return false;
    try {
        TEXIFFacts read = facts;
        if (const auto x = DensityTag(data, "Exif.Image.XResolution"))
            read.XDensity = *x;
        if (const auto y = DensityTag(data, "Exif.Image.YResolution"))
            read.YDensity = *y;
        if (const auto unit = IntegerTag(data, "Exif.Image.ResolutionUnit"))
            read.DensityUnit = static_cast<uint8_t>(ClampValue<int64_t>(*unit - 1, 0, 255));
        read.OrientationCode = OrientationCodeOfTag(IntegerTag(data, "Exif.Image.Orientation").value_or(0));
        facts = read;
        return true;
    } catch (...) {
        return false;
    }
}

std::optional<TFittedEXIF> FitEXIFPayload(std::string_view payload, const TEXIFUpdate& update, TWarningList* log)
{
    TExiv2LogCapture capture(log);
    Exiv2::ExifData data;
    const auto order = Decode(payload, data);
    if (!order)
        return std::nullopt;
    if (auto rewritten = Rewrite(payload, *order, data, update))
        return TFittedEXIF{TEXIFFit::Updated, std::move(*rewritten)};
    try {
        Exiv2::ExifData withoutThumbnail = data;
        Exiv2::ExifThumb(withoutThumbnail).erase();
        if (withoutThumbnail.count() != data.count())
            if (auto rewritten = Rewrite(payload, *order, std::move(withoutThumbnail), update))
                return TFittedEXIF{TEXIFFit::ThumbnailDropped, std::move(*rewritten)};
    } catch (...) {
        // Copying or erasing failed on Exiv2's side; the steps below work on the bytes alone.
    }
    if (payload.size() <= kMaxSegmentPayload) {
        std::string patched(payload);
        switch (SetOrientationInPlace(patched, update.Orientation)) {
        case TInPlaceOrientation::Set: return TFittedEXIF{TEXIFFit::OrientationOnly, std::move(patched)};
        case TInPlaceOrientation::Absent:
            // No tag reads as upright, which is right only when upright is what is asked.
            return TFittedEXIF{update.Orientation == 1 ? TEXIFFit::OrientationOnly : TEXIFFit::WithoutOrientation,
                               std::move(patched)};
        case TInPlaceOrientation::Removed: return TFittedEXIF{TEXIFFit::WithoutOrientation, std::move(patched)};
        case TInPlaceOrientation::Unreadable: break;
        }
    }
    return TFittedEXIF{TEXIFFit::Dropped, {}};
}

std::vector<TEXIFTag> ListEXIFPayloadTags(std::string_view payload, TWarningList* log)
{
    TExiv2LogCapture capture(log);
    Exiv2::ExifData data;
    if (!Decode(payload, data))
        return {};
    try {
        std::vector<TEXIFTag> tags;
        for (const auto& datum : data)
            tags.push_back({datum.key(), datum.tagName(), datum.print(&data)});
        return tags;
    } catch (...) {
        return {};
    }
}

}  // namespace lumbrisk
