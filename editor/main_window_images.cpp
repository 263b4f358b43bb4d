// The main window's side of its image windows: the process timer, the commands that act on
// the active window or its document, the check marks that mirror the active document, the
// size units of the image status bars and the main status bar's source and progress panels.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>

#include "common/path_names.h"
#include "editor/compression_panel.h"
#include "editor/prefilter_panel.h"
#include "editor/image_form.h"
#include "editor/image_views.h"
#include "editor/main_status_bar.h"
#include "editor/main_window.h"
#include "editor/size_figures.h"
#include "engine/compression_modes.h"
#include "engine/low_target_warning.h"
#include "imaging/picture_info_texts.h"

namespace lumbrisk {

namespace {

// Bit in KeepJPEGDataMask for EXIF; toggleKeep pairs it with metadata slot 1, and
// ShowActiveDocumentState reads it back for the check mark.
constexpr uint32_t kKeepEXIFBit = 1u << 1;
// Mask built from the bit index kKeepCommentsBit; it is paired with kCommentSlot in the same way.
constexpr uint32_t kKeepCommentsMask = 1u << kKeepCommentsBit;

}  // namespace

// Null when no subwindow is current or the current one is not a TImageForm; every command below
// checks for that.
TImageForm* TMainForm::ActiveImageForm() const
{
    return qobject_cast<TImageForm*>(MdiArea_->currentSubWindow());
}

std::vector<TImageForm*> TMainForm::ImageForms() const
{
    std::vector<TImageForm*> forms;
    // Creation order keeps the loops over windows in the order the windows were opened; subwindows
    // of other types are skipped.
    for (QMdiSubWindow* window : MdiArea_->subWindowList(QMdiArea::CreationOrder))
        if (auto* form = qobject_cast<TImageForm*>(window))
            forms.push_back(form);
    return forms;
}

// Activating the new window fires subWindowActivated, so the common profile is carried and the
// marks are shown before the caller loads anything into it.
TImageForm* TMainForm::AddImageWindow(std::string fileName)
{
    auto* window = new TImageForm({Prefs_, Store_, MessageBoxes_, MainThreadCalls_}, std::move(fileName));
    window->SetEventSink([this](TImageForm& form, TImageEvent event) { OnImageEvent(form, event); });
    // The menu's marks follow the active document's settings however they change, instead of
    // waiting for the next command or run to show them.
    connect(
        window, &TImageForm::SettingsChanged, this,
        [this, window] {
            // The connection is queued, so the active window is compared when the call is
            // delivered, not when the signal was sent.
            if (window == ActiveImageForm())
                ShowActiveDocumentState();
        },
        Qt::QueuedConnection);
    // "&Close" holds the window menu's Ctrl+W; a key held twice would do nothing.
    for (QAction* entry : window->systemMenu()->actions())
        entry->setShortcuts({});
    MdiArea_->addSubWindow(window);
    // Only the value 2 shows the window maximized; any other value shows it at its normal size.
    if (Prefs_.InitWindowSize == 2)
        window->showMaximized();
    else
        window->show();
    MdiArea_->setActiveSubWindow(window);
    return window;
}

void TMainForm::InstallImageHandlers()
{
    ChooseSaveName_ = [this](QWidget* parent, const std::string& proposedName) {
        return ChooseSaveNameInDialog(parent, proposedName);
    };
    // Wraps an action so that it runs only on an active image window; with none, the command does
    // nothing.
    auto withActive = [this](const std::function<void(TImageForm&)>& action) {
        return [this, action] {
            if (TImageForm* form = ActiveImageForm())
                action(*form);
        };
    };
    SetHandler(TCommand::FileSave, [this] { SaveActive(); });
    SetHandler(TCommand::FileSaveAs, [this] { SaveActiveAs(); });
    // One handler for both commands: it stops a running window and starts an idle one, so it acts
    // as a toggle.
    const auto compressOrStop = withActive([](TImageForm& form) {
        if (form.Busy())
            form.StopProcessing();
        else
            form.StartProcessing();
    });
    SetHandler(TCommand::EditCompress, compressOrStop);
    SetHandler(TCommand::EditStop, compressOrStop);
    SetHandler(TCommand::ViewZoomIn, withActive([](TImageForm& form) { form.Views().ZoomIn(); }));
    SetHandler(TCommand::ViewZoomOut, withActive([](TImageForm& form) { form.Views().ZoomOut(); }));
    SetHandler(TCommand::ViewZoomFit, withActive([](TImageForm& form) { form.Views().ZoomToFit(); }));
    SetHandler(TCommand::ViewActSize, withActive([](TImageForm& form) { form.Views().SetZoomKeepCentre(100); }));
    SetHandler(TCommand::ViewCenter, withActive([](TImageForm& form) { form.Views().CentreView(); }));
    SetHandler(TCommand::ViewArrHorz,
               withActive([](TImageForm& form) { form.SetArrangement(TArrangement::Horizontal); }));
    SetHandler(TCommand::ViewArrVert,
               withActive([](TImageForm& form) { form.SetArrangement(TArrangement::Vertical); }));
    SetHandler(TCommand::ViewArrRes,
               withActive([](TImageForm& form) { form.SetArrangement(TArrangement::ResultOnly); }));
    SetHandler(TCommand::WindowFit,
               withActive([this](TImageForm& form) { form.FitWindowToImage(MdiArea_->viewport()->rect()); }));
    SetHandler(TCommand::WindowDupl, withActive([this](TImageForm& form) {
                   // A running worker owns the document, so no duplicate is made from it.
                   if (form.Busy())
                       return;
                   TImageForm* window = AddImageWindow(form.FileName());
                   // A duplicate that fails to load is closed, and the source window is left
                   // unchanged.
                   if (!window->LoadDuplicate(form))
                       window->close();
               }));
    SetHandler(TCommand::ModeFreeCompr, [this] { SetCompressionMode(cmFree); });
    SetHandler(TCommand::ModeOriginalCompr, [this] { SetCompressionMode(cmOriginal); });
    SetHandler(TCommand::ModeLosslessCompr, [this] { SetCompressionMode(cmLossless); });

    // The member pointer chooses the flag. The lambda reports whether the value really differed,
    // so choosing Progressive when ProgressiveEncoding is already true writes true again but
    // returns false.
    auto setFlag = [this](bool TJPEGProfile::*field, bool value) {
        ChangeActiveDocument([field, value](TJPEGImage& document) {
            const bool changed = document.Settings().Profile().*field != value;
            document.ChangeSettings()->Profile().*field = value;
            return changed;
        });
    };
    SetHandler(TCommand::OptOpt, [setFlag] { setFlag(&TJPEGProfile::ProgressiveEncoding, false); });
    SetHandler(TCommand::OptProg, [setFlag] { setFlag(&TJPEGProfile::ProgressiveEncoding, true); });
    // A greyscale result's stream has one component, and its decoding leaves the document's
    // sampling at that; true colour takes back the precision that was in use before.
    SetHandler(TCommand::OptColor, [this] {
        TImageForm* form = ActiveImageForm();
        if (form == nullptr)
            return;
        // Read from the form before the change; OptGray stored it there when greyscale was turned
        // on.
        const uint8_t precision = form->PrecisionBeforeGreyscale();
        ChangeActiveDocument([precision](TJPEGImage& document) {
            if (!document.Settings().Profile().Grayscale)
                return false;
            document.ChangeSettings()->Profile().Grayscale = false;
            document.ChangeSettings()->SetPrecision(precision);
            return true;
        });
    });
    SetHandler(TCommand::OptGray, [this] {
        TImageForm* form = ActiveImageForm();
        if (form == nullptr)
            return;
        ChangeActiveDocument([form](TJPEGImage& document) {
            if (document.Settings().Profile().Grayscale)
                return false;
            // Kept on the form so that a later OptColor can restore it.
            form->SetPrecisionBeforeGreyscale(document.Settings().Precision());
            document.ChangeSettings()->Profile().Grayscale = true;
            return true;
        });
    });
    auto setPrecision = [this](uint8_t precision) {
        ChangeActiveDocument([precision](TJPEGImage& document) {
            // Precision is set only in free mode; in any other mode, or when it is already equal,
            // nothing changes and false is returned.
            if (document.Settings().Profile().CompressionMode != cmFree || document.Settings().Precision() == precision)
                return false;
            document.ChangeSettings()->SetPrecision(precision);
            return true;
        });
    };
    SetHandler(TCommand::OptPrecNorm, [setPrecision] { setPrecision(0); });
    SetHandler(TCommand::OptPrecHigh, [setPrecision] { setPrecision(1); });
    SetHandler(TCommand::OptPrecLow, [setPrecision] { setPrecision(2); });
    // Keeping a kind of segment changes the result only when the source has one.
    auto toggleKeep = [this](TCommand command, uint32_t bit, std::size_t slot) {
        // The check state is read here, outside the change, and is captured for it.
        const bool keep = Action(command)->isChecked();
        ChangeActiveDocument([keep, bit, slot](TJPEGImage& document) {
            // Sets or clears just this bit: a mask of 0b101 with the bit 0b010 becomes 0b111 when
            // kept, and returns to 0b101 when not.
            document.ChangeSettings()->Profile().KeepJPEGDataMask =
                keep ? document.Settings().Profile().KeepJPEGDataMask | bit
                     : document.Settings().Profile().KeepJPEGDataMask & ~bit;
            // The mask is written either way, but the change counts only when the source has data
            // in that metadata slot.
            return !document.Metadata()[slot].empty();
        });
    };
    SetHandler(TCommand::OptKeepEXIF, [toggleKeep] { toggleKeep(TCommand::OptKeepEXIF, kKeepEXIFBit, 1); });
    SetHandler(TCommand::OptKeepComm,
               [toggleKeep] { toggleKeep(TCommand::OptKeepComm, kKeepCommentsMask, kCommentSlot); });

    SetHandler(TCommand::OptMaxOpt, [this] {
        // The choice is a preference, so it goes to every window and not only the active one, and
        // each window is marked changed.
        Prefs_.ExtraOptimization = Action(TCommand::OptMaxOpt)->isChecked();
        for (TImageForm* form : ImageForms()) {
            form->Document().ChangeSettings()->SetOptimizeCoding(Prefs_.ExtraOptimization);
            form->MarkChanged(true);
        }
    });
    SetHandler(TCommand::OptKeepDate, [this] {
        Prefs_.KeepOrigDatetime = Action(TCommand::OptKeepDate)->isChecked();
        for (TImageForm* form : ImageForms())
            form->SetKeepFileDate(Prefs_.KeepOrigDatetime);
    });
    SetHandler(TCommand::EditAutoRotate, [this] {
        Prefs_.AutoRotate = Action(TCommand::EditAutoRotate)->isChecked();
        // Only windows that have a source document get the rotation setting.
        for (TImageForm* form : ImageForms())
            if (form->Document().SourceDocument() != nullptr)
                form->Document().SourceDocument()->ChangeSettings()->Profile().DoAutoRotate = Prefs_.AutoRotate;
    });

    connect(MdiArea_, &QMdiArea::subWindowActivated, this, [this] {
        // Carrying comes first so that the marks shown next reflect the carried profile.
        CarryCommonProfile();
        ShowActiveDocumentState();
    });
    connect(ProcessTimer_, &QTimer::timeout, this, &TMainForm::OnProcessTimer);
    // The timer checks the active window every 100 ms and starts its run when OnProcessTimer's
    // conditions hold.
    ProcessTimer_->start(100);
}

void TMainForm::CreateFileSizeUnitsMenu()
{
    FileSizeUnitsMenu_ = new QMenu(QStringLiteral("&File Size Units"), this);
    FileSizeUnitsMenu_->menuAction()->setObjectName(QStringLiteral("FileSizeUnitsMenu"));
    const char* captions[] = {"&Bytes", "&KBytes", "Download Time at &28.8 Kbit", "Download Time at &56 KBit"};
    auto* units = new QActionGroup(this);
    // Four checkable entries. The first two form an exclusive group, with a separator after the
    // second. The two download-time entries stay outside the group and are handled through masks
    // instead.
    for (std::size_t index = 0; index < FileSizeUnitActions_.size(); ++index) {
        QAction* action = FileSizeUnitsMenu_->addAction(QString::fromLatin1(captions[index]));
        action->setCheckable(true);
        FileSizeUnitActions_[index] = action;
        if (index < 2)
            units->addAction(action);
        if (index == 1)
            FileSizeUnitsMenu_->addSeparator();
    }
    // "Bytes" writes 0 under the KBytes mask, which clears only that bit.
    connect(FileSizeUnitActions_[0], &QAction::triggered, this, [this] { SetFileSizeUnits(0, kSizeInKBytesOption); });
    connect(FileSizeUnitActions_[1], &QAction::triggered, this,
            [this] { SetFileSizeUnits(kSizeInKBytesOption, kSizeInKBytesOption); });
    // The two download times exclude each other; checking one again turns it off.
    connect(FileSizeUnitActions_[2], &QAction::triggered, this, [this](bool on) {
        // The mask covers both download bits. Checking one therefore clears the other, and
        // unchecking it clears both.
        SetFileSizeUnits(on ? kDownloadTimeSlowOption : 0, kDownloadTimeSlowOption | kDownloadTimeFastOption);
    });
    connect(FileSizeUnitActions_[3], &QAction::triggered, this, [this](bool on) {
        SetFileSizeUnits(on ? kDownloadTimeFastOption : 0, kDownloadTimeSlowOption | kDownloadTimeFastOption);
    });
    // Before "&Help...", the menu's last entry.
    const QList<QAction*> entries = ContextMenu_->actions();
    // With an empty menu, a null "before" appends the submenu instead.
    ContextMenu_->insertMenu(entries.isEmpty() ? nullptr : entries.back(), FileSizeUnitsMenu_);
    UpdateFileSizeUnitMarks();
}

void TMainForm::SetFileSizeUnits(uint8_t bits, uint8_t mask)
{
    // Clears the masked bits, then sets the given ones: options 0b0110 with mask 0b0110 and bits
    // 0b0010 become 0b0010. Every window's status panels are then redrawn in the new units.
    Prefs_.ImageInfoOptions = static_cast<uint8_t>((Prefs_.ImageInfoOptions & ~mask) | bits);
    UpdateFileSizeUnitMarks();
    for (TImageForm* form : ImageForms())
        form->UpdateStatusPanels();
}

void TMainForm::UpdateFileSizeUnitMarks()
{
    const uint8_t options = Prefs_.ImageInfoOptions;
    FileSizeUnitActions_[0]->setChecked((options & kSizeInKBytesOption) == 0);
    FileSizeUnitActions_[1]->setChecked((options & kSizeInKBytesOption) != 0);
    FileSizeUnitActions_[2]->setChecked((options & kDownloadTimeSlowOption) != 0);
    // When both bits are set, the slow entry alone is shown checked.
    FileSizeUnitActions_[3]->setChecked((options & kDownloadTimeFastOption) != 0 &&
                                        (options & kDownloadTimeSlowOption) == 0);
}

void TMainForm::OnProcessTimer()
{
    TImageForm* form = ActiveImageForm();
    // A run is started only when auto-compress is on or the interface is in Correction mode, and
    // the form says it is ready.
    if (form == nullptr || !(AutoCompress_ || InterfaceMode_ == TInterfaceMode::Correction) || !form->ReadyToProcess())
        return;
    form->StartProcessing();
    UpdateCommandStates();
    // The warning is shown only when a run actually started, and only in Compression mode.
    if (InterfaceMode_ == TInterfaceMode::Compression && form->Busy())
        ShowLowTargetWarning(MessageBoxes_, Store_, form->Document());
}

void TMainForm::OnImageEvent(TImageForm& window, TImageEvent event)
{
    switch (event) {
    case TImageEvent::Activated:
        // Activation events can arrive after another window has become active, so only the one
        // still active is shown.
        if (&window == ActiveImageForm())
            ShowActiveDocumentState();
        break;
    case TImageEvent::Changed:
        // The active document is shown again whichever window changed, since a change can touch
        // shared state such as the common profile.
        ShowActiveDocumentState();
        UpdateCommandStates();
        UpdateStatusBar();
        break;
    case TImageEvent::Progress:
        if (&window == ActiveImageForm()) {
            UpdateStatusBar();
            // Repaints at once so progress is visible without waiting for the event loop to paint.
            StatusBar_->repaint();
        }
        break;
    case TImageEvent::Closing:
        // When the holder closes, its final profile is taken so that the next active window
        // receives it. A busy holder is skipped, because its worker owns the document.
        if (&window == CommonHolder_ && !window.Busy())
            KeepCommonProfileFrom(window);
        break;
    }
}

void TMainForm::SaveActive()
{
    TImageForm* form = ActiveImageForm();
    if (form == nullptr)
        return;
    // An empty name saves under the window's own file; a window without one falls back to "Save
    // As".
    if (form->HasFileName())
        form->SaveResult(std::string(), TSaveKind::UserSave);
    else
        SaveActiveAs();
}

void TMainForm::SaveActiveAs()
{
    TImageForm* form = ActiveImageForm();
    if (form == nullptr || !ChooseSaveName_)
        return;
    // Only the file-name part is proposed, and an empty optional means the dialog was cancelled.
    if (const std::optional<std::string> name = ChooseSaveName_(this, std::string(FileNamePart(form->FileName()))))
        form->SaveResult(*name, TSaveKind::UserSave);
}

void TMainForm::SetCompressionMode(int mode)
{
    ChangeActiveDocument([mode](TJPEGImage& document) {
        const bool changed = document.Settings().Profile().CompressionMode != mode;
        // Stored as uint8_t; the changed test above compares it before the narrowing.
        document.ChangeSettings()->Profile().CompressionMode = static_cast<uint8_t>(mode);
        return changed;
    });
}

void TMainForm::ChangeActiveDocument(const std::function<bool(TJPEGImage&)>& change)
{
    if (TImageForm* form = ActiveImageForm())
        ChangeDocument(*form, change);
}

void TMainForm::ChangeDocument(TImageForm& form, const std::function<bool(TJPEGImage&)>& change)
{
    // The worker reads the document while it runs.
    form.StopProcessing();
    // The change must not run while the worker reads the document, so processing is stopped and
    // waited for first.
    form.WaitWhileBusy();
    // A window that already has changes stays marked even when this change altered nothing.
    if (change(form.Document()) || form.HasChanges())
        form.MarkChanged(true);
    // The holder's edits are copied into CommonProfile_ straight away, so the next window
    // activated receives them.
    if (&form == CommonHolder_)
        KeepCommonProfileFrom(form);
    ShowActiveDocumentState();
    UpdateCommandStates();
}

void TMainForm::OnPanelEdit(TImageForm* form)
{
    // Panel edits reach the common profile the same way as command edits.
    if (form == CommonHolder_)
        KeepCommonProfileFrom(*form);
    UpdateCommandStates();
}

void TMainForm::ShowActiveDocumentState()
{
    // Panels and marks are left alone while the worker runs.
    TImageForm* form = ActiveImageForm();
    // The worker has the document while it runs; its finish shows the state again.
    if (form != nullptr && form->Busy())
        return;
    // A panel's own edits are on it already; setting it again would retype the target box
    // under the user's fingers.
    const auto show = [form](auto* panel) {
        // A panel showing another window is rebound. One already showing this window is refreshed
        // only while the focus is outside it.
        if (panel->Window() != form)
            panel->Bind(form);
        else if (!panel->isAncestorOf(QApplication::focusWidget()))
            panel->Refresh();
    };
    show(CompressionPanel_);
    show(PrefilterPanel_);
    // With no active window the panels are still bound to null, but no marks are set.
    if (form == nullptr)
        return;
    const TJPEGImage& document = form->Document();
    const TCommand modes[] = {TCommand::ModeFreeCompr, TCommand::ModeOriginalCompr, TCommand::ModeLosslessCompr};
    // Mode values above 2 clamp to the last entry; for example, a mode of 5 checks the lossless
    // entry.
    Action(modes[std::min<int>(document.Settings().Profile().CompressionMode, 2)])->setChecked(true);
    Action(document.Settings().Profile().ProgressiveEncoding ? TCommand::OptProg : TCommand::OptOpt)->setChecked(true);
    Action(document.IsGreyscale() ? TCommand::OptGray : TCommand::OptColor)->setChecked(true);
    const TCommand precisions[] = {TCommand::OptPrecNorm, TCommand::OptPrecHigh, TCommand::OptPrecLow};
    // Precision is clamped the same way, with 0, 1 and 2 mapping to Normal, High and Low, as in
    // the handlers above.
    Action(precisions[std::min<int>(document.Settings().Precision(), 2)])->setChecked(true);
    Action(TCommand::OptKeepEXIF)->setChecked((document.Settings().Profile().KeepJPEGDataMask & kKeepEXIFBit) != 0);
    Action(TCommand::OptKeepComm)
        ->setChecked((document.Settings().Profile().KeepJPEGDataMask & kKeepCommentsMask) != 0);
    const TCommand arrangements[] = {TCommand::ViewArrHorz, TCommand::ViewArrVert, TCommand::ViewArrRes};
    // Indexed by the enum's value in the order Horizontal, Vertical, ResultOnly.
    Action(arrangements[static_cast<int>(form->Views().Arrangement())])->setChecked(true);
}

}  // namespace lumbrisk
