// Reading the document's JPEG stream: the header facts when a stream is loaded or opened,
// and the decoded picture for display.
#include <algorithm>

#include "engine/exif_document.h"
#include "engine/exif_orientation.h"
#include "engine/jpeg_image.h"
#include "engine/lossless_transform.h"

namespace lumbrisk {

namespace {

// Turns each finished progressive display pass into a Running percentage. The expected count is
// floored at 1 so the division cannot be by zero.
class TPassForwarder : public TDecodePassObserver {
public:
    TPassForwarder(TDocumentProgressAdapter& progress, int passesExpected)
        : Progress_(progress), PassesExpected_(std::max(passesExpected, 1))
    {
    }
    void OnPassComplete(const TBitmap&, int passNumber) override
    {
        // With 10 passes expected, pass number 0 reports 10 and pass number 12 would give 130,
        // which is clamped to 100.
        Progress_.Stage(TProgressStage::Running, std::min(100, (passNumber + 1) * 100 / PassesExpected_));
    }

private:
    TDocumentProgressAdapter& Progress_;
    int PassesExpected_;
};

}  // namespace

// Copies header facts into the settings. Metadata and density are reread only while
// ReloadMetadata_ is set, and the flag is then cleared, so later calls keep edited metadata. The
// restart interval, density normalising and sampling are still refreshed on every call.
void TJPEGImage::TakeStreamFacts(const TJPEGHeader& header)
{
    Settings_.Profile().RestartInterval = header.RestartInterval;
    if (ReloadMetadata_) {
        Metadata_ = {};
        GatherMarkers(header.Markers, Metadata_);
        Settings_.SetDensity(header.HasJFIF ? header.DensityUnit : 0, header.XDensity, header.YDensity);
        Settings_.SetOrientationCode(0);
        ReadEXIFResolution(*this);  // the EXIF resolution stands over the JFIF density
        ReloadMetadata_ = false;
    }
    uint8_t unit = Settings_.DensityUnit();
    uint16_t xDensity = Settings_.XDensity();
    uint16_t yDensity = Settings_.YDensity();
    NormalizeDensity(unit, xDensity, yDensity);
    Settings_.SetDensity(unit, xDensity, yDensity);
    TComponentSamplings sampling{};
    // Components beyond kMaxComponents are dropped, and unused slots keep zero factors.
    const size_t components = std::min<size_t>(header.Sampling.size(), kMaxComponents);
    for (size_t i = 0; i < components; ++i)
        sampling[i] = {header.Sampling[i].Horizontal, header.Sampling[i].Vertical};
    Settings_.SetSampling(sampling);
    // These two only ever switch the flags on; a colour baseline stream leaves earlier choices as
    // they were.
    if (header.Greyscale)
        Settings_.Profile().Grayscale = true;
    if (header.Progressive)
        Settings_.Profile().ProgressiveEncoding = true;
}

// Puts the bytes in a new TJPEGData, so any other holder of the previous Data_ reference keeps its
// stream. Header warnings go to a local list and are dropped. Unlike TakeStreamFacts, the
// progressive flag is set both ways here.
void TJPEGImage::LoadFromBytes(std::vector<uint8_t> bytes)
{
    auto data = std::make_shared<TJPEGData>();
    data->Bytes = std::move(bytes);
    TWarningList warnings;
    const TJPEGHeader header = ReadJPEGHeader(data->Bytes, &warnings);
    data->Width = header.Width;
    data->Height = header.Height;
    data->Grayscale = header.Greyscale;
    Data_ = std::move(data);
    Decoded_ = TBitmap();
    Settings_.Profile().ProgressiveEncoding = header.Progressive;
}

void TJPEGImage::ReadData(const std::vector<uint8_t>& countedBytes)
{
    if (countedBytes.size() < 4)
        throw EJPEG("Premature end of data stream");
    // A little-endian 32-bit length prefix: the bytes 10 00 00 00 mean 16 bytes of stream follow.
    // Any bytes after those are ignored.
    const uint32_t count =
        countedBytes[0] | countedBytes[1] << 8 | countedBytes[2] << 16 | static_cast<uint32_t>(countedBytes[3]) << 24;
    // The subtraction cannot wrap because the size was checked above, and passing this check keeps
    // begin + 4 + count within the vector.
    if (count > countedBytes.size() - 4)
        throw EJPEG("Premature end of data stream");
    LoadFromBytes({countedBytes.begin() + 4, countedBytes.begin() + 4 + count});
}

TJPEGHeader TJPEGImage::OpenForDisplay()
{
    TJPEGHeader header = ReadJPEGHeader(Data_->Bytes, &Warnings_);
    TakeStreamFacts(header);
    // Without an orientation code, or with auto-rotation off, the stream is shown as stored.
    if (Settings_.OrientationCode() == 0 || !Settings_.Profile().DoAutoRotate)
        return header;
    if (SourceDocument_ == nullptr)
        SourceDocument_ = this;
    {
        // Scoped, so this adapter reports Starting and is gone before the transform runs.
        TDocumentProgressAdapter progress(*this, ProgressObserver_, Cancellation_);
        progress.Stage(TProgressStage::Starting, 0);
    }
    TModifierEntry turn;
    turn.ModifyType = mtRotate;
    turn.Value1 = RotationForOrientationCode(Settings_.OrientationCode());
    // The stream shown is the one turned, also when a separate source document exists. A turn
    // that fails keeps the code, so the written orientation still tells how to turn the picture.
    if (!TransformLossless(*this, turn, false))
        return header;
    Settings_.SetOrientationCode(0);
    // Kept from the unturned header because the second TakeStreamFacts overwrites the interval
    // with the turned stream's.
    const uint32_t restartInterval = header.RestartInterval;  // the turned stream has none
    header = ReadJPEGHeader(Data_->Bytes, &Warnings_);
    TakeStreamFacts(header);
    Settings_.Profile().RestartInterval = restartInterval;
    return header;
}

TBitmap& TJPEGImage::GetBitmap()
{
    // Only a kept, non-empty picture is reused; otherwise every call decodes again.
    if (Settings_.KeepDecodedPicture() && !Decoded_.Empty())
        return Decoded_;
    if (!HasData()) {
        Decoded_ = TBitmap();
        return Decoded_;
    }
    // Cleared so that Warnings_ holds only this open and decode.
    Warnings_.Clear();
    TDocumentProgressAdapter progress(*this, ProgressObserver_, Cancellation_);
    const TJPEGHeader header = OpenForDisplay();

    // Rebuilt on every decode from the header that is about to be decoded.
    SourceTables_.clear();
    for (const TStoredQuantTable& stored : header.QuantTables) {
        TQuantTable table{};
        for (int k = 0; k < 64; ++k)
            table[k] = static_cast<uint8_t>(stored.Values[k]);  // the low byte, as kept for Original mode
        SourceTables_.push_back(table);
    }

    TDecodeOptions options;
    // Greyscale streams always decode with palette output.
    options.Palette = Settings_.DecoderOptions().PaletteOutput || header.Greyscale;
    // The TDecodeScale values are the denominators themselves: 1, 2, 4 or 8.
    options.ScaleDenominator = static_cast<int>(Settings_.DecoderOptions().Scale);
    options.IDCTMethod =
        Settings_.DecoderOptions().FastDecoding ? TDCTMethod::IntegerFast : TDCTMethod::IntegerAccurate;
    options.ProgressiveDisplay = Settings_.DecoderOptions().ProgressiveDisplay && header.Progressive;
    TPassForwarder passes(progress, 10);

    progress.Stage(TProgressStage::Starting, 0);
    try {
        // The pass observer is given only for progressive display, so a baseline decode reports
        // through `progress` alone.
        DecodeJPEG(Data_->Bytes, options, Decoded_, &Warnings_, &progress,
                   options.ProgressiveDisplay ? &passes : nullptr);
    } catch (const ECancelled&) {
        progress.Stage(TProgressStage::Ending, 0);
        // Reports Ending at 0 and returns whatever Decoded_ holds. Other exceptions report the
        // same Ending and are rethrown.
        return Decoded_;  // a cancelled decode ends quietly
    } catch (...) {
        progress.Stage(TProgressStage::Ending, 0);
        throw;
    }
    progress.Stage(TProgressStage::Ending, 100);
    return Decoded_;
}

}  // namespace lumbrisk
