/*
 * Implements one image window. It loads a picture from a read-ahead cache, from the file, or as a
 * copy of another window, then turns it into a result through a JPEG document and background
 * workers, and saves that result. Each change stamps a time and raises a change count.
 * ReadyToProcess says when the delay has passed, and StartProcessing walks the modification list,
 * starting a resampler for resize steps and the engine for other steps or compression. The finish
 * handlers clear Busy_, swap the new picture into Working_, show it and may start the next step.
 * Busy_, Loading_ and Closing_ gate every start, and WaitWhileBusy pumps events while a worker
 * runs, so closing and mode changes wait for it.
 */
#include "editor/image_form.h"

#include <algorithm>
#include <bit>
#include <filesystem>

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "batch/batch_document.h"
#include "batch/result_file.h"
#include "common/atomic_file.h"
#include "common/info_cbox.h"
#include "common/path_names.h"
#include "common/same_file.h"
#include "editor/image_source.h"
#include "editor/image_status_bar.h"
#include "editor/image_zoom.h"
#include "editor/image_views.h"
#include "editor/save_target.h"
#include "editor/size_figures.h"
#include "editor/source_read_ahead.h"
#include "engine/apply_modification.h"
#include "engine/compression_modes.h"
#include "engine/jpeg_engine.h"
#include "engine/next_step.h"
#include "imaging/pixel_helpers.h"

namespace lumbrisk {

namespace {

constexpr char kNoResources[] = "There are not enough free resources in the system to proceed the current operation. ";
constexpr char kNotAppliedQuestion[] =
    "Current compression parameters are not applied.\r\nSave the last resulting image ?";
constexpr char kOverwriteQuestion[] =
    "The source image is about to be replaced by the processed image. The size, quality, or other values of the "
    "original image may be lost. Would you like to overwrite the source image?";
constexpr std::string_view kConfirmOverwriteValueName = "ConfirmOverwrite";
constexpr char kLineBreak[] = "\r\n";
constexpr int kQuestionIcon = 2;
constexpr int kYesNoButtons = 4;
// A size target the window starts with when the document holds none, in kilobytes.
constexpr int32_t kDefaultTargetKilobytes = 100;
// The delay before processing in the Correction mode, in milliseconds.
constexpr int kCorrectionDelay = 50;
// Interval at which WaitWhileBusy sleeps between event pumps.
constexpr int kBusyPollMilliseconds = 10;

// The scale value is 1 << halvings, e.g. 2 halvings give 4; HalvingsOfDecodeScale counts trailing
// zero bits to turn 4 back into 2.
TDecodeScale DecodeScaleOfHalvings(int halvings)
{
    return static_cast<TDecodeScale>(1 << halvings);
}

int HalvingsOfDecodeScale(TDecodeScale scale)
{
    return std::countr_zero(static_cast<unsigned>(scale));
}

// The length is passed explicitly, so the whole byte range is converted, embedded zero bytes
// included.
QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The source question for a source whose decoding lost data: what is lost comes first.
std::string DamagedSourceQuestion(const std::string& damage)
{
    return "The source image is damaged (" + damage +
           "): the parts that could not be read are grey in the processed image, and replacing the source loses "
           "them for good.\r\n\r\n" +
           kOverwriteQuestion;
}

std::string OverwriteOtherFileQuestion(const std::string& target)
{
    return target + " already exists.\r\nDo you want to replace it?";
}

}  // namespace

TImageForm::TImageForm(const TImageFormServices& services, std::string fileName, QWidget* parent)
    : QMdiSubWindow(parent), Services_(services), FileName_(std::move(fileName)), SourceFileName_(FileName_),
      OverlayPictures_(WorkingMemoryLimitBytes(services.Preferences.WorkingMemoryLimit)), Views_(new TImageViews),
      StatusBar_(new TImageStatusBar)
{
    auto* client = new QWidget;
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Views_, 1);
    layout->addWidget(StatusBar_);
    setWidget(client);
    // An accepted close destroys the window, so nothing may keep a pointer to it after its Closing
    // event.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumHeight(100);

