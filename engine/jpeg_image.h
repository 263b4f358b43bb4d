// The image document: one picture with every parameter that decides how it is re-encoded,
// the compressed result and the metadata carried from its source.
//
// Parameters are held in the settings (engine/document_settings.h), around a profile record
// of current values. A few of its fields are folded by the document and read through
// GetProfile instead: the prefilter strengths, the precision (from the sampling), the target
// (held or not, by file size or ratio), the resolution (the density), and the overlay,
// modifier and selection lists, which the document keeps as objects.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/cancellation.h"
#include "engine/block_masks.h"
#include "codec/jpeg_decoder.h"
#include "codec/jpeg_encoder.h"
#include "codec/jpeg_error.h"
#include "engine/document_progress.h"
#include "engine/document_settings.h"
#include "engine/jpeg_data.h"
#include "engine/metadata_markers.h"
#include "engine/profile.h"
#include "engine/quant_tables.h"
#include "engine/run_result.h"
#include "engine/selection_units.h"
#include "bitmap/bitmap.h"
#include "imaging/modify_image.h"
#include "imaging/overlay.h"

namespace lumbrisk {

// An operation the document does not allow, such as resizing a JPEG picture directly.
class EInvalidGraphicOperation : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TJPEGImage {
public:
    TJPEGImage();
    TJPEGImage(const TJPEGImage&) = delete;
    TJPEGImage& operator=(const TJPEGImage&) = delete;

    // Assignment semantics of the document: sharing another document's data, or taking a
    // bitmap as the decoded picture and dropping the data.
    void Assign(const TJPEGImage& other);
    void AssignBitmap(const TBitmap& bitmap);

    // --- Settings -------------------------------------------------------------------------
    const TDocumentSettings& Settings() const { return Settings_; }
    // Every change of the settings from outside the document goes through here; the change is
    // announced through Changes() when the returned handle goes.
    TSettingsChange ChangeSettings() { return TSettingsChange(Settings_, Changes_); }
    // Told of each settings change made through ChangeSettings, ApplyProfile, ResetParameterGroup,
    // SetRatio and SetTargetSize.
    TChangeNotifier& Changes() { return Changes_; }

    // Greyscale by its own switch or by the JPEG data it was loaded from.
    bool IsGreyscale() const;

    void GetProfile(TJPEGProfile& profile) const;
    void ApplyProfile(const TJPEGProfile& profile);
    bool ResetParameterGroup(int group);
    bool ProfileApplied() const { return ProfileApplied_; }
    void ClearProfileApplied() { ProfileApplied_ = false; }
    // Why the compression mode was changed (TModeChangeReason bits, engine/compression_modes.h).
    uint8_t ModeChangeReasons() const { return ModeChangeReasons_; }
    void AddModeChangeReason(uint8_t reason) { ModeChangeReasons_ |= reason; }
    void ClearModeChangeReasons() { ModeChangeReasons_ = 0; }

    // --- Lists ----------------------------------------------------------------------------
    // The document's content beside its settings, which the editor's tools and the profile
    // transfer edit in place.
    std::vector<TSelectionUnit>& SelectionUnits() { return SelectionUnits_; }
    const std::vector<TSelectionUnit>& SelectionUnits() const { return SelectionUnits_; }
    const std::vector<std::unique_ptr<TOverlay>>& Overlays() const { return Overlays_; }
    TModifyImage& Modifiers() { return Modifiers_; }
    const TModifyImage& Modifiers() const { return Modifiers_; }
    TOverlay& AddOverlay();
    void DeleteOverlay(int index);
    void DeleteAllOverlays() { Overlays_.clear(); }

    // --- Metadata -------------------------------------------------------------------------
    TMetadataSlots& Metadata() { return Metadata_; }
    const TMetadataSlots& Metadata() const { return Metadata_; }
    // Whether the next stream opened replaces the metadata with its own markers.
    bool ReloadMetadata() const { return ReloadMetadata_; }
    void SetReloadMetadata(bool reload) { ReloadMetadata_ = reload; }

