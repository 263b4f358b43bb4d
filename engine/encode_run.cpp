// The compression run of the document: the run's plan (engine/run_plan.h), the picture's rows
// through our forward path, the library's entropy coder.
#include <algorithm>
#include <cfenv>

#include "codec/jpeg_coefficients.h"
#include "codec/jpeg_row_source.h"
#include "engine/exif_document.h"
#include "engine/jpeg_image.h"
#include "engine/lossless_transform.h"
#include "engine/overlay_rows.h"
#include "engine/prefilter_rows.h"
#include "engine/run_plan.h"
#include "engine/selection_mask.h"
#include "imaging/pixel_helpers.h"

namespace lumbrisk {

// Clears the warnings and last error, then either rewrites the source's coefficients (lossless
// mode) or compresses a picture: PictureToCompress_ when it has pixels, otherwise Decoded_. With
// neither, it stores nothing. A cancellation passes through with Data_ untouched, and any other
// std::exception becomes a failed run.
void TJPEGImage::EncodeRun(const TJPEGProfile& run)
{
    Warnings_.Clear();
    LastRun_.Error.clear();
    // Recorded before the lossless branch, because EncodeLosslessRun takes its stream options from
    // LastRun_.Profile.
    LastRun_.Profile = run;
    TDocumentProgressAdapter progress(*this, ProgressObserver_, Cancellation_);
    const auto mode = static_cast<TCompressionMode>(run.CompressionMode);
    if (mode == cmLossless) {
        EncodeLosslessRun(progress);
        return;
    }

    TBitmap* picture = PictureToCompress_ != nullptr && !PictureToCompress_->Empty() ? PictureToCompress_ : nullptr;
    if (picture == nullptr && !Decoded_.Empty())
        picture = &Decoded_;
    if (picture == nullptr)
        return;
    const int32_t width = picture->Width();
    const int32_t height = picture->Height();

    // A later attempt of a target search re-quantizes the forward pass of its first attempt:
    // the pixels, the prefilters, the masks and the DCT are the same, only the tables change.
    const bool reuseForward = TargetSearchRunning_ && SearchForwardKept_ && Encoder().Prepared();
    TBitmap converted;
    TBitmap* working = picture;
    // A reused forward pass reads no rows, so nothing is converted then; a picture already in
    // 24-bit format is used as it is.
    if (!reuseForward && picture->PixelFormat() != TPixelFormat::pf24bit) {
        converted = ConvertTo24Bit(*picture);
        working = &converted;
    }

    TRunPlanInput input;
    input.Run = &run;
    input.Document = &Settings_.Profile();
    input.Sampling = Settings_.Sampling();
    if (SourceDocument_ != nullptr && SourceDocument_ != this)
        input.SourceSampling = SourceDocument_->Settings().Sampling();
    input.SourceTables = &SourceTables_;
    input.Width = width;
    input.Height = height;
    // Cached in ColourCount_, so the working picture is counted only while the cached value is
    // still zero, and only if PlanRun asks.
    input.CountColours = [&] {
        if (ColourCount_ == 0)
            ColourCount_ = CountColors(*working);
        return ColourCount_;
    };
    const TRunPlan plan = PlanRun(input);
    // Only the Original mode changes it; the editor reads the settings while a run goes on.
    if (plan.Sampling != Settings_.Sampling())
        Settings_.SetSampling(plan.Sampling);

    TEncodeOptions options;
    options.Tables = plan.Tables.EncoderTables();
    options.SelectiveQuantization = plan.SelectiveQuantization;
    options.Stream = StreamOptionsForRun(run, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    options.Stream.Progressive = plan.Progressive;

    if (plan.Prefiltered)
        progress.UsePrefilterShares(plan.Progressive);
    progress.Stage(TProgressStage::Starting, OverallProgress(0));
    std::vector<uint8_t> stream;
    try {
        TVectorSink sink;
        if (reuseForward) {
            // The masks the first attempt built are passed again; the encoder works from its kept
            // forward pass, with neither rows nor a forward plan.
            options.BlockMasks = LastRun_.BlockMasks.ComponentMasks();
            Encoder().Encode(options, sink, &Warnings_, &progress);
        } else {
            // An empty bitmap when the plan draws no mask; that empty mask then reaches the row
            // source as a null mask pointer.
            LastRun_.SelectionMask =
                plan.DrawSelectionMask ? BuildSelectionMask(SelectionUnits_, width, height) : TBitmap();
            LastRun_.BlockMasks = plan.SelectiveQuantization
                                      ? BuildBlockMasks(LastRun_.SelectionMask, Settings_.Profile().SelThreshold,
                                                        TForwardLayout::For(plan.Forward))
                                      : TBlockMasks();
            options.BlockMasks = LastRun_.BlockMasks.ComponentMasks();
            // Declared in this scope so the view the row source points at outlives the encode
            // below.
            const TBitmapView maskView = ViewOf(LastRun_.SelectionMask);
            std::unique_ptr<TRowSource> rows =
                MakeRunRowSource(ViewOf(*working), run, LastRun_.SelectionMask.Empty() ? nullptr : &maskView);
            // The overlay source wraps the picture's row source, and each overlay is first
            // prepared at the picture's size and the document's density.
            if (!Overlays_.empty()) {
                std::vector<const TOverlay*> overlays;
                for (const auto& overlay : Overlays_) {
                    PrepareOverlay(*overlay, width, height, {Settings_.XDensity(), Settings_.YDensity()},
                                   OverlayPictures_);
                    overlays.push_back(overlay.get());
                }
                rows = std::make_unique<TOverlayRowSource>(std::move(rows), std::move(overlays), width, height);
            }
            // Only a target search re-quantizes the forward pass; a single run keeps nothing of it.
            Encoder().Encode(plan.Forward, *rows, options, sink, &Warnings_, &progress,
                             TargetSearchRunning_ ? TForwardOutput::Keep : TForwardOutput::Discard);
            // Reached only after a successful encode; a single run resets it, so a later search
            // never reuses a forward pass that was discarded.
            SearchForwardKept_ = TargetSearchRunning_;
        }
        stream = std::move(sink.Bytes());
    } catch (const ECancelled&) {
        throw;  // the data stays as it was
    } catch (const std::exception& error) {
        // Any other failure is recorded and leaves an empty result in place of the previous one.
        FailRun(progress, error.what());
        return;
    }
    StoreRunResult(progress, std::move(stream), width, height, run.Grayscale);
}

// Reads the lossless source's header for size and greyscale, and its coefficients, and writes them
// again with options from the profile EncodeRun recorded. A source without data throws EJPEG, and
// cancellation passes through.
void TJPEGImage::EncodeLosslessRun(TDocumentProgressAdapter& progress)
{
    // The source's coefficients are written again; no picture is involved.
    TJPEGImage& source = LosslessSourceOf(*this);
    progress.Stage(TProgressStage::Starting, 0);
    std::vector<uint8_t> stream;
    TJPEGHeader header;
    try {
        if (!source.HasData())
            throw EJPEG("The lossless mode needs a JPEG source");
        // Hold the source's holder: the stream must outlive the run even if the source changes.
        const TJPEGDataRef sourceData = source.Data();
        header = ReadJPEGHeader(sourceData->Bytes, &Warnings_);
        TStreamOptions options = StreamOptionsForRun(LastRun_.Profile, static_cast<uint32_t>(header.Width),
                                                     static_cast<uint32_t>(header.Height));
        options.WriteJFIF = true;  // the library's defaults after copying the source's parameters
        const TCoefficientImage coefficients = ReadCoefficients(sourceData->Bytes, &Warnings_);
        TVectorSink sink;
        WriteCoefficients(coefficients, options, sink, &Warnings_, &progress);
        stream = std::move(sink.Bytes());
    } catch (const ECancelled&) {
        throw;
    } catch (const std::exception& error) {
        FailRun(progress, error.what());
        return;
    }
    StoreRunResult(progress, std::move(stream), header.Width, header.Height, header.Greyscale);
}

// Works on a copy of Metadata_ whose EXIF segment UpdateEXIF rewrites for the given size; the JFIF
// choice and the markers come from that copy under the profile's keep mask.
TStreamOptions TJPEGImage::StreamOptionsForRun(const TJPEGProfile& run, uint32_t width, uint32_t height)
{
    // A kept EXIF segment states the result's resolution, size and orientation; the document
    // keeps the source's, so every run starts from it.
    TMetadataSlots slots = Metadata_;
    UpdateEXIF(*this, slots, width, height);
    TStreamOptions options;
    options.OptimizeCoding = Settings_.OptimizeCoding();
    // The field is 16 bits wide: a profile value of 70000 is written as 65535.
    options.RestartInterval = static_cast<uint16_t>(std::min<uint32_t>(run.RestartInterval, 65535));
    options.DensityUnit = Settings_.DensityUnit();
    options.XDensity = Settings_.XDensity();
    options.YDensity = Settings_.YDensity();
    options.WriteJFIF = WritesJFIF(slots, Settings_.Profile().KeepJPEGDataMask);
    options.Markers =
        MarkersToWrite(slots, Settings_.Profile().KeepJPEGDataMask, Settings_.Profile().Comments, &Warnings_);
    return options;
}

void TJPEGImage::FailRun(TDocumentProgressAdapter& progress, const std::string& message)
{
    // A failed run leaves no result; the caller sees an empty stream.
    LastRun_.Error = message;
    Data_ = std::make_shared<TJPEGData>();
    progress.Stage(TProgressStage::Ending, 0);
}

// A new TJPEGData replaces Data_ rather than the old one being changed, so a holder of the
// previous data, such as the lossless run's TJPEGDataRef, keeps its bytes.
void TJPEGImage::StoreRunResult(TDocumentProgressAdapter& progress, std::vector<uint8_t> stream, int32_t width,
                                int32_t height, bool greyscale)
{
    auto data = std::make_shared<TJPEGData>();
    data->Bytes = std::move(stream);
    data->Width = width;
    data->Height = height;
    data->Grayscale = greyscale;
    Data_ = std::move(data);
    progress.Stage(TProgressStage::Ending, OverallProgress(100));
}

// With a target held in free mode the target search does the work; otherwise one run is made from
// the current profile.
void TJPEGImage::Compress()
{
    if (Settings_.TargetHeld() && Settings_.Profile().CompressionMode == cmFree) {
        LastRun_.Error.clear();
        TargetSearch();
        return;
    }
    // Cleared so that EncodeRun neither reuses a kept forward pass nor keeps a new one.
    TargetSearchRunning_ = false;
    TJPEGProfile run;
    GetProfile(run);
    EncodeRun(run);
    if (!Settings_.TargetHeld())
        SetRatio(EstimateRatio());
}

// Compresses only when no data is held yet; the returned reference stays valid until the next run
// replaces Data_.
const std::vector<uint8_t>& TJPEGImage::SaveToBytes()
{
    if (!HasData())
        Compress();
    return Data_->Bytes;
}

std::vector<uint8_t> TJPEGImage::WriteData()
{
    const std::vector<uint8_t>& bytes = SaveToBytes();
    const auto count = static_cast<uint32_t>(bytes.size());
    // Four count bytes, least significant first, then the stream: a 300-byte stream is preceded by
    // 2C 01 00 00.
    std::vector<uint8_t> counted(4 + bytes.size());
    for (int shift = 0; shift < 4; ++shift)
        counted[shift] = static_cast<uint8_t>(count >> (8 * shift));
    std::copy(bytes.begin(), bytes.end(), counted.begin() + 4);
    return counted;
}

}  // namespace lumbrisk