    const TPrefsRecord& preferences = Services_.Preferences;
    ApplyDocumentPreferences(Document_, preferences);
    Document_.SetOverlayPictures(&OverlayPictures_);
    // The token is kept so the destructor can unsubscribe before the form goes.
    SettingsToken_ = Document_.Changes().Subscribe([this] { emit SettingsChanged(); });
    KeepFileDate_ = preferences.KeepOrigDatetime;
    SetLevelsTied(TSettingsArea::Base, preferences.ConnectedLevels);
    if (const auto arrangement = ArrangementOfSetting(preferences.InitImagesArrangement))
        Views_->SetArrangement(*arrangement);

    // A zoom change retitles the window and may start a sharper decode of the result through
    // RefineResult.
    connect(Views_, &TImageViews::ZoomChanged, this, [this] {
        UpdateCaption();
        RaiseEvent(TImageEvent::Activated);
        RefineResult();
    });
    UpdateCaption();
    UpdateStatusPanels();
}

TImageForm::~TImageForm()
{
    // The workers' destructors wait for their threads, which may wait for a progress call.
    Closing_ = true;
    // Stopped as a user stop, so its finish handler shows no warning.
    if (Resampler_ != nullptr) {
        ResamplingStopped_ = true;
        Resampler_->Terminate();
    }
    WaitWhileBusy();
    Engine_.reset();
    Document_.Changes().Unsubscribe(SettingsToken_);
    Resampler_.reset();
    // The views receive null pictures before Working_ and the result bitmaps are destroyed with
    // the form.
    Views_->SetSourcePicture(nullptr);
    Views_->SetResultPicture(nullptr);
}

bool TImageForm::Load(TSourceReadAhead* readAhead)
{
    Loading_ = true;
    try {
        LoadFile(readAhead);
        // A read that yields no pixels takes the same warning path as a read error.
        if (Working_.Empty())
            throw EPictureRead("empty picture");
    } catch (const std::exception& error) {
        // LoadFile sets Busy_ while decoding, and an exception skips its reset, so it is cleared
        // here.
        Busy_ = false;
        Loading_ = false;
        Services_.MessageBoxes.ShowWarning("Cannot load an image from  " + FileName_ + kLineBreak + error.what());
        return false;
    }
    TakeSourcePicture();
    SetTargetValue();
    Loading_ = false;
    // Counts as the first change, so processing starts once the delay has passed.
    MarkChanged(true);
    return true;
}

bool TImageForm::LoadDuplicate(const TImageForm& other)
{
    Loading_ = true;
    try {
        Working_ = other.Working_;
        SourceInfo_ = other.SourceInfo_;
        SourceDamage_ = other.SourceDamage_;
        if (other.SourceDocument_ != nullptr) {
            // The other window's source document is copied field by field into a new one owned
            // here, so the two windows share no document.
            auto source = std::make_unique<TJPEGImage>();
            source->ReplaceData(other.SourceDocument_->Data());
            *source->ChangeSettings() = other.SourceDocument_->Settings();
            source->Metadata() = other.SourceDocument_->Metadata();
            source->SourceTables() = other.SourceDocument_->SourceTables();
            Document_.LinkSource(source.get());
            Document_.CopySourceProperties(*source, true);
            SourceDocument_ = std::move(source);
        }
        // The overlays and selections are objects of the document, taken through a profile; the
        // modifications stay out, as the copied picture has already been through them.
        TJPEGProfile lists;
        other.Document_.GetProfile(lists);
        lists.MatchMask = MaskBit(mbWatermarks) | MaskBit(mbSelections);
        Document_.ApplyProfile(lists);
        *Document_.ChangeSettings() = other.Document_.Settings();
    } catch (const std::exception&) {
        // Any exception is reported as a lack of resources, whatever its cause.
        Loading_ = false;
        Services_.MessageBoxes.ShowWarning(kNoResources);
        return false;
    }
    TakeSourcePicture();
    Views_->SetZoom(other.Views_->Zoom());
    SetTargetValue();
    Loading_ = false;
    MarkChanged(true);
    return true;
}

