/*
 * Reads PNG files from memory with libpng, feeding it the byte span through a read callback. Every
 * libpng call that can fail runs inside a small seam function with its own setjmp; ErrorCallback
 * stores the message and jumps back there, the seam returns false, and Fail throws EPictureRead.
 * The calls run in a fixed order: OpenPng reads the chunks up to the image data, the size is
 * checked, the transformations are set, then the pixels are read. Opaque pictures land straight in
 * the bitmap's rows, and pictures with alpha are composited on white.
 */
#include "imaging/formats/png_reader.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace lumbrisk {

namespace {

constexpr std::string_view kExtensions[] = {"png"};
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Plain data shared with libpng's callbacks; no destructors, so longjmp may cross it.
struct TPngJob {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    // Data, Size and Position form the cursor that ReadCallback advances; Position never passes
    // Size.
    const uint8_t* Data = nullptr;
    size_t Size = 0;
    size_t Position = 0;
    int StoredColorType = 0;  // from IHDR, before the conversions rewrite the info
    int StoredBitDepth = 0;
    // ErrorCallback fills Message; if it stays empty, Fail uses a generic text.
    char Message[256] = {};
};

void ErrorCallback(png_structp png, png_const_charp message)
{
    auto* job = static_cast<TPngJob*>(png_get_error_ptr(png));
    // snprintf cuts a long message to 255 characters plus the terminator.
    std::snprintf(job->Message, sizeof job->Message, "%s", message);
    // This jumps back to the setjmp of whichever seam is running, so this callback never returns.
    png_longjmp(png, 1);
}

// Warnings are dropped, and reading carries on.
void WarningCallback(png_structp, png_const_charp) {}

void ReadCallback(png_structp png, png_bytep out, size_t length)
{
    auto* job = static_cast<TPngJob*>(png_get_io_ptr(png));
    // Comparing against the bytes left cannot overflow the way Position + length could. png_error
    // jumps out, so the memcpy is skipped.
    if (length > job->Size - job->Position)
        png_error(png, "The PNG file is truncated");
    std::memcpy(out, job->Data + job->Position, length);
    job->Position += length;
}

// Seam: the chunks up to the first IDAT.
bool ReadInfoSeam(TPngJob* job)
{
    // Each seam sets its own jump point because the frame holding setjmp must still be live when
    // libpng jumps; a jump point set in a function that has already returned could not be used.
    if (setjmp(png_jmpbuf(job->Png)))
        return false;
    png_read_info(job->Png, job->Info);
    // These are saved now because png_read_update_info later rewrites the info to the converted
    // layout.
    job->StoredColorType = png_get_color_type(job->Png, job->Info);
    job->StoredBitDepth = png_get_bit_depth(job->Png, job->Info);
    return true;
}

// Seam: the transformations to 8-bit BGR or BGRA. libpng allocates its row buffers here, so
// the picture size has been checked before.
bool SetTransformationsSeam(TPngJob* job)
{
    if (setjmp(png_jmpbuf(job->Png)))
        return false;
    png_set_expand(job->Png);  // palette → RGB, grey below 8 bits → 8, tRNS → alpha
    // Samples of 16 bits are scaled down to 8, so every channel ends up one byte.
    png_set_scale_16(job->Png);
    png_set_gray_to_rgb(job->Png);
    // Blue-first order matches the byte order of the 24-bit bitmap rows.
    png_set_bgr(job->Png);
    // With this, png_read_image runs every Adam7 pass and the rows come out complete.
    png_set_interlace_handling(job->Png);
    // This brings channels and rowbytes up to date with the transformations, so Read can check
    // them afterwards.
    png_read_update_info(job->Png, job->Info);
    return true;
}

// Seam: the whole picture into the given rows.
bool ReadImageSeam(TPngJob* job, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(job->Png)))
        return false;
    png_read_image(job->Png, rows);
    return true;
}

