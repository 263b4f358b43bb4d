#include "engine/exif_payload.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <mutex>
#include <set>

#include "common/rounding.h"
#include "engine/exif_orientation.h"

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
        const Exiv2::ByteOrder order = Exiv2::ExifParser::decode(
            data, TiffBytes(payload), static_cast<uint32_t>(payload.size() - kHeaderSize));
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

std::optional<std::string> UpdateEXIFPayload(std::string_view payload, const TEXIFUpdate& update,
                                             TWarningList* log)
{
    TExiv2LogCapture capture(log);
    Exiv2::ExifData data;
    const auto order = Decode(payload, data);
    if (!order)
        return std::nullopt;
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
        const Exiv2::WriteMethod method = Exiv2::ExifParser::encode(
            blob, original.data(), static_cast<uint32_t>(original.size()), *order, data);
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