void TImageForm::LoadFile(TSourceReadAhead* readAhead)
{
    const TImageSourceOptions options = ImageSourceOptions(Services_.Preferences);
    std::optional<TImageSource> source;
    // A picture already read ahead for this name and these options is used; otherwise the file is
    // decoded here, with Busy_ and the Decompressing phase set while it runs.
    if (readAhead != nullptr)
        source = readAhead->Take(FileName_, options);
    if (!source) {
        Busy_ = true;
        Phase_ = TImagePhase::Decompressing;
        source = ReadImageSource(FileName_, options, this);
        Busy_ = false;
        Progress_ = 0;
    }
    Working_ = std::move(source->Picture);
    SourceInfo_ = std::move(source->Info);
    SourceDamage_ = std::move(source->DataLoss);
    // Without a source document only the pixels, their facts and the damage note are kept.
    if (source->Document == nullptr)
        return;
    // The keep-data mask is saved before and written back after, so the source's properties do not
    // replace it.
    const uint32_t keepMask = Document_.Settings().Profile().KeepJPEGDataMask;
    Document_.LinkSource(source->Document.get());
    Document_.CopySourceProperties(*source->Document, true);
    Document_.ChangeSettings()->Profile().KeepJPEGDataMask = keepMask;
    SourceDocument_ = std::move(source->Document);
}

// Working_ becomes both the picture to compress and the shown source; the result pane is hidden
// until a result exists.
void TImageForm::TakeSourcePicture()
{
    Document_.SetPictureToCompress(&Working_);
    Views_->SetSourcePicture(&Working_);
    Views_->SetResultShown(false);
    Views_->ApplyInitialScale(Services_.Preferences.InitImageScale);
    UpdateCaption();
    UpdateStatusPanels();
}

// Without a held target the document gets 100 kilobytes. A held target with no file size keeps its
// ratio, and one with no ratio keeps its size. When both are non-zero the document is left as it
// is.
void TImageForm::SetTargetValue()
{
    const TJPEGProfile& params = Document_.Settings().Profile();
    if (!Document_.Settings().TargetHeld())
        Document_.SetTargetSize(kDefaultTargetKilobytes);
    else if (params.TargetFileSize == 0)
        Document_.SetRatio(params.ComprRatio);
    else if (params.ComprRatio == 0)
        Document_.SetTargetSize(params.TargetFileSize);
}

void TImageForm::OnDocumentProgress(TJPEGImage&, TProgressStage, int percent)
{
    Progress_ = percent;
    RaiseEvent(TImageEvent::Progress);
}

// With `counts` false the count drops to zero; either way NotApplied_ clears. Changed is raised
// only when the count ends at 0 or 1, so a burst of edits signals once.
void TImageForm::MarkChanged(bool counts)
{
    if (counts) {
        LastChange_ = std::chrono::steady_clock::now();
        ++ChangeCount_;
    } else {
        ChangeCount_ = 0;
    }
    NotApplied_ = false;
    if (ChangeCount_ <= 1)
        RaiseEvent(TImageEvent::Changed);
}

// ForceProcess_ skips both the NotApplied_ block and the delay. Otherwise the delay is 50 ms in
// Correction mode or the ComprDelay preference; e.g. with 300 ms the answer turns true only once
// more than 300 ms have passed since the last change.
bool TImageForm::ReadyToProcess() const
{
    if (Busy_ || Closing_ || Loading_ || ChangeCount_ == 0)
        return false;
    if (ForceProcess_)
        return true;
    if (NotApplied_)
        return false;
    const int delay =
        InterfaceMode_ == TInterfaceMode::Correction ? kCorrectionDelay : Services_.Preferences.ComprDelay;
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - LastChange_);
    return elapsed.count() > delay;
}