    // --- Source link ----------------------------------------------------------------------
    // The document the picture came from (this one, or the window's source document), which
    // the Original and Lossless modes read; not owned.
    TJPEGImage* SourceDocument() const { return SourceDocument_; }
    void LinkSource(TJPEGImage* source) { SourceDocument_ = source; }
    // The source stream's tables in slot order.
    std::vector<TQuantTable>& SourceTables() { return SourceTables_; }
    const std::vector<TQuantTable>& SourceTables() const { return SourceTables_; }
    bool HasSourceTables() const { return !SourceTables_.empty(); }
    void CopySourceProperties(const TJPEGImage& source, bool fullCopy);

    // --- Data and pictures ----------------------------------------------------------------
    const TJPEGDataRef& Data() const { return Data_; }
    // Takes another stream in a fresh holder (other holders keep the old one) and drops the
    // decoded picture; the holder's size and greyscale flag are the caller's.
    void ReplaceData(TJPEGDataRef data);
    bool HasData() const { return Data_ && !Data_->Empty(); }
    // Replaces the compressed data with the bytes of a JPEG stream and reads its header:
    // width, height, greyscale and whether it has several scans. Throws EJPEG.
    void LoadFromBytes(std::vector<uint8_t> bytes);
    // A 32-bit little-endian byte count, then the bytes.
    void ReadData(const std::vector<uint8_t>& countedBytes);
    // The stream bytes, compressing first when there is no result yet.
    const std::vector<uint8_t>& SaveToBytes();
    std::vector<uint8_t> WriteData();

    void SetPictureToCompress(TBitmap* bitmap);  // not owned; nullptr removes it
    TBitmap* PictureToCompress() const { return PictureToCompress_; }
    const TBitmapView& PictureView() const { return PictureView_; }
    TBitmap& DecodedPicture() { return Decoded_; }

    int32_t Width() const;
    int32_t Height() const;
    void SetWidth(int32_t width);
    void SetHeight(int32_t height);
    void ChooseDecodeScale(int32_t boxWidth, int32_t boxHeight);

    // Decodes the compressed data for display (nothing when there is none) and returns the
    // decoded picture. Throws EJPEG; a cancellation propagates.
    TBitmap& GetBitmap();
    // One compression: with a target held in Free mode the search for it, otherwise a single
    // encoder run with the current parameters. A failed run leaves no result (an empty stream;
    // a failed search the data from before it, with LastRun().Error set) and returns normally;
    // a cancellation propagates.
    void Compress();
    // One encoder run with the parameters `run`. A failure empties the compressed data and
    // leaves its message in LastRun().Error; a cancellation propagates with the data unchanged.
    void EncodeRun(const TJPEGProfile& run);
    const TRunResult& LastRun() const { return LastRun_; }

    // --- Target (document_target.cpp) -----------------------------------------------------
    // The ratio target; for a ratio-kind target it also sets the size target in kilobytes
    // (pixels × 3 / (ratio × 1024), halves to even).
    void SetRatio(float ratio);
    // The size target; a positive one also sets the ratio it means for this picture, a whole
    // number (halves to even).
    void SetTargetSize(int32_t kilobytes);
    // The rounded ratio for a ratio target, the kilobytes for a size target.
    int32_t TargetValue() const;
    // With a target held its value; without a result 20; otherwise the achieved ratio rounded
    // for display (engine/target_ratio.h).
    float EstimateRatio() const;
    // The percentage shown for pass percentage `passPercent` of the current encoder run: the
    // same outside a search, the share of the whole search during one.
    int32_t OverallProgress(int32_t passPercent);
    int32_t AttemptNumber() const { return AttemptNumber_; }
    // The raw percentage of the current encoder pass, which the status bar shows beside the
    // overall one.
    int32_t PassPercent() const { return PassPercent_; }

    // Unit 2 (per centimetre) becomes per inch; unit 0 or a zero density becomes 96 × 96.
    static void NormalizeDensity(uint8_t& unit, uint16_t& xDensity, uint16_t& yDensity);

