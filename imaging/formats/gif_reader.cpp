/*
 * Decodes the first frame of a GIF through giflib, which pulls its input from an in-memory span
 * through ReadCallback. OpenFirstFrame walks the records up to the first image descriptor. Along
 * the way it keeps the transparent index of any graphic control extension and the logical screen
 * size. ReadSize stops there, while Read goes on to decode the frame's rows onto a white 24-bit
 * screen, clipping the frame to the screen. TGifFrameStart owns the giflib handle and holds the
 * TGifSource that the handle's UserData points to, so the struct must not move while the handle is
 * in use.
 */
#include "imaging/formats/gif_reader.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace lumbrisk {

namespace {

constexpr std::string_view kExtensions[] = {"gif"};

// Span and read position that giflib sees through UserData; ReadCallback advances the position.
struct TGifSource {
    std::span<const uint8_t> Bytes;
    size_t Position = 0;
};

int ReadCallback(GifFileType* gif, GifByteType* out, int length)
{
    auto* source = static_cast<TGifSource*>(gif->UserData);
    // A negative length counts as zero, and a request past the end is cut to what remains. The
    // short count is returned, and the position never passes the span's size.
    const size_t count =
        std::min<size_t>(static_cast<size_t>(std::max(length, 0)), source->Bytes.size() - source->Position);
    std::memcpy(out, source->Bytes.data() + source->Position, count);
    source->Position += count;
    return static_cast<int>(count);
}

// Deleter for the unique_ptr; the error code that DGifCloseFile reports is discarded.
struct TGifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

[[noreturn]] void Fail(int error)
{
    // When GifErrorString gives a null text, the fallback message is used.
    const char* text = GifErrorString(error);
    throw EPictureRead(std::string("GIF: ") + (text ? text : "unreadable file"));
}

// Row order of an interlaced frame: four passes starting at rows 0, 4, 2, 1.
std::vector<int32_t> StoredRowOrder(int32_t height, bool interlaced)
{
    std::vector<int32_t> order;
    order.reserve(static_cast<size_t>(height));
    if (!interlaced) {
        for (int32_t y = 0; y < height; ++y)
            order.push_back(y);
        return order;
    }
    // For a height of 10, the passes give 0,8 then 4 then 2,6 then 1,3,5,7,9: ten rows, each
    // exactly once.
    constexpr int32_t kStart[] = {0, 4, 2, 1};
    constexpr int32_t kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int32_t y = kStart[pass]; y < height; y += kStep[pass])
            order.push_back(y);
    return order;
}

}  // namespace

std::span<const std::string_view> TGifReader::Extensions() const
{
    return kExtensions;
}

bool TGifReader::MatchesContent(std::span<const uint8_t> head) const
{
    // Only the exact signatures "GIF87a" and "GIF89a" are accepted.
    return head.size() >= 6 && std::memcmp(head.data(), "GIF8", 4) == 0 && (head[4] == '7' || head[4] == '9') &&
           head[5] == 'a';
}

namespace {

// A GIF opened up to its first frame's descriptor, with the graphic control before it.
struct TGifFrameStart {
    TGifSource Source;
    std::unique_ptr<GifFileType, TGifCloser> Gif;
    int TransparentIndex = -1;
    int64_t ScreenWidth = 0;
    int64_t ScreenHeight = 0;
};

void OpenFirstFrame(std::span<const uint8_t> bytes, TGifFrameStart& start)
{
    start.Source.Bytes = bytes;
    int error = 0;
    // DGifOpen starts reading through the callback at once, so Source.Bytes must be set before
    // this call.
    start.Gif.reset(DGifOpen(&start.Source, ReadCallback, &error));
    if (!start.Gif)
        Fail(error);
    GifFileType* gif = start.Gif.get();
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR)
            Fail(gif->Error);
        if (record == TERMINATE_RECORD_TYPE)
            throw EPictureRead("The GIF file holds no picture");
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
                Fail(gif->Error);
            // Graphic control: flags, delay (2 bytes), transparent index.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
                start.TransparentIndex = (block[1] & 1) ? block[4] : -1;
            // The remaining sub-blocks are drained so that the next DGifGetRecordType starts at a
            // record boundary.
            while (block) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                    Fail(gif->Error);
            }
            continue;
        }
        if (record == IMAGE_DESC_RECORD_TYPE)
            break;
    }
    if (DGifGetImageDesc(gif) == GIF_ERROR)
        Fail(gif->Error);
    const GifImageDesc& frame = gif->Image;
    start.ScreenWidth = gif->SWidth;
    start.ScreenHeight = gif->SHeight;
    // A zero screen size falls back to the frame's extent: a frame at Left 10 and 100 wide gives a
    // screen 110 wide.
    if (start.ScreenWidth <= 0 || start.ScreenHeight <= 0) {  // a missing screen size means the frame's
        start.ScreenWidth = frame.Left + int64_t{frame.Width};
        start.ScreenHeight = frame.Top + int64_t{frame.Height};
    }
}

}  // namespace