void TImageForm::StartProcessing()
{
    if (Busy_ || Loading_ || Working_.Empty())
        return;
    if (Document_.ProfileApplied())
        NormalizeCompressionMode(Document_);
    // Set to one so that the finish handler's decrement brings it to zero unless new changes
    // arrived meanwhile.
    ChangeCount_ = 1;
    Busy_ = true;
    try {
        const auto mode = static_cast<TCompressionMode>(Document_.Settings().Profile().CompressionMode);
        TNextStep step = NextStep(Document_.Modifiers(), mode);
        // Crop and red-eye steps need the user's hand: they leave the list here.
        bool handStepMet = false;
        for (; step.Kind == TStepKind::HandStep; step = NextStep(Document_.Modifiers(), mode)) {
            Document_.Modifiers().RemoveModification(step.Index);
            handStepMet = true;
        }
        // Resize steps return once their worker is running. A resize that needs no work was
        // already marked applied, so NextStep moves past it, just as with Skip steps.
        for (;; step = NextStep(Document_.Modifiers(), mode)) {
            if (step.Kind == TStepKind::Resize || step.Kind == TStepKind::QuickResize) {
                // Its completion comes back here for the rest of the list.
                if (StartResampling(step.Index))
                    return;
                continue;
            }
            if (step.Kind == TStepKind::Skip) {
                Document_.Modifiers().Item(step.Index).Applied = true;
                continue;
            }
            break;
        }
        const bool compress = step.Kind == TStepKind::Compress;
        // This call ends without compressing; ChangeCount_ stays 1, so a later call, no longer
        // meeting the removed steps, goes on.
        if (handStepMet && compress) {
            Busy_ = false;
            return;
        }
        if (InterfaceMode_ == TInterfaceMode::Correction && compress) {
            // Nothing to correct: the result shows the working picture as it is.
            Busy_ = false;
            ChangeCount_ = 0;
            ShowResult();
            RaiseEvent(TImageEvent::Changed);
            return;
        }
        TModificationBitmaps bitmaps;
        // A modification writes into a copy of Working_ in Modified_, reading from a view of
        // Working_, so the shown source stays intact until the finish handler swaps them.
        if (!compress) {
            ShowingModification_ = true;
            Modified_ = Working_;
            TBitmapView source;
            FillBitmapView(Working_, source);
            bitmaps = {source, &Modified_};
        } else {
            // Compression also decodes the result at the scale the current zoom needs, so a
            // zoomed-out view costs fewer decoded pixels.
            Document_.ChangeSettings()->SetDecodeScale(DecodeScaleOfHalvings(ResultDecodeHalvings(Views_->Zoom())));
        }
        Phase_ = TImagePhase::Compressing;
        StartEngine(compress ? TEngineJob::Compress() : TEngineJob::Modify(step.Index), bitmaps);
    } catch (const std::exception&) {
        Engine_.reset();
        Document_.ChangeSettings()->SetDecodeScale(TDecodeScale::Full);
        Busy_ = false;
        Services_.MessageBoxes.ShowWarning(kNoResources);
    }
}

// The callbacks capture this and Engine_ owns the worker; the destructor waits and resets Engine_
// before the other members go. Resume comes last, after both callbacks are in place.
void TImageForm::StartEngine(TEngineJob job, TModificationBitmaps bitmaps)
{
    Progress_ = 0;
    Engine_ = std::make_unique<TJPEGEngine>(
        Document_, job, nullptr,
        [this](TJPEGEngine&, TEngineStage stage, int32_t percent) { OnEngineProgress(stage, percent); },
        Services_.MainThread, bitmaps);
    Engine_->SetTerminationEvent([this](TJPEGEngine&) { OnEngineFinished(); });
    Engine_->SetPriority(ThreadPriorityOfSetting(Services_.Preferences.ComprPriority));
    Engine_->Resume();
}

// Decodes again only when the shown result has more halvings than the zoom now needs. E.g. a
// result decoded at 2 halvings with a zoom needing 1 is decoded anew at scale 2; zooming out never
// decodes again.
void TImageForm::RefineResult()
{
    const int halvings = ResultDecodeHalvings(Views_->Zoom());
    if (Busy_ || Closing_ || Loading_ || InterfaceMode_ != TInterfaceMode::Compression || ResultSize_ <= 0 ||
        ResultDisplay_.Empty() || ResultHalvings_ <= halvings)
        return;
    Busy_ = true;
    Document_.ChangeSettings()->SetDecodeScale(DecodeScaleOfHalvings(halvings));
    Phase_ = TImagePhase::Decompressing;
    try {
        StartEngine(TEngineJob::DecodeResult(), {});
    } catch (const std::exception&) {
        // The result stays shown as it is, blended up.
        Engine_.reset();
        Document_.ChangeSettings()->SetDecodeScale(TDecodeScale::Full);
        Busy_ = false;
    }
}

