/*
 * Reads one file for the preview and places it in the preview box. ReadPreview skips non-regular
 * and raw exchange names and loads the rest with LoadPicture. A loaded bitmap is fitted by
 * PreviewRect and scaled to that rectangle. A too-large or unreadable picture falls back to the
 * file's facts alone.
 */
#include "editor/picture_preview_read.h"

#include <sys/stat.h>

#include <cstring>
#include <exception>

#include "common/rounding.h"
#include "bitmap/picture_limits.h"
#include "imaging/picture_loader.h"
#include "imaging/raw_exchange_file.h"

namespace lumbrisk {

namespace {

bool IsRegularFile(const std::string& fileName)
{
    struct stat facts {};
    return ::stat(fileName.c_str(), &facts) == 0 && S_ISREG(facts.st_mode);
}

int32_t ScaledSide(int32_t side, int32_t boxSide, int32_t otherSide)
{
    // Multiplies before dividing, in long double, so no integer precision is lost; e.g. a 100 ×
    // 300 picture fitted to height 174 gets width 100 × 174 / 300 = 58.
    return static_cast<int32_t>(RoundHalfEven(static_cast<long double>(side) * boxSide / otherSide));
}

// A copy of a 24-bit bitmap in any row order (blue, green, red bytes are QImage's BGR888).
QImage ImageCopyOf(const TBitmap& bitmap)
{
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_BGR888);
    // Rows are copied one at a time through each side's scan-line access because QImage pads every
    // row to four bytes: a 5-pixel row is 15 bytes here and 16 in the image.
    const auto rowBytes = static_cast<size_t>(bitmap.Width()) * 3;
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        std::memcpy(image.scanLine(y), bitmap.ScanLine(y), rowBytes);
    return image;
}

}  // namespace

TRect PreviewRect(int32_t width, int32_t height, bool fullScale)
{
    if (width <= 0 || height <= 0)
        return {};
    int32_t drawnWidth = width;
    int32_t drawnHeight = height;
    // Example: 320 × 200 read at full scale is wider than the box, so it becomes 160 wide and 200
    // × 160 / 320 = 100 high, then sits at left 0 and top (174 − 100) / 2 = 37.
    if (!fullScale || width > kPreviewBoxWidth || height > kPreviewBoxHeight) {
        if (width > height) {
            drawnWidth = kPreviewBoxWidth;
            drawnHeight = ScaledSide(height, kPreviewBoxWidth, width);
        } else {
            drawnHeight = kPreviewBoxHeight;
            drawnWidth = ScaledSide(width, kPreviewBoxHeight, height);
        }
    }
    // Floor division keeps the smaller half before the picture also when it overhangs.
    const auto before = [](int32_t leftover) { return leftover >= 0 ? leftover / 2 : -((1 - leftover) / 2); };
    const int32_t left = before(kPreviewBoxWidth - drawnWidth);
    const int32_t top = before(kPreviewBoxHeight - drawnHeight);
    return {left, top, left + drawnWidth, top + drawnHeight};
}

TPreviewRead ReadPreview(const TPreviewRequest& request)
{
    TPreviewRead read;
    const std::string& fileName = request.FileName;
    if (!IsRegularFile(fileName) || IsRawExchangeFileName(fileName)) {
        read.Info.SetFileName(fileName);
        return read;
    }
    std::string overLimit;
    try {
        TPicture picture;
        LoadPicture(picture, fileName, request.ShowPreview, read.Info, kPreviewBoxWidth, kPreviewBoxHeight,
                    request.MemoryLimit);
        read.HasPicture = picture.HasGraphic();
        if (read.HasPicture && request.ShowPreview) {
            const TBitmap& bitmap = picture.Bitmap;
            read.Place = PreviewRect(bitmap.Width(), bitmap.Height(), read.Info.DecodeScale <= 1);
            // Only the box-sized picture is kept; the decoded one goes with this function.
            read.Picture = ImageCopyOf(bitmap).scaled(read.Place.Width(), read.Place.Height(), Qt::IgnoreAspectRatio,
                                                      Qt::SmoothTransformation);
        }
        return read;
    } catch (const EPictureTooLarge& error) {
        overLimit = error.what();
    } catch (const std::exception&) {
        // Not a picture we can read: its file facts are still worth showing.
    }
    // Resetting drops whatever LoadPicture wrote into Info before throwing, so the fallback
    // carries only the name, the facts ReadFileFacts adds and any limit message.
    read = TPreviewRead{};
    read.OverLimit = std::move(overLimit);
    read.Info.SetFileName(fileName);
    ReadFileFacts(read.Info);
    return read;
}

}  // namespace lumbrisk