TPictureSize TGifReader::ReadSize(std::span<const uint8_t> bytes, const std::string& /*fileName*/) const
{
    if (!MatchesContent(bytes))
        throw EPictureRead("Not a GIF file");
    TGifFrameStart start;
    OpenFirstFrame(bytes, start);
    return {start.ScreenWidth, start.ScreenHeight};
}

TDecodedPicture TGifReader::Read(std::span<const uint8_t> bytes, const std::string& /*fileName*/) const
{
    if (!MatchesContent(bytes))
        throw EPictureRead("Not a GIF file");
    TGifFrameStart start;
    OpenFirstFrame(bytes, start);
    GifFileType* const gif = start.Gif.get();
    const GifImageDesc& frame = gif->Image;
    const int64_t screenWidth = start.ScreenWidth, screenHeight = start.ScreenHeight;
    const int transparentIndex = start.TransparentIndex;
    CheckPictureSize(screenWidth, screenHeight);
    CheckPictureSize(frame.Width, frame.Height);
    // The screen is allocated whole: a few header bytes must not claim more of it than the
    // file could describe. An LZW code of at least 3 bits stands for at most 4096 pixels.
    constexpr int64_t kMostPixelsPerByte = 4096 * 8 / 3;
    // kMostPixelsPerByte is 10922. A 1000 x 1000 screen gives 1000000 / 10922 = 91, so a file
    // shorter than 91 bytes is rejected before the bitmap is allocated.
    if (screenWidth * screenHeight / kMostPixelsPerByte > static_cast<int64_t>(bytes.size()))
        throw EPictureRead("The GIF file is too short for a screen of " + std::to_string(screenWidth) + " x " +
                           std::to_string(screenHeight) + " pixels");

    // The frame's local colour map is preferred over the global one; with neither, a grey ramp is
    // used.
    const ColorMapObject* colorMap = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    // Indices outside the colour map show black; the transparent index shows white.
    std::array<uint32_t, 256> palette{};
    int32_t mapDepth = 8;
    if (colorMap) {
        mapDepth = std::clamp(colorMap->BitsPerPixel, 1, 8);
        // At most 256 entries are copied; entries past ColorCount stay 0, which is black. Colours
        // are packed as 0x00RRGGBB.
        for (int index = 0; index < std::min(colorMap->ColorCount, 256); ++index) {
            const GifColorType& color = colorMap->Colors[index];
            palette[index] = color.Blue | (color.Green << 8) | (uint32_t{color.Red} << 16);
        }
    } else {
        for (uint32_t index = 0; index < 256; ++index)
            palette[index] = index * 0x010101;
    }
    // The index comes from a single byte, so it always falls inside the 256-entry palette, and it
    // overrides the map's colour there.
    if (transparentIndex >= 0)
        palette[static_cast<size_t>(transparentIndex)] = 0xFFFFFF;

    TDecodedPicture picture;
    picture.BitsPerPixel = mapDepth;
    TBitmap& bitmap = picture.Bitmap;
    bitmap.SetSize(static_cast<int32_t>(screenWidth), static_cast<int32_t>(screenHeight), TPixelFormat::pf24bit,
                   TRowOrder::TopDown);
    // Screen areas the frame does not cover stay white, the same colour as transparent pixels.
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        std::memset(bitmap.ScanLine(y), 0xFF, static_cast<size_t>(bitmap.Width()) * 3);

    std::vector<GifPixelType> line(static_cast<size_t>(frame.Width));
    for (int32_t frameRow : StoredRowOrder(frame.Height, frame.Interlace)) {
        if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR)
            Fail(gif->Error);
        // Every stored line has already been read before this clip test, so the decoder stays in
        // step even when rows fall outside the screen.
        const int64_t y = int64_t{frame.Top} + frameRow;
        if (y < 0 || y >= screenHeight)
            continue;
        uint8_t* target = bitmap.ScanLine(static_cast<int32_t>(y));
        for (int32_t x = 0; x < frame.Width; ++x) {
            const int64_t column = int64_t{frame.Left} + x;
            if (column < 0 || column >= screenWidth)
                continue;
            const uint32_t color = palette[line[static_cast<size_t>(x)]];
            uint8_t* pixel = target + 3 * column;
            // Bytes are written in blue, green, red order from the 0x00RRGGBB palette value.
            pixel[0] = static_cast<uint8_t>(color);
            pixel[1] = static_cast<uint8_t>(color >> 8);
            pixel[2] = static_cast<uint8_t>(color >> 16);
        }
    }
    return picture;
}

}  // namespace lumbrisk