    // Runs encode with `encoder`'s buffers instead of an encoder of the document's own. The
    // encoder must outlive the document (or the next LendEncoder); whatever it had prepared
    // for an earlier picture is forgotten here.
    void LendEncoder(TJPEGEncoder& encoder);

    // --- Run state ------------------------------------------------------------------------
    // Where picture overlays read their pictures, within its limits and shared with the other
    // documents of a batch run; not owned, and it must outlive the document. None: each
    // overlay reads its own, within the fixed pixel cap only.
    TOverlayPictures* OverlayPictures() const { return OverlayPictures_; }
    void SetOverlayPictures(TOverlayPictures* pictures) { OverlayPictures_ = pictures; }
    // What decoding and encoding noted; each encoder run starts the list afresh.
    TWarningList& Warnings() { return Warnings_; }
    const TWarningList& Warnings() const { return Warnings_; }
    TDocumentProgressObserver* ProgressObserver() const { return ProgressObserver_; }
    void SetProgressObserver(TDocumentProgressObserver* observer) { ProgressObserver_ = observer; }
    const TCancellationFlag* Cancellation() const { return Cancellation_; }
    void SetCancellation(const TCancellationFlag* cancellation) { Cancellation_ = cancellation; }
    bool TargetSearchRunning() const { return TargetSearchRunning_; }

private:
    std::vector<TSelectionUnit> SelectionUnits_;
    std::vector<std::unique_ptr<TOverlay>> Overlays_;
    TModifyImage Modifiers_;
    TMetadataSlots Metadata_;
    bool ReloadMetadata_ = true;
    TJPEGImage* SourceDocument_ = nullptr;
    std::vector<TQuantTable> SourceTables_;
    uint8_t ModeChangeReasons_ = 0;
    TOverlayPictures* OverlayPictures_ = nullptr;
    TWarningList Warnings_;
    TDocumentProgressObserver* ProgressObserver_ = nullptr;
    const TCancellationFlag* Cancellation_ = nullptr;
    bool TargetSearchRunning_ = false;
    TRunResult LastRun_;
    TDocumentSettings Settings_;
    TChangeNotifier Changes_;
    TJPEGDataRef Data_;
    TBitmap* PictureToCompress_ = nullptr;
    TBitmapView PictureView_;
    TBitmap Decoded_;
    bool ProfileApplied_ = false;
    // The encoder keeps its coefficient buffers between runs. A batch lends each file's fresh
    // document the one encoder of its worker, so the buffers stay warm without the document
    // (and the facts of one file) outliving that file.
    std::unique_ptr<TJPEGEncoder> OwnEncoder_;
    TJPEGEncoder* LentEncoder_ = nullptr;
    TJPEGEncoder& Encoder();
    int32_t ColourCount_ = 0;    // of the picture to compress, 0 until counted
    int32_t AttemptNumber_ = 0;  // encoder runs of the current target search
    int32_t PassPercent_ = 0;    // raw percentage of the current encoder pass
    // The encoder holds this search's forward pass: later attempts only re-quantize it.
    bool SearchForwardKept_ = false;

    // Runs the encoder until the result is close enough to the held target (Free mode only).
    // A failed or cancelled attempt restores the data from before; a cancellation propagates.
    void TargetSearch();

    // Opening a stream: header facts into the document, metadata when the reload flag is set.
    void TakeStreamFacts(const TJPEGHeader& header);

    // Parts of a compression run (encode_run.cpp).
    void EncodeLosslessRun(TDocumentProgressAdapter& progress);
    // Brings a kept EXIF segment up to date, then the entropy coding, restart interval,
    // density and segments of the result.
    TStreamOptions StreamOptionsForRun(const TJPEGProfile& run, uint32_t width, uint32_t height);
    void FailRun(TDocumentProgressAdapter& progress, const std::string& message);
    void StoreRunResult(TDocumentProgressAdapter& progress, std::vector<uint8_t> stream, int32_t width, int32_t height,
                        bool greyscale);
    // Opens the stream for display: its facts, then the lossless turn that auto-rotation asks for.
    TJPEGHeader OpenForDisplay();
};

}  // namespace lumbrisk
