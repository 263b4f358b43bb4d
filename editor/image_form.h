// The image window: one picture in its own child window of the main window. It owns the image
// document, shows the source beside the processed result (TImageViews) with the two size
// panels below, decides when changed parameters have settled long enough to process again,
// runs the compression worker, saves the result and asks before a result is lost.
//
// The main window drives it (commands, its 100-ms timer asking ReadyToProcess) and hears back
// through one event callback: 0 activated or zoom changed, 1 parameters changed or processing
// finished, 2 progress of a running job or decode, 3 about to close.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QMdiSubWindow>
#include <QSize>

#include "batch/preferences.h"
#include "common/main_thread_calls.h"
#include "common/message_boxes.h"
#include "common/settings_store.h"
#include "editor/image_layout.h"
#include "editor/interface_mode.h"
#include "engine/document_progress.h"
#include "engine/jpeg_engine.h"
#include "engine/jpeg_image.h"
#include "bitmap/bitmap.h"
#include "imaging/overlay_pictures.h"
#include "imaging/picture_info.h"
#include "imaging/resample_engine.h"

namespace lumbrisk {

class TImageStatusBar;
class TImageViews;
class TSourceReadAhead;

enum class TImageEvent : int { Activated = 0, Changed = 1, Progress = 2, Closing = 3 };
// A user save changes the window's state (saved, its own file); an export writes a copy only.
enum class TSaveKind { UserSave, Export };
enum class TImagePhase : int { Compressing = 0, Decompressing = 1, Resampling = 2 };

// What the main window lends every image window; all of it outlives the window. The
// preferences are read live, so a changed delay or unit takes effect at once.
struct TImageFormServices {
    const TPrefsRecord& Preferences;
    TSettingsStore& Store;
    TMessageBoxes& MessageBoxes;
    TMainThreadCalls& MainThread;
};

class TImageForm : public QMdiSubWindow, private TDocumentProgressObserver {
    Q_OBJECT

public:
    using TEventSink = std::function<void(TImageForm& window, TImageEvent event)>;

    // The document takes its window values from the preferences; nothing is loaded yet.
    TImageForm(const TImageFormServices& services, std::string fileName, QWidget* parent = nullptr);
    ~TImageForm() override;

    void SetEventSink(TEventSink sink) { EventSink_ = std::move(sink); }

    // Reads the file: a JPEG through the document (auto-rotated as the preferences say, its
    // markers, metadata, tables and stream kept as the source), any other picture through the
    // picture loader. On failure shows "Cannot load an image from  NAME" with the reason on a
    // line of its own and returns false; the caller closes the window. Call once the window is shown, so the initial
    // scale sees the views' size. A read of this file started ahead in `readAhead` is taken (waited for) instead of
    // reading again.
    bool Load(TSourceReadAhead* readAhead = nullptr);
    // Takes over another window's source: its picture, source stream, information, resolution
    // and whole profile, then its zoom. The other window must be idle. On failure shows the
    // resources message and returns false.
    bool LoadDuplicate(const TImageForm& other);

    TJPEGImage& Document() { return Document_; }
    const TJPEGImage& Document() const { return Document_; }
    const TPictureInfo& SourceInfo() const { return SourceInfo_; }
    const TBitmap& WorkingPicture() const { return Working_; }
    // The result as decoded for the views, possibly reduced (see RefineResult).
    const TBitmap& ResultPicture() const { return ResultDisplay_; }
    bool HasJPEGSource() const { return SourceDocument_ != nullptr; }
    // The codec's first warning of data lost in decoding the JPEG source (its missing parts
    // show grey); empty for a sound source.
    const std::string& SourceDamage() const { return SourceDamage_; }
    // What the status bars say about a damaged source, the warning included; empty for a sound one.
    std::string SourceDamageNote() const;
    const std::string& FileName() const { return FileName_; }
    TImageViews& Views() const { return *Views_; }
    TImageStatusBar& StatusPanels() const { return *StatusBar_; }

    // Every change of the document's parameters ends here. `counts` true: one more change now
    // (the delay starts again); false: the changes are forgotten.
    void MarkChanged(bool counts);
    // Process at the next check without waiting for the delay.
    void SetForceProcess() { ForceProcess_ = true; }
    bool ReadyToProcess() const;
    void StartProcessing();
    // Ends a running compression early; the result then stays "not applied".
    void StopProcessing();
    // Serves events until no job runs.
    void WaitWhileBusy();

    bool Busy() const { return Busy_; }
    TImagePhase Phase() const { return Phase_; }
    int Progress() const { return Progress_; }
    // The current encoder pass's percentage during a target search, else -1.
    int PassProgress() const { return PassProgress_; }
    bool HasChanges() const { return ChangeCount_ > 0; }
    bool NotApplied() const { return NotApplied_; }
    bool Saved() const { return Saved_; }
    bool HasFileName() const { return HasFileName_; }
    int64_t ResultSize() const { return ResultSize_; }
    // A result that can be saved: a result stream (Compression mode).
    bool HasResult() const;

    void SetInterfaceMode(TInterfaceMode mode);
    TInterfaceMode InterfaceMode() const { return InterfaceMode_; }
    void SetKeepFileDate(bool keep) { KeepFileDate_ = keep; }
    bool KeepFileDate() const { return KeepFileDate_; }
    void SetArrangement(TArrangement arrangement);
    // Redraws the two panels (after a change of the size units or the arrangement).
    void UpdateStatusPanels();
    // Resizes the window around its views within `area` (the parent's client area).
    void FitWindowToImage(const QRect& area);