// Seam: a non-interlaced picture row by row, each row handed to `consume`.
bool ReadRowsSeam(TPngJob* job, png_bytep row, png_uint_32 height, void (*consume)(void*, png_bytep, png_uint_32),
                  void* context)
{
    if (setjmp(png_jmpbuf(job->Png)))
        return false;
    for (png_uint_32 y = 0; y < height; ++y) {
        // A single row call gives a finished row only for non-interlaced pictures; Read picks this
        // path only for those.
        png_read_row(job->Png, row, nullptr);
        consume(context, row, y);
    }
    return true;
}

// Alpha over white: (colour × alpha + 255 × (255 − alpha)) / 255, rounded.
void CompositeRowOnWhite(const uint8_t* blueGreenRedAlpha, uint8_t* blueGreenRed, int32_t width)
{
    for (int32_t x = 0; x < width; ++x, blueGreenRedAlpha += 4, blueGreenRed += 3) {
        const uint32_t alpha = blueGreenRedAlpha[3];
        // The +127 rounds to the nearest value. Alpha 0 gives (65025 + 127) / 255 = 255, which is
        // white. Alpha 255 with colour 10 gives (2550 + 127) / 255 = 10.
        const uint32_t background = 255 * (255 - alpha) + 127;
        for (int channel = 0; channel < 3; ++channel)
            blueGreenRed[channel] = static_cast<uint8_t>((blueGreenRedAlpha[channel] * alpha + background) / 255);
    }
}

void CompositeInto(void* context, png_bytep row, png_uint_32 y)
{
    auto* bitmap = static_cast<TBitmap*>(context);
    CompositeRowOnWhite(row, bitmap->ScanLine(static_cast<int32_t>(y)), bitmap->Width());
}

class TPngStructs {
public:
    explicit TPngStructs(TPngJob& job) : Job_(job)
    {
        // The job is the error pointer, so ErrorCallback can find its message buffer.
        job.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, ErrorCallback, WarningCallback);
        if (job.Png)
            job.Info = png_create_info_struct(job.Png);
        if (!job.Png || !job.Info)
            throw EPictureRead("Out of memory for the PNG reader");
    }
    // The info struct is passed only if it was created.
    ~TPngStructs() { png_destroy_read_struct(&Job_.Png, Job_.Info ? &Job_.Info : nullptr, nullptr); }
    TPngStructs(const TPngStructs&) = delete;
    TPngStructs& operator=(const TPngStructs&) = delete;

private:
    TPngJob& Job_;
};

[[noreturn]] void Fail(const TPngJob& job)
{
    throw EPictureRead(std::string("PNG: ") + (job.Message[0] ? job.Message : "unreadable file"));
}

// Example: 8-bit RGBA gives 32 and 16-bit RGB gives 48; grey and palette pictures give the bit
// depth alone, such as 4 for a 16-colour palette.
int32_t StoredBitsPerPixel(int colorType, int bitDepth)
{
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2 * bitDepth;
    case PNG_COLOR_TYPE_RGB: return 3 * bitDepth;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4 * bitDepth;
    default: return bitDepth;  // grey, palette
    }
}