bool TImageForm::StartResampling(int32_t index)
{
    // Marked applied before the size check, so a resize that changes nothing is not offered again
    // by NextStep.
    Document_.Modifiers().Item(index).Applied = true;
    const TResampleSizeRequest request = ResizeRequestOf(Document_);
    if (NoResizeNeeded(request, Working_.Width(), Working_.Height()))
        return false;
    Resampled_ = CreateResampleTarget(request, Working_.Width(), Working_.Height(), Working_.RowOrder());
    ResizeIndex_ = index;
    ResamplingStopped_ = false;
    Phase_ = TImagePhase::Resampling;
    Progress_ = 0;
    const TResamplingRecord& resampling = Document_.Settings().Profile().Resampling;
    // The worker reads Working_ and writes Resampled_, both members, and reports back through
    // OnResamplingFinished.
    Resampler_ = std::make_unique<TResampleEngine>(
        Working_, Resampled_, resampling.ResamplingMethod, resampling.ResamplingFidLevel, Services_.MainThread,
        [this](TResampleEngine&, int32_t, int32_t percent) {
            Progress_ = percent;
            RaiseEvent(TImageEvent::Progress);
        },
        [this](TResampleEngine& engine) { OnResamplingFinished(engine.Failed()); });
    return true;
}

void TImageForm::OnResamplingFinished(bool failed)
{
    // The engine may only go once its finished call has returned.
    QTimer::singleShot(0, [engine = std::shared_ptr<TResampleEngine>(Resampler_.release())] {});
    // The release above leaves Resampler_ null, so WaitWhileBusy and StopProcessing no longer see
    // a resampler.
    Busy_ = false;
    Progress_ = 0;
    if (failed) {
        Resampled_ = TBitmap();
        Document_.Modifiers().Item(ResizeIndex_).Applied = false;
        // After a user stop the resize is left unapplied and NotApplied_ holds, so ReadyToProcess
        // waits for a new change instead of retrying.
        if (ResamplingStopped_) {
            ForceProcess_ = false;
            NotApplied_ = true;
        }
        RaiseEvent(TImageEvent::Changed);
        if (!ResamplingStopped_)
            Services_.MessageBoxes.ShowWarning(kNoResources);
        return;
    }
    // The resampled picture is the window's source from now on.
    Working_ = std::move(Resampled_);
    Resampled_ = TBitmap();
    Document_.SetPictureToCompress(&Working_);
    Views_->SetSourcePicture(&Working_);
    SourceInfo_.PixelWidth = Working_.Width();
    SourceInfo_.PixelHeight = Working_.Height();
    // The sizes follow the new pixels: the raw size at the source's bit depth and at 24 bits.
    SourceInfo_.RawSize = RawSizeFor(Working_.Width(), Working_.Height(), SourceInfo_.BitsPerPixel);
    SourceInfo_.RawSize24 = RawSizeFor(Working_.Width(), Working_.Height(), 24);
    ShowResult();
    RaiseEvent(TImageEvent::Changed);
    // With Busy_ cleared and the count still 1, the rest of the list runs at once if the delay has
    // already passed.
    if (ReadyToProcess())
        StartProcessing();
}

void TImageForm::OnEngineProgress(TEngineStage stage, int percent)
{
    Phase_ = stage == TEngineStage::Decoding ? TImagePhase::Decompressing : TImagePhase::Compressing;
    Progress_ = percent;
    // The worker waits for this call, so the document's search state holds still meanwhile.
    PassProgress_ = Document_.TargetSearchRunning() ? Document_.PassPercent() : -1;
    RaiseEvent(TImageEvent::Progress);
}

