/*
 * Keeps the document's compressed stream in a shared holder that Assign shares and ReplaceData
 * swaps, beside a decoded bitmap and an unowned picture to compress. Width and Height prefer the
 * decoded bitmap, then the picture to compress, then the stream's size divided by the decode
 * scale. Changing the stream or the scale therefore drops the decoded bitmap, so the next decode
 * matches. Encoding uses a lent encoder when one is set, else one the document creates on first
 * use and keeps between runs.
 */
#include "engine/jpeg_image.h"

#include <algorithm>

#include "common/rounding.h"
#include "codec/jpeg_preview_scale.h"
#include "engine/profile_fields.h"

namespace lumbrisk {

TJPEGImage::TJPEGImage() : Data_(std::make_shared<TJPEGData>()) {}

void TJPEGImage::LendEncoder(TJPEGEncoder& encoder)
{
    encoder.Discard();
    LentEncoder_ = &encoder;
}

TJPEGEncoder& TJPEGImage::Encoder()
{
    // A lent encoder always wins over the document's own one.
    if (LentEncoder_ != nullptr)
        return *LentEncoder_;
    if (!OwnEncoder_)
        OwnEncoder_ = std::make_unique<TJPEGEncoder>();
    return *OwnEncoder_;
}

void TJPEGImage::Assign(const TJPEGImage& other)
{
    if (&other == this)
        return;
    // The holder pointer is shared, not the bytes; a later ReplaceData on either document swaps
    // only its own pointer.
    Data_ = other.Data_;
    Decoded_ = other.Decoded_;
    LastRun_ = {};  // a search on the new picture starts from scratch
    ReloadMetadata_ = true;
    Modifiers_.Clear();
}

void TJPEGImage::AssignBitmap(const TBitmap& bitmap)
{
    Decoded_ = bitmap;
    // A fresh empty holder makes HasData false, so the bitmap alone stands for the picture while
    // other holders keep the old stream.
    Data_ = std::make_shared<TJPEGData>();
    LastRun_ = {};  // a search on the new picture starts from scratch
    ReloadMetadata_ = true;
    Modifiers_.Clear();
}

bool TJPEGImage::IsGreyscale() const
{
    return Settings_.Profile().Grayscale || (Data_ && Data_->Grayscale);
}

TOverlay& TJPEGImage::AddOverlay()
{
    // The overlay is sized to the current Width and Height, which already reflect the decode
    // scale.
    Overlays_.push_back(std::make_unique<TOverlay>(Width(), Height()));
    return *Overlays_.back();
}

void TJPEGImage::DeleteOverlay(int index)
{
    if (index >= 0 && index < static_cast<int>(Overlays_.size()))
        Overlays_.erase(Overlays_.begin() + index);
}

void TJPEGImage::CopySourceProperties(const TJPEGImage& source, bool fullCopy)
{
    Metadata_ = source.Metadata();
    const TDocumentSettings& from = source.Settings();
    Settings_.SetDensity(from.DensityUnit(), from.XDensity(), from.YDensity());
    Settings_.SetOrientationCode(from.OrientationCode());
    // A partial copy stops at metadata, density and orientation; the full copy also takes the
    // profile fields and tables, and clears the reload flag so the next opened stream keeps these
    // metadata.
    if (!fullCopy)
        return;
    Settings_.Profile().RestartInterval = source.Settings().Profile().RestartInterval;
    // IsGreyscale rather than the profile switch, so a source that is greyscale only by its data
    // still gives a greyscale profile.
    Settings_.Profile().Grayscale = source.IsGreyscale();
    Settings_.Profile().ProgressiveEncoding = source.Settings().Profile().ProgressiveEncoding;
    Settings_.SetSampling(from.Sampling());
    Settings_.Profile().KeepJPEGDataMask = source.Settings().Profile().KeepJPEGDataMask;
    SourceTables_ = source.SourceTables();
    ReloadMetadata_ = false;
}

void TJPEGImage::ReplaceData(TJPEGDataRef data)
{
    Data_ = std::move(data);
    Decoded_ = TBitmap();
}

void TJPEGImage::SetPictureToCompress(TBitmap* bitmap)
{
    PictureToCompress_ = bitmap;
    // Cleared first, so a nullptr picture leaves an empty view.
    PictureView_ = TBitmapView{};
    ColourCount_ = 0;  // a new picture is counted anew
    if (bitmap != nullptr)
        FillBitmapView(*bitmap, PictureView_);
}

int32_t TJPEGImage::Width() const
{
    if (!Decoded_.Empty())
        return Decoded_.Width();
    if (PictureToCompress_ != nullptr && !PictureToCompress_->Empty())
        return PictureToCompress_->Width();
    // Rounds up: a 1001-pixel-wide stream at scale 8 gives (1001 + 7) / 8 = 126.
    const int scale = static_cast<int>(Settings_.DecoderOptions().Scale);
    return (Data_->Width + scale - 1) / scale;
}

int32_t TJPEGImage::Height() const
{
    if (!Decoded_.Empty())
        return Decoded_.Height();
    if (PictureToCompress_ != nullptr && !PictureToCompress_->Empty())
        return PictureToCompress_->Height();
    const int scale = static_cast<int>(Settings_.DecoderOptions().Scale);
    return (Data_->Height + scale - 1) / scale;
}

void TJPEGImage::SetWidth(int32_t)
{
    throw EInvalidGraphicOperation("Cannot change the size of a JPEG image");
}

void TJPEGImage::SetHeight(int32_t)
{
    throw EInvalidGraphicOperation("Cannot change the size of a JPEG image");
}

void TJPEGImage::ChooseDecodeScale(int32_t boxWidth, int32_t boxHeight)
{
    // The stream's full size when known; otherwise the shown size, which may already be scaled.
    const int32_t width = Data_->Width > 0 ? Data_->Width : Width();
    const int32_t height = Data_->Height > 0 ? Data_->Height : Height();
    const auto scale = static_cast<TDecodeScale>(PreviewScaleDenominator(width, height, boxWidth, boxHeight));
    if (scale != Settings_.DecoderOptions().Scale) {
        Settings_.SetDecodeScale(scale);
        // Only a changed scale drops the decoded bitmap; the same scale keeps it.
        Decoded_ = TBitmap();
    }
}

void TJPEGImage::NormalizeDensity(uint8_t& unit, uint16_t& xDensity, uint16_t& yDensity)
{
    if (unit == 2) {
        // For example 118 per centimetre × 2.54 = 299.72, stored as 300 per inch; the clamp keeps
        // the product within 16 bits.
        xDensity = static_cast<uint16_t>(std::min<int64_t>(RoundHalfEven(xDensity * 2.54L), 65535));
        yDensity = static_cast<uint16_t>(std::min<int64_t>(RoundHalfEven(yDensity * 2.54L), 65535));
    }
    // Checked after the conversion, so a zero density in any unit ends as 96 × 96.
    if (unit == 0 || xDensity == 0 || yDensity == 0) {
        xDensity = 96;
        yDensity = 96;
    }
    unit = 1;
}

}  // namespace lumbrisk