    // Writes the result: a user save, or an export that changes no window state. An
    // empty name saves to the window's own file (SaveTargetName). A name given to a user save was
    // chosen in the save dialog, which asked before replacing that very file. Any other file the
    // save would replace is asked about first: the source (the question of the "Don't show this
    // message again" box, or, for a damaged source, a warning that defaults to No) or a file that
    // is neither the source nor this window's own earlier result (a plain question, default No).
    // A failed save says why and keeps the window as it was. Returns whether a file was written.
    bool SaveResult(const std::string& name, TSaveKind kind);

    // The close question (and the save its Yes asks for), without closing: false when the user
    // keeps the window. Once answered, closing does not ask again; KeepOpen undoes that when a
    // close of several windows is called off.
    bool ConfirmClose();
    void KeepOpen();

    // The precision "&Gray Scale (8 bit)" found in use, which "&True Color (24 bit)" restores.
    void SetPrecisionBeforeGreyscale(uint8_t precision) { PrecisionBeforeGreyscale_ = precision; }
    uint8_t PrecisionBeforeGreyscale() const { return PrecisionBeforeGreyscale_; }

    // Whether an area's luma and chroma levels move together on the compression panel: the base
    // area starts tied when the preferences connect the levels, the selected area untied.
    bool LevelsTied(TSettingsArea area) const { return LevelsTied_[static_cast<int>(area)]; }
    void SetLevelsTied(TSettingsArea area, bool tied) { LevelsTied_[static_cast<int>(area)] = tied; }

signals:
    // The document's settings changed, from this window, a profile, the preferences or a run;
    // emitted on the thread that changed them (a queued connection brings it to the receiver's).
    void SettingsChanged();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void OnDocumentProgress(TJPEGImage& document, TProgressStage stage, int percent) override;
    void LoadFile(TSourceReadAhead* readAhead);
    void TakeSourcePicture();
    void SetTargetValue();
    void StartEngine(TEngineJob job, TModificationBitmaps bitmaps);
    void OnEngineProgress(TEngineStage stage, int percent);
    void OnEngineFinished();
    // The result is decoded at the scale the zoom needs (Scale in the document's decoder
    // options, for the run only); a zoom past that scale decodes it again, finer, on the worker.
    void RefineResult();
    void OnResultDecoded(int halvings);
    void TakeDecodedResult(int halvings);
    // Marks the resize entry at `index` applied and starts the resampling worker for it when
    // the picture's size must change; false when it need not.
    bool StartResampling(int32_t index);
    void OnResamplingFinished(bool failed);
    void ShowResult();
    // The panels' facts that come from the document, read while no job runs.
    void TakePanelFacts();
    void UpdateCaption();
    void RaiseEvent(TImageEvent event);
    // The questions before `target` is replaced; false when the user says No.
    bool ConfirmReplacing(const std::string& target, const std::string& chosenName);

    const TImageFormServices Services_;
    std::string FileName_;
    const std::string SourceFileName_;  // the file the picture came from
    std::string SourceDamage_;
    std::string WrittenFile_;  // the file the last user save wrote
    // The pictures of the document's picture overlays, read within the working-memory limit.
    TOverlayPictures OverlayPictures_;
    TJPEGImage Document_;
    // A JPEG source: its stream, metadata and tables; the document's lossless transforms and
    // Original mode read it.
    std::unique_ptr<TJPEGImage> SourceDocument_;
    TBitmap Working_;         // the source picture, 24-bit, which the document compresses
    TBitmap Modified_;        // what a correction job writes, while the views still show Working_
    TBitmap ResultDisplay_;   // the decoded result, 24-bit, taken from the document after each run
    int ResultHalvings_ = 0;  // ResultDisplay_ holds the result reduced this many times
    QSize ResultFullSize_;
    TPictureInfo SourceInfo_;
    std::unique_ptr<TJPEGEngine> Engine_;
    std::unique_ptr<TResampleEngine> Resampler_;
    TBitmap Resampled_;        // what the resampling worker writes, while the views show Working_
    int32_t ResizeIndex_ = 0;  // the resize entry the resampling worker carries out
    bool ResamplingStopped_ = false;

    TImageViews* Views_;
    TImageStatusBar* StatusBar_;
    TEventSink EventSink_;
    TChangeNotifier::TToken SettingsToken_ = 0;

    TInterfaceMode InterfaceMode_ = TInterfaceMode::Compression;
    int ChangeCount_ = 0;
    std::chrono::steady_clock::time_point LastChange_{};
    bool ForceProcess_ = false;
    bool Busy_ = false;
    TImagePhase Phase_ = TImagePhase::Compressing;
    int Progress_ = 0;
    int PassProgress_ = -1;
    bool NotApplied_ = false;
    bool Saved_ = true;
    bool SavedOnce_ = false;
    bool HasFileName_ = true;
    bool KeepFileDate_ = false;
    bool Closing_ = false;
    bool Loading_ = false;
    bool ShowingModification_ = false;
    bool CloseConfirmed_ = false;
    uint8_t PrecisionBeforeGreyscale_ = 0;
    std::array<bool, 2> LevelsTied_{};
    int64_t ResultSize_ = 0;
    bool CorrectionPending_ = false;
    bool LosslessResult_ = false;
};

}  // namespace lumbrisk