void TImageForm::OnEngineFinished()
{
    const bool aborted = Engine_->Aborted();
    const TEngineJobKind job = Engine_->Job().Kind;
    Engine_.reset();
    // The scale served this run only: anyone else decoding the document gets the full picture.
    const int decodedHalvings = HalvingsOfDecodeScale(Document_.Settings().DecoderOptions().Scale);
    Document_.ChangeSettings()->SetDecodeScale(TDecodeScale::Full);
    if (job == TEngineJobKind::DecodeResult) {
        OnResultDecoded(decodedHalvings);
        return;
    }
    // An aborted run keeps its change count and sets NotApplied_, so the stopped parameters do not
    // run again until something changes.
    if (!aborted)
        ChangeCount_ = std::max(0, ChangeCount_ - 1);
    ForceProcess_ = false;
    Busy_ = false;
    Progress_ = 0;
    PassProgress_ = -1;
    NotApplied_ = aborted;

    if (job == TEngineJobKind::Modify) {
        // The corrected picture becomes the working picture; compression follows at once.
        ShowingModification_ = false;
        Working_ = std::move(Modified_);
        Modified_ = TBitmap();
        Document_.SetPictureToCompress(&Working_);
        Views_->SetSourcePicture(&Working_);
        // In Compression mode the corrected picture is compressed next without waiting for the
        // delay; in Correction mode it is itself the result.
        if (InterfaceMode_ == TInterfaceMode::Compression) {
            MarkChanged(true);
            SetForceProcess();
        }
        ShowResult();
        RaiseEvent(TImageEvent::Changed);
        return;
    }

    // Decoding the result read its tables; the source's are the ones Original mode keeps.
    if (SourceDocument_ != nullptr)
        Document_.SourceTables() = SourceDocument_->SourceTables();
    // A result counts only when the document holds data and the run logged no error; otherwise the
    // size and the shown result are cleared.
    const bool valid = Document_.HasData() && Document_.LastRun().Error.empty();
    if (valid) {
        ResultSize_ = static_cast<int64_t>(Document_.Data()->Bytes.size());
        TakeDecodedResult(decodedHalvings);
        Saved_ = false;
    } else {
        ResultSize_ = 0;
        ResultDisplay_ = TBitmap();
    }
    ShowResult();
    RaiseEvent(TImageEvent::Changed);
    if (!valid && !aborted)
        Services_.MessageBoxes.ShowWarning(kNoResources);
    // A run decoded at a reduced scale may be followed at once by a sharper decode if the zoom
    // grew meanwhile.
    RefineResult();
}

void TImageForm::OnResultDecoded(int halvings)
{
    Busy_ = false;
    Progress_ = 0;
    if (SourceDocument_ != nullptr)
        Document_.SourceTables() = SourceDocument_->SourceTables();
    TakeDecodedResult(halvings);
    ShowResult();
    RaiseEvent(TImageEvent::Changed);
    // The zoom may have grown further meanwhile.
    RefineResult();
}

// The decoded picture is moved out and converted to 24 bits, and the full size is kept so the
// views can scale a reduced decode up. The document's copy is emptied either way.
void TImageForm::TakeDecodedResult(int halvings)
{
    if (!Document_.DecodedPicture().Empty()) {
        ResultDisplay_ = To24Bit(std::move(Document_.DecodedPicture()));
        ResultHalvings_ = halvings;
        ResultFullSize_ = QSize(Document_.Data()->Width, Document_.Data()->Height);
    }
    Document_.DecodedPicture() = TBitmap();
}

// Correction mode shows the working picture. Compression mode shows the decoded result only when
// one exists, and otherwise shows none.
void TImageForm::ShowResult()
{
    const TBitmap* shown = nullptr;
    if (InterfaceMode_ == TInterfaceMode::Correction)
        shown = &Working_;
    else if (ResultSize_ > 0 && !ResultDisplay_.Empty())
        shown = &ResultDisplay_;
    if (shown == &ResultDisplay_)
        Views_->SetResultPicture(shown, ResultHalvings_, ResultFullSize_);
    else
        Views_->SetResultPicture(shown);
    Views_->SetResultShown(shown != nullptr);
    Views_->SetZoom(Views_->Zoom());
    TakePanelFacts();
    UpdateStatusPanels();
}

void TImageForm::TakePanelFacts()
{
    CorrectionPending_ = ShowingModification_ || Document_.Modifiers().HasUnapplied();
    LosslessResult_ = Document_.Settings().Profile().CompressionMode == cmLossless;
}

// The engine is stopped only while its phase is Compressing; a run in a decoding phase goes on to
// its end.
void TImageForm::StopProcessing()
{
    if (Busy_ && Engine_ != nullptr && Phase_ == TImagePhase::Compressing)
        Engine_->Terminate();
    if (Busy_ && Resampler_ != nullptr) {
        ResamplingStopped_ = true;
        Resampler_->Terminate();
    }
}

