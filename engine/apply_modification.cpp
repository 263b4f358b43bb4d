/*
 * Applies an image's recorded modifications to a working bitmap before compression.
 * ReplayModifications asks NextStep for the next step again and again. It resizes, runs pixel
 * operations or just marks entries applied, until NextStep says to compress. Each step that
 * replaces or rewrites the bitmap renews the document's picture view. In lossless mode only
 * rotations act, by turning the JPEG stream itself and decoding it again.
 */
#include "engine/apply_modification.h"

#include "common/rounding.h"

#include "codec/jpeg_decoder.h"
#include "engine/jpeg_image.h"
#include "engine/lossless_transform.h"
#include "engine/next_step.h"
#include "imaging/modification_kinds.h"
#include "imaging/pixel_helpers.h"
#include "imaging/resample_bitmap.h"
#include "imaging/resample_target.h"

namespace lumbrisk {

namespace {

void RenewPictureView(TJPEGImage& document, TBitmap& working)
{
    // Setting the same pointer again lets the document take in the bitmap's new contents after it
    // was replaced; a document compressing another picture is left alone.
    if (document.PictureToCompress() == &working)
        document.SetPictureToCompress(&working);
}

// The lossless turn of the source stream, then working decoded again from that stream.
void RotateLossless(TJPEGImage& document, const TModifierEntry& entry, TBitmap& working)
{
    TransformLossless(document, entry, true);  // a failed turn keeps the stream as it was
    TJPEGImage& source = LosslessSourceOf(document);
    // Without source data there is nothing to decode, and working keeps its pixels.
    if (!source.HasData())
        return;
    TDecodeOptions options;
    // The decode keeps working's row order; an empty working bitmap has no row order and gets
    // bottom-up.
    options.RowOrder = working.Empty() ? TRowOrder::BottomUp : working.RowOrder();
    TBitmap decoded;
    DecodeJPEG(source.Data()->Bytes, options, decoded, &document.Warnings());
    // Decode warnings go straight into the document. The result is made 24-bit, the format the
    // pixel operations write.
    working = To24Bit(std::move(decoded));
}

}  // namespace

void ApplyModificationEntry(TJPEGImage& document, const TModifierEntry& entry, const TBitmapView& source,
                            TBitmap& working)
{
    // In lossless mode pixels are never edited. Rotations turn the stream, and every other entry
    // does nothing here, although ApplyModification still marks it applied.
    if (document.Settings().Profile().CompressionMode == cmLossless) {
        if (entry.ModifyType == mtRotate) {
            RotateLossless(document, entry, working);
            RenewPictureView(document, working);
        }
        return;
    }
    const TModificationKind* kind = ModificationKindOf(entry.ModifyType);
    if (kind == nullptr || !kind->PixelOperation)
        return;  // unknown kinds, and kinds done elsewhere, are only marked applied
    if (kind->Apply == nullptr)
        throw EModificationUnavailable("The picture modification \"" + std::string(kind->Name) +
                                       "\" is not available in this program yet");
    kind->Apply(entry, source, working);
    RenewPictureView(document, working);
}

void ApplyModification(TJPEGImage& document, int32_t index, const TBitmapView& source, TBitmap& working)
{
    const TModifierEntry entry = document.Modifiers().Item(index);
    ApplyModificationEntry(document, entry, source, working);
    // The entry is copied first and marked applied only after Apply returns, so an entry whose
    // operation threw stays unapplied.
    document.Modifiers().Item(index).Applied = true;
}

TResampleSizeRequest ResizeRequestOf(const TJPEGImage& document)
{
    const TResamplingRecord& resampling = document.Settings().Profile().Resampling;
    return TResampleSizeRequest{resampling.ResamplingPurpose,  resampling.ResamplingWidth,
                                resampling.ResamplingHeight,   resampling.ResamplingWUnits,
                                resampling.ResamplingHUnits,   document.Settings().XDensity(),
                                document.Settings().YDensity()};
}

void ResizeByDocument(TJPEGImage& document, TBitmap& working, const std::function<void(int32_t percent)>& percent)
{
    const TResamplingRecord& resampling = document.Settings().Profile().Resampling;
    const TResampleSizeRequest request = ResizeRequestOf(document);
    // When the size is unchanged, working is left as it is, with no target built.
    if (NoResizeNeeded(request, working.Width(), working.Height()))
        return;
    TBitmap target = CreateResampleTarget(request, working.Width(), working.Height(), working.RowOrder());
    TResampleProgress progress;
    if (percent)
        progress.Report = [&percent](float fraction) {
            // Fractions become whole percents, rounded half to even: 0.125 gives 12, and 0.375
            // gives 38.
            percent(static_cast<int32_t>(RoundHalfEven(fraction * 100.0L)));
        };
    ResampleBitmap(working, target, resampling.ResamplingMethod, resampling.ResamplingFidLevel, progress);
    working = std::move(target);
}

TResizeStep DocumentResizeStep(std::function<void(int32_t percent)> percent)
{
    return [percent = std::move(percent)](TJPEGImage& document, TBitmap& working) {
        ResizeByDocument(document, working, percent);
    };
}

void ReplayModifications(TJPEGImage& document, TBitmap& working, const TResizeStep& resize, TReplayObserver* observer)
{
    const auto mode = static_cast<TCompressionMode>(document.Settings().Profile().CompressionMode);
    for (;;) {
        // Each pass asks NextStep again. Every case below except Compress marks an entry applied
        // (ApplyModification does so for Modify), which is what moves the loop on.
        const TNextStep step = NextStep(document.Modifiers(), mode);
        switch (step.Kind) {
        case TStepKind::Compress: return;
        case TStepKind::Resize:
            // A missing resize step is an error only when an entry actually asks for resampling.
            if (!resize)
                throw EModificationUnavailable("Resampling is not available in this program yet");
            if (observer != nullptr)
                observer->ResamplingStarts();
            resize(document, working);
            RenewPictureView(document, working);
            document.Modifiers().Item(step.Index).Applied = true;
            if (observer != nullptr)
                observer->ResamplingEnded();
            break;
        case TStepKind::Modify:
            // The pixel kinds write three bytes a pixel in place: a grey or palette picture (a
            // greyscale JPEG decodes to one) becomes 24-bit first, as the image window's copy is.
            if (working.PixelFormat() != TPixelFormat::pf24bit) {
                working = To24Bit(std::move(working));
                RenewPictureView(document, working);
            }
            ApplyModification(document, step.Index, ViewOf(working), working);
            break;
        case TStepKind::HandStep:     // done by hand in the image window; a replay has no hand
        case TStepKind::QuickResize:  // the image window's own quick look; a replay keeps the size
        // These entries are only marked applied, so NextStep moves past them.
        case TStepKind::Skip: document.Modifiers().Item(step.Index).Applied = true; break;
        }
    }
}

}  // namespace lumbrisk