// Opens the PNG and reads its chunks up to the first IDAT, so the size and layout are known.
void OpenPng(std::span<const uint8_t> bytes, TPngJob& job)
{
    // libpng reads from the caller's bytes through this pointer, so they must stay alive until
    // reading ends.
    job.Data = bytes.data();
    job.Size = bytes.size();
    png_set_read_fn(job.Png, &job, ReadCallback);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // Mutated chunks would nearly all end at their checksums, before the code behind them.
    png_set_crc_action(job.Png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
    png_set_option(job.Png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
#endif
    // png_read_info then refuses a width or height above kMaxPicturePixels; the area is weighed
    // later by CheckPictureSize.
    png_set_user_limits(job.Png, static_cast<png_uint_32>(kMaxPicturePixels),
                        static_cast<png_uint_32>(kMaxPicturePixels));
    if (!ReadInfoSeam(&job))
        Fail(job);
}

}  // namespace

std::span<const std::string_view> TPngReader::Extensions() const
{
    return kExtensions;
}

bool TPngReader::MatchesContent(std::span<const uint8_t> head) const
{
    return head.size() >= sizeof kSignature && std::memcmp(head.data(), kSignature, sizeof kSignature) == 0;
}

TPictureSize TPngReader::ReadSize(std::span<const uint8_t> bytes, const std::string& /*fileName*/) const
{
    // A span shorter than the 8-byte signature fails here, before libpng sees it.
    if (!MatchesContent(bytes))
        throw EPictureRead("Not a PNG file");
    TPngJob job;
    TPngStructs structs(job);
    OpenPng(bytes, job);
    // Only the header chunks have been read, so nothing is allocated for the pixels.
    return {png_get_image_width(job.Png, job.Info), png_get_image_height(job.Png, job.Info)};
}

TDecodedPicture TPngReader::Read(std::span<const uint8_t> bytes, const std::string& /*fileName*/) const
{
    if (!MatchesContent(bytes))
        throw EPictureRead("Not a PNG file");
    TPngJob job;
    TPngStructs structs(job);
    OpenPng(bytes, job);
    const png_uint_32 width = png_get_image_width(job.Png, job.Info);
    const png_uint_32 height = png_get_image_height(job.Png, job.Info);
    // The 32-bit libpng sizes are checked as 64-bit values, so the casts to int32_t below stay in
    // range.
    CheckPictureSize(width, height);
    if (!SetTransformationsSeam(&job))
        Fail(job);
    const int channels = png_get_channels(job.Png, job.Info);
    // After the expansions only RGB or RGBA of 8 bits is expected. The byte count confirms one
    // byte per sample; for example, width 100 with RGBA must give 400.
    if ((channels != 3 && channels != 4) || png_get_rowbytes(job.Png, job.Info) != size_t{width} * channels)
        throw EPictureRead("PNG: unexpected pixel layout after conversion");

    TDecodedPicture picture;
    // The saved IHDR values are used, so a 16-bit RGB file reports 48 although the bitmap holds 24
    // bits.
    picture.BitsPerPixel = StoredBitsPerPixel(job.StoredColorType, job.StoredBitDepth);

    TBitmap& bitmap = picture.Bitmap;
    bitmap.SetSize(static_cast<int32_t>(width), static_cast<int32_t>(height), TPixelFormat::pf24bit,
                   TRowOrder::TopDown);
    const bool interlaced = png_get_interlace_type(job.Png, job.Info) != PNG_INTERLACE_NONE;
    if (channels == 3) {
        std::vector<png_bytep> rows(height);
        for (png_uint_32 y = 0; y < height; ++y)
            rows[y] = bitmap.ScanLine(static_cast<int32_t>(y));
        if (!ReadImageSeam(&job, rows.data()))
            Fail(job);
    } else if (!interlaced) {
        std::vector<uint8_t> row(size_t{width} * 4);
        // One reused row buffer of width × 4 bytes is filled per row and composited into the
        // bitmap before the next row is read.
        if (!ReadRowsSeam(&job, row.data(), height, CompositeInto, &bitmap))
            Fail(job);
    } else {
        // Adam7 needs every pass before a row is complete.
        std::vector<uint8_t> pixels(size_t{width} * 4 * height);
        std::vector<png_bytep> rows(height);
        for (png_uint_32 y = 0; y < height; ++y)
            rows[y] = pixels.data() + size_t{width} * 4 * y;
        if (!ReadImageSeam(&job, rows.data()))
            Fail(job);
        // Compositing waits until every pass has finished, which costs width × 4 × height bytes of
        // working memory.
        for (png_uint_32 y = 0; y < height; ++y)
            CompositeRowOnWhite(rows[y], bitmap.ScanLine(static_cast<int32_t>(y)), bitmap.Width());
    }
    return picture;
}

}  // namespace lumbrisk