// Returns at once when no worker exists, even if Busy_ is set; otherwise it pumps events so queued
// finish calls can be delivered and clear Busy_.
void TImageForm::WaitWhileBusy()
{
    while (Busy_ && (Engine_ != nullptr || Resampler_ != nullptr)) {
        QThread::msleep(kBusyPollMilliseconds);
        QCoreApplication::processEvents();
    }
}

// In Correction mode a result exists once every modification is applied.
bool TImageForm::HasResult() const
{
    if (Busy_)
        return false;
    if (InterfaceMode_ == TInterfaceMode::Correction)
        return !Document_.Modifiers().HasUnapplied();
    return ResultSize_ > 0;
}

// Running work is stopped and awaited first, so no finish call arrives under the new mode.
// Entering Correction with pending modifications forces them to run, while leaving it forces a new
// compression.
void TImageForm::SetInterfaceMode(TInterfaceMode mode)
{
    if (mode == InterfaceMode_)
        return;
    StopProcessing();
    WaitWhileBusy();
    InterfaceMode_ = mode;
    if (mode == TInterfaceMode::Correction) {
        if (Document_.Modifiers().HasUnapplied()) {
            MarkChanged(true);
            SetForceProcess();
        } else {
            MarkChanged(false);
        }
        setStatusTip(QStringLiteral("Images before and after applying a modification"));
    } else {
        setStatusTip(QString());
        SetForceProcess();
        MarkChanged(true);
    }
    ShowResult();
}

void TImageForm::SetArrangement(TArrangement arrangement)
{
    Views_->SetArrangement(arrangement);
    UpdateStatusPanels();
}

std::string TImageForm::SourceDamageNote() const
{
    if (SourceDamage_.empty())
        return {};
    return "The source is damaged (" + SourceDamage_ + "): the parts that could not be read show grey";
}

void TImageForm::UpdateStatusPanels()
{
    TPanelFacts facts;
    facts.SourceSize = SourceInfo_.FileSize;
    facts.ResultSize = ResultSize_;
    facts.ImageInfoOptions = Services_.Preferences.ImageInfoOptions;
    facts.CorrectionMode = InterfaceMode_ == TInterfaceMode::Correction;
    facts.CorrectionPending = CorrectionPending_;
    const TSizeFigures figures =
        ComputeSizeFigures(SourceInfo_.FileSize, ResultSize_, SourceInfo_.RawSize, LosslessResult_);
    StatusBar_->Show(SourcePanelRuns(facts, figures), ResultPanelRuns(facts, figures), figures, Views_->Arrangement(),
                     false);
    StatusBar_->SetSourceNote(FromUtf8(SourceDamageNote()));
}

void TImageForm::UpdateCaption()
{
    setWindowTitle(FromUtf8(ImageCaption(FileName_, Views_->Zoom())));
}

void TImageForm::RaiseEvent(TImageEvent event)
{
    if (EventSink_)
        EventSink_(*this, event);
}

// Grows the window by what the views lack, up to the area's size, and moves it left or up just
// enough to stay inside. E.g. an area 800 wide and a new width of 600 at x 300 put the window at x
// 200.
void TImageForm::FitWindowToImage(const QRect& area)
{
    const QSize extra = Views_->ExtraSizeToFit();
    const int newWidth = std::min(width() + extra.width(), area.width());
    const int newHeight = std::min(height() + extra.height(), area.height());
    const int left = std::max(0, std::min(area.width() - newWidth, x()));
    const int top = std::max(0, std::min(area.height() - newHeight, y()));
    showNormal();
    setGeometry(left, top, newWidth, newHeight);
}

bool TImageForm::SaveResult(const std::string& name, TSaveKind kind)
{
    if (NotApplied_ && !Services_.MessageBoxes.AskYesNo(kNotAppliedQuestion))
        return false;
    const std::string target = SaveTargetName(name, FileName_, HasJPEGSource());
    // An export goes to a temporary file of ours: there is nothing to ask.
    if (kind == TSaveKind::UserSave && !ConfirmReplacing(target, name))
        return false;
    try {
        if (!Document_.HasData())
            throw EFileWrite("no result");
        std::optional<timespec> date;
        // With KeepFileDate_ the source file's last write time is given to the written file.
        if (KeepFileDate_ && !SourceInfo_.FileName.empty())
            date = LastWriteTime(SourceInfo_.FileName);
        WriteResultFile(target, Document_.Data()->Bytes, date);
        SavedOnce_ = true;
    } catch (const std::exception& error) {
        // The window keeps its result and its changes, so the user can save elsewhere.
        Services_.MessageBoxes.ShowWarning("Cannot save file " + target + kLineBreak + error.what());
        return false;
    }
    // An export leaves the window's name, saved state and caption as they were.
    if (kind == TSaveKind::Export)
        return true;
    WrittenFile_ = target;
    Saved_ = true;
    // Only an explicitly chosen name renames the window.
    if (!name.empty())
        FileName_ = target;
    HasFileName_ = true;
    UpdateCaption();
    // The window closes after saving unless the save came from closing it.
    if (Services_.Preferences.CloseAfterSaving && !Closing_)
        close();
    return true;
}

bool TImageForm::ConfirmReplacing(const std::string& target, const std::string& chosenName)
{
    std::error_code error;
    // symlink_status makes a dangling link count as existing; the file this window wrote last is
    // replaced without asking.
    if (!std::filesystem::exists(std::filesystem::symlink_status(target, error)) || IsSameFile(target, WrittenFile_))
        return true;
    if (IsSameFile(target, SourceFileName_)) {
        // The "Don't show this message again" value is for a sound source only.
        if (!SourceDamage_.empty())
            return Services_.MessageBoxes.AskYesNoWarning(DamagedSourceQuestion(SourceDamage_));
        // A picture of another kind whose name ends in ".jpg" is its own target too.
        if (!chosenName.empty() || SavedOnce_)
            return true;
        const TModalResult answer =
            ShowInfoCBox(Services_.MessageBoxes, Services_.Store, kOverwriteQuestion, kLumbriskKeyPath,
                         kConfirmOverwriteValueName, kQuestionIcon, kYesNoButtons, 0, 0);
        return answer == TModalResult::Yes || answer == TModalResult::None;
    }
    // Another existing file is replaced without a question only when it is exactly the chosen
    // name.
    if (target == chosenName)
        return true;
    return Services_.MessageBoxes.AskYesNoWarning(OverwriteOtherFileQuestion(target));
}

bool TImageForm::ConfirmClose()
{
    if (CloseConfirmed_)
        return true;
    // Set before waiting so no new processing starts; a cancelled question or a failed save clears
    // it and keeps the window open.
    Closing_ = true;
    WaitWhileBusy();
    // Compression mode has something to save when a result exists, and Correction mode when every
    // modification is applied.
    const bool unsaved =
        !Busy_ && (InterfaceMode_ == TInterfaceMode::Compression ? Document_.HasData() && ResultSize_ > 0
                                                                 : !Document_.Modifiers().HasUnapplied());
    if (unsaved && !Saved_ && !NotApplied_ && Services_.Preferences.WarnToSave) {
        const std::string text = "Current compression settings have been applied\r\nto the source image (" +
                                 std::string(FileNamePart(FileName_)) + ")\r\n\r\nSave the result image ?";
        const TModalResult answer = Services_.MessageBoxes.AskYesNoCancel(text);
        if (answer != TModalResult::Yes && answer != TModalResult::No) {
            Closing_ = false;
            return false;
        }
        if (answer == TModalResult::Yes) {
            SaveResult(std::string(), TSaveKind::UserSave);
            if (!Saved_) {
                Closing_ = false;
                return false;
            }
        }
    }
    // Remembered so a second close goes straight through; KeepOpen clears it again.
    CloseConfirmed_ = true;
    return true;
}

void TImageForm::KeepOpen()
{
    CloseConfirmed_ = false;
    Closing_ = false;
}

void TImageForm::closeEvent(QCloseEvent* event)
{
    if (!ConfirmClose()) {
        event->ignore();
        return;
    }
    RaiseEvent(TImageEvent::Closing);
    // The count drops to zero, so ReadyToProcess stays false while the window is deleted.
    MarkChanged(false);
    event->accept();
    QMdiSubWindow::closeEvent(event);
}

}  // namespace lumbrisk
