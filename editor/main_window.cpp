/*
 * Builds the editor's frame and runs it. Every command in the command table becomes one QAction,
 * and its handler is stored in an array indexed by that command. The menus, toolbars and the image
 * context menu are then filled from the same tables. A 30 ms idle timer opens queued files one per
 * tick, reading the next one ahead on a helper thread, and refreshes every action's enabled state
 * and the status bar. Closing asks every image window before any of them closes. Settings are
 * written once, either at close or on destruction, whichever comes first.
 */
#include "editor/main_window.h"

#include <algorithm>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMdiArea>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "editor/command_icons.h"
#include "editor/compression_panel.h"
#include "editor/prefilter_panel.h"
#include "editor/document_list.h"
#include "editor/hand_over_channel.h"
#include "editor/hand_over_text.h"
#include "editor/image_form.h"
#include "editor/image_source.h"
#include "editor/image_views.h"
#include "editor/main_status_bar.h"
#include "editor/main_window_placement.h"
#include "editor/picture_dialog.h"
#include "editor/size_figures.h"
#include "editor/toolbar_layout.h"

namespace lumbrisk {

namespace {

// The idle loop's period: it polls the queue and the enabled states this often.
constexpr int kIdleInterval = 30;
// Toolbar icon edge lengths in pixels; SetLargeButtons picks one of the two.
constexpr int kSmallButtonImage = 16;
constexpr int kLargeButtonImage = 32;

constexpr char kMainWindowTitle[] = "Quorvane Lumbrisk 2010";

// The explicit length is passed because a string_view's data need not be null-terminated.
QString FromView(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Removes every '&' from a menu caption, so "Save &As..." becomes the status tip "Save As...".
QString WithoutAccessKeys(std::string_view caption)
{
    QString text = FromView(caption);
    text.remove(QLatin1Char('&'));
    return text;
}

// Any dock other than Left, Right or Bottom lands in the top area.
Qt::ToolBarArea AreaOf(TToolbarDock dock)
{
    switch (dock) {
    case TToolbarDock::Left: return Qt::LeftToolBarArea;
    case TToolbarDock::Right: return Qt::RightToolBarArea;
    case TToolbarDock::Bottom: return Qt::BottomToolBarArea;
    default: return Qt::TopToolBarArea;
    }
}

}  // namespace

TMainForm::TMainForm(TSettingsStore& store, TMessageBoxes& messageBoxes, std::vector<std::string> arguments,
                     QWidget* parent)
    : QMainWindow(parent), Store_(store), MessageBoxes_(messageBoxes), Arguments_(std::move(arguments)),
      BatchOptions_(DefaultStoredBatchOptions()), MdiArea_(new QMdiArea(this)), StatusBar_(new TMainStatusBar(this)),
      IdleTimer_(new QTimer(this)), ProcessTimer_(new QTimer(this)), HandOver_(new THandOverServer(this))
{
    setWindowTitle(QString::fromLatin1(kMainWindowTitle));
    setObjectName("MainForm");
    resize(1024, 720);
    // Prefs_ must be filled before anything below reads it: the read-ahead options, the check
    // marks CreateCommands sets and the button sizes CreateToolbars applies.
    LoadPreferences(Store_, Prefs_, BatchOptions_);
    // The first picture named on the command line is read while the window is being built; it
    // opens at the first idle moment.
    if (const std::optional<std::string> first = FirstPlainFile(OwnArgumentsDocumentList(Arguments_)))
        ReadAhead_.Start(*first, ImageSourceOptions(Prefs_));

    MdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MdiArea_->setContextMenuPolicy(Qt::CustomContextMenu);
    setCentralWidget(MdiArea_);
    setStatusBar(StatusBar_);
    setAcceptDrops(true);

    // Order matters here. CreateMenus, CreateToolbars and CreateContextMenu look up actions that
    // CreateCommands puts in Actions_, and CreateToolbars adds to the View Toolbars submenu that
    // CreateMenus makes.
    CreateCommands();
    InstallHandlers();
    InstallImageHandlers();
    InstallCommonProfile();
    CreateMenus();
    CreateToolbars();
    CreateProfileMenus();
    CreateContextMenu();
    CreateFileSizeUnitsMenu();
    // Right-clicking the empty area shows no menu; the context menu only appears when a sub-window
    // is current.
    connect(MdiArea_, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        if (MdiArea_->currentSubWindow() != nullptr)
            ContextMenu_->popup(MdiArea_->mapToGlobal(position));
    });
    // A click on panel 1 acts like Image Information only while that command is enabled.
    connect(StatusBar_, &TMainStatusBar::SourceClicked, this, [this] {
        if (Action(TCommand::ViewInfo)->isEnabled())
            Action(TCommand::ViewInfo)->trigger();
    });
    // The flag is cached here for CommandState, which runs every idle tick, so the clipboard is
    // not queried on each tick.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        ClipboardHasBitmap_ = data != nullptr && data->hasImage();
    });

    RestoreMainWindowPlacement(*this, Store_, Prefs_);
    DialogFolders_.Load(Store_);

    // The signal is connected before listening starts, so text that arrives once listening reaches
    // AcceptHandedOverText.
    connect(HandOver_, &THandOverServer::TextReceived, this, &TMainForm::AcceptHandedOverText);
    HandOver_->Listen();

    // Installed on the application, so eventFilter sees tool-tip events for every widget,
    // including menus and toolbars.
    QApplication::instance()->installEventFilter(this);
    connect(IdleTimer_, &QTimer::timeout, this, &TMainForm::OnIdle);
    IdleTimer_->start(kIdleInterval);
    // Run once now so the actions and the status bar are right before the first timer tick.
    UpdateCommandStates();
    UpdateStatusBar();
}

TMainForm::~TMainForm()
{
    // Image windows end their workers first, while the calls those make are still served.
    for (TImageForm* form : ImageForms())
        delete form;
    // Does nothing if closeEvent already saved, because SaveSettings runs only once.
    SaveSettings();
}

void TMainForm::SetSplash(QWidget* splash)
{
    Splash_ = splash;
}

// ResolveDocumentList may report bad entries through MessageBoxes_. The resolved files are only
// appended to the queue here; OnIdle opens them one per tick.
void TMainForm::OpenDocumentList(std::span<const std::string> entries)
{
    for (std::string& file : ResolveDocumentList(entries, MessageBoxes_))
        QueuedFiles_.push_back(std::move(file));
}

void TMainForm::AcceptHandedOverText(const std::string& text)
{
    try {
        OpenDocumentList(SplitHandOverText(text));
        BringToFront();
    } catch (const std::exception&) {
        // A hand-over that fails leaves this copy as it was.
    }
}

bool TMainForm::IsReceivingHandOvers() const
{
    return HandOver_->IsListening();
}

std::vector<std::string> TMainForm::OpenedFileNames() const
{
    std::vector<std::string> names;
    for (const TImageForm* form : ImageForms())
        names.push_back(form->FileName());
    return names;
}

QAction* TMainForm::Action(TCommand command) const
{
    // Actions_ starts as all nullptr, so a command without a CommandTable entry yields nullptr. An
    // index outside the array throws std::out_of_range.
    return Actions_.at(static_cast<std::size_t>(command));
}

bool TMainForm::CanCarryOut(TCommand command) const
{
    // False for a command with no handler installed by InstallHandlers or the other install steps.
    return static_cast<bool>(Handlers_.at(static_cast<std::size_t>(command)));
}

std::vector<QToolBar*> TMainForm::ToolbarList() const
{
    std::vector<QToolBar*> toolbars;
    // Toolbars_ is a std::map, so toolbars come out ordered by their TToolbar value, not by
    // creation.
    for (const auto& [kind, toolbar] : Toolbars_)
        toolbars.push_back(toolbar);
    return toolbars;
}

QToolBar* TMainForm::Toolbar(TToolbar toolbar) const
{
    const auto found = Toolbars_.find(toolbar);
    // nullptr for a toolbar CreateToolbars skipped because it had no actions and no panel.
    return found == Toolbars_.end() ? nullptr : found->second;
}

TCommandState TMainForm::CommandState() const
{
    TCommandState state;
    // Either a current sub-window or any sub-window in the list counts as having a window.
    state.HasWindow = MdiArea_->currentSubWindow() != nullptr || !MdiArea_->subWindowList().isEmpty();
    state.InterfaceMode = InterfaceMode_;
    state.ClipboardHasBitmap = ClipboardHasBitmap_;
    const TImageForm* form = ActiveImageForm();
    // With no image window, every per-document field keeps its default value.
    if (form == nullptr)
        return state;
    state.Busy = form->Busy();
    state.HasResult = form->HasResult();
    state.Zoom = form->Views().Zoom();
    state.ZoomFits = form->Views().IsZoomFit();
    // The worker has the document while it runs.
    if (form->Busy())
        return state;
    const TJPEGImage& document = form->Document();
    state.CompressionMode = document.Settings().Profile().CompressionMode;
    state.Greyscale = document.IsGreyscale();
    // Lossless saving needs a JPEG source whose only modifiers are rotations.
    state.LosslessAllowed = form->HasJPEGSource() && document.Modifiers().OnlyRotations();
    state.WatermarkCount = static_cast<int>(document.Overlays().size());
    state.SelectionCount = static_cast<int>(document.SelectionUnits().size());
    return state;
}

void TMainForm::CreateCommands()
{
    // Radio commands that share a RadioGroup number share one QActionGroup, created on first use.
    // The map is local, so group numbers only matter while this loop runs.
    std::map<int, QActionGroup*> radioGroups;
    for (const TCommandInfo& command : CommandTable()) {
        auto* action = new QAction(FromView(command.Caption), this);
        action->setObjectName(FromView(command.Name));
        if (!command.Shortcut.empty())
            action->setShortcut(QKeySequence(FromView(command.Shortcut)));
        action->setIcon(CommandIcon(command));
        action->setStatusTip(WithoutAccessKeys(command.Caption));
        action->setVisible(!command.Hidden);
        if (command.Kind != TCommandKind::Plain)
            action->setCheckable(true);
        if (command.Kind == TCommandKind::Radio) {
            // A reference into the map, so assigning the new group stores it for later members of
            // the same group.
            QActionGroup*& group = radioGroups[command.RadioGroup];
            if (group == nullptr)
                group = new QActionGroup(this);
            group->addAction(action);
        }
        const std::size_t index = static_cast<std::size_t>(command.Command);
        // The handler is looked up when the action fires, not when it is connected. Handlers
        // installed after this loop are therefore found, and a command with no handler does
        // nothing.
        connect(action, &QAction::triggered, this, [this, index] {
            if (Handlers_[index])
                Handlers_[index]();
        });
        Actions_[index] = action;
    }
    // These two match the starting values of InterfaceMode_ and AutoCompress_.
    Action(TCommand::ModeCompression)->setChecked(true);
    Action(TCommand::OptCompAut)->setChecked(true);
    Action(TCommand::EditAutoRotate)->setChecked(Prefs_.AutoRotate);
    Action(TCommand::OptMaxOpt)->setChecked(Prefs_.ExtraOptimization);
    Action(TCommand::OptKeepDate)->setChecked(Prefs_.KeepOrigDatetime);
    Action(TCommand::ViewLargeButtons)->setChecked(Prefs_.LargeButtons);
    Action(TCommand::ViewShowTips)->setChecked(Prefs_.ShowTips);
    Action(TCommand::ViewFlatBtns)->setChecked(!Prefs_.FlatButtons);
}

void TMainForm::SetHandler(TCommand command, std::function<void()> handler)
{
    Handlers_[static_cast<std::size_t>(command)] = std::move(handler);
}

// Only the commands set here and in the other install steps get handlers. Every other command
// stays disabled, because CanCarryOut is false for it.
void TMainForm::InstallHandlers()
{
    SetHandler(TCommand::FileOpen, [this] { OpenFromDialog(); });
    SetHandler(TCommand::FileClose, [this] { MdiArea_->closeActiveSubWindow(); });
    SetHandler(TCommand::FileExit, [this] { close(); });
    SetHandler(TCommand::ModeCompression, [this] { SetInterfaceMode(TInterfaceMode::Compression); });
    SetHandler(TCommand::ModeCorrection, [this] { SetInterfaceMode(TInterfaceMode::Correction); });
    // The Auto and On Command radio actions only flip AutoCompress_; the group keeps the check
    // mark in step.
    SetHandler(TCommand::OptCompAut, [this] { AutoCompress_ = true; });
    SetHandler(TCommand::OptCompCmd, [this] { AutoCompress_ = false; });
    SetHandler(TCommand::ViewLargeButtons,
               [this] { SetLargeButtons(Action(TCommand::ViewLargeButtons)->isChecked()); });
    SetHandler(TCommand::ViewShowTips, [this] { Prefs_.ShowTips = Action(TCommand::ViewShowTips)->isChecked(); });
    // The stored value is the inverse of the check mark: true draws button borders.
    SetHandler(TCommand::ViewFlatBtns, [this] { SetButtonBorders(!Action(TCommand::ViewFlatBtns)->isChecked()); });
    SetHandler(TCommand::WindowCascade, [this] { MdiArea_->cascadeSubWindows(); });
    SetHandler(TCommand::WindowTileHorizontal, [this] { TileWindows(Qt::Horizontal); });
    SetHandler(TCommand::WindowTileVertical, [this] { TileWindows(Qt::Vertical); });
    SetHandler(TCommand::WindowMinimizeAll, [this] {
        for (QMdiSubWindow* window : MdiArea_->subWindowList())
            window->showMinimized();
    });
    SetHandler(TCommand::WindowArrangeAll, [this] { ArrangeMinimizedWindows(); });
    // Opens the system mail handler with an empty message.
    SetHandler(TCommand::HelpTellFriends, [] { QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:"))); });
    SetHandler(TCommand::HelpAbout, [this] {
        MessageBoxes_.ShowInformation(std::string(kMainWindowTitle) + "\r\n\r\nRe-encodes photographs as JPEG files.");
    });
}

void TMainForm::CreateMenus()
{
    for (const TMenuInfo& menu : MenuTable()) {
        // MenuTable must list each parent before its children; otherwise Menus_.at throws for the
        // missing parent.
        QMenu* parentMenu = menu.Parent == TMenu::None ? nullptr : Menus_.at(menu.Parent);
        QMenu* created = parentMenu == nullptr ? menuBar()->addMenu(FromView(menu.Caption))
                                               : parentMenu->addMenu(FromView(menu.Caption));
        Menus_[menu.Menu] = created;
    }
    for (const TCommandInfo& command : CommandTable()) {
        if (command.Menu == TMenu::None)
            continue;
        QMenu* menu = Menus_.at(command.Menu);
        // A separator is never the first item of a menu.
        if (command.SeparatorBefore && !menu->isEmpty())
            menu->addSeparator();
        menu->addAction(Action(command.Command));
    }
    WindowMenu_ = Menus_.at(TMenu::Window);
    // The list of open windows is rebuilt each time the Window menu is about to open.
    connect(WindowMenu_, &QMenu::aboutToShow, this, &TMainForm::FillWindowMenu);
}

void TMainForm::FillWindowMenu()
{
    // Entries marked with "windowEntry", including the separator, come from the previous opening
    // and are deleted before rebuilding. actions() returns a copy, so deleting while looping over
    // it is fine.
    for (QAction* action : WindowMenu_->actions())
        if (action->property("windowEntry").toBool())
            delete action;
    const QList<QMdiSubWindow*> windows = MdiArea_->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    QAction* separator = WindowMenu_->addSeparator();
    separator->setProperty("windowEntry", true);
    int number = 1;
    for (QMdiSubWindow* window : windows) {
        // Numbers run from 1 in creation order, and "&1" gives the first entry the access key 1.
        // For example, the second window titled "a.jpg" shows as "2 a.jpg".
        QAction* entry = WindowMenu_->addAction(QStringLiteral("&%1 %2").arg(number++).arg(window->windowTitle()));
        entry->setProperty("windowEntry", true);
        entry->setCheckable(true);
        entry->setChecked(window == MdiArea_->currentSubWindow());
        connect(entry, &QAction::triggered, this, [this, window] { MdiArea_->setActiveSubWindow(window); });
    }
}

void TMainForm::CreateToolbars()
{
    QMenu* toolbarsMenu = Menus_.at(TMenu::ViewToolbars);
    toolbarsMenu->addSeparator();
    // The commands of each toolbar are gathered in command-table order. The Compression and
    // Prefiltering toolbars also receive their panel widget after those commands.
    for (const TToolbarInfo& info : ToolbarTable()) {
        std::vector<QAction*> actions;
        for (const TCommandInfo& command : CommandTable())
            if (command.Toolbar == info.Toolbar)
                actions.push_back(Action(command.Command));
        QWidget* panel = nullptr;
        if (info.Toolbar == TToolbar::Compression) {
            CompressionPanel_ = new TCompressionPanel;
            panel = CompressionPanel_;
            connect(CompressionPanel_, &TCompressionPanel::DocumentChanged, this, &TMainForm::OnPanelEdit);
        } else if (info.Toolbar == TToolbar::Prefiltering) {
            PrefilterPanel_ = new TPrefilterPanel;
            panel = PrefilterPanel_;
            connect(PrefilterPanel_, &TPrefilterPanel::DocumentChanged, this, &TMainForm::OnPanelEdit);
        }
        // A narrow main window clips a panel instead of being held at the panel's width.
        if (panel != nullptr)
            panel->setMinimumWidth(1);
        // The panel toolbars come with their panels; an empty bar would only show a handle.
        if (actions.empty() && panel == nullptr)
            continue;
        auto* toolbar = new QToolBar(FromView(info.Title), this);
        toolbar->setObjectName(FromView(info.Name));
        for (QAction* action : actions)
            toolbar->addAction(action);
        if (panel != nullptr)
            toolbar->addWidget(panel);
        addToolBar(AreaOf(info.Dock), toolbar);
        toolbar->setVisible(info.VisibleByDefault);
        toolbarsMenu->addAction(toolbar->toggleViewAction());
        Toolbars_[info.Toolbar] = toolbar;
    }
    // The two panels show the same area; a tab already shown emits nothing, so this does not loop.
    connect(CompressionPanel_, &TCompressionPanel::CurrentTabChanged, PrefilterPanel_, &TPrefilterPanel::SetCurrentTab);
    connect(PrefilterPanel_, &TPrefilterPanel::CurrentTabChanged, CompressionPanel_, &TCompressionPanel::SetCurrentTab);
    // The layout is read back only when SaveToolbarsPos is set, but SaveSettings always stores it.
    if (Prefs_.SaveToolbarsPos)
        RestoreToolbarLayout(*this, ToolbarList(), Store_);
    // A first run starts with the Filters toolbar in the Options toolbar's place.
    if (Prefs_.FirstRun) {
        Toolbar(TToolbar::Options)->setVisible(false);
        Toolbar(TToolbar::Filters)->setVisible(true);
    }
    // Applied after all toolbars exist, because both setters walk Toolbars_.
    SetLargeButtons(Prefs_.LargeButtons);
    SetButtonBorders(Prefs_.FlatButtons);
}

void TMainForm::CreateContextMenu()
{
    // Only commands with a ContextPosition above zero appear, sorted ascending. std::sort does not
    // keep table order for equal positions.
    std::vector<const TCommandInfo*> entries;
    for (const TCommandInfo& command : CommandTable())
        if (command.ContextPosition > 0)
            entries.push_back(&command);
    std::sort(entries.begin(), entries.end(), [](const TCommandInfo* left, const TCommandInfo* right) {
        return left->ContextPosition < right->ContextPosition;
    });
    ContextMenu_ = new QMenu(this);
    for (const TCommandInfo* command : entries)
        ContextMenu_->addAction(Action(command->Command));
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // With tips turned off no tool tip of this window's widgets comes up.
    if (event->type() == QEvent::ToolTip && !Prefs_.ShowTips && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this)
        return true;
    return QMainWindow::eventFilter(watched, event);
}

bool TMainForm::event(QEvent* event)
{
    // Status tips from hovered menu items and toolbar buttons go to panel 0 instead of
    // QStatusBar's temporary message. Leaving an item sends an empty tip, which clears the hint.
    if (event->type() == QEvent::StatusTip) {
        StatusBar_->ShowHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // Every window is asked before any closes, so a Cancel anywhere leaves all of them open.
    std::vector<QPointer<TImageForm>> asked;
    // Guarded pointers are used because a window may be destroyed while another one's question is
    // open.
    for (TImageForm* form : ImageForms())
        asked.emplace_back(form);
    for (const QPointer<TImageForm>& form : asked) {
        // A null pointer is a window that went away during an earlier question; it needs no
        // answer.
        if (form.isNull() || form->ConfirmClose())
            continue;
        // Every remaining window gets KeepOpen, including those that already agreed, because none
        // of them will close.
        for (const QPointer<TImageForm>& other : asked)
            if (!other.isNull())
                other->KeepOpen();
        event->ignore();
        return;
    }
    MdiArea_->closeAllSubWindows();
    // A sub-window can still refuse its close event; the main window then stays open too.
    if (!MdiArea_->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    // The timers stop and settings are saved only once nothing is left open.
    IdleTimer_->stop();
    ProcessTimer_->stop();
    SaveSettings();
    event->accept();
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drags that carry URLs are accepted; others are left ignored, so no drop is offered.
    if (event->mimeData()->hasUrls()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void TMainForm::dropEvent(QDropEvent* event)
{
    std::vector<std::string> names;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            names.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The dropped files are only queued, so the drop returns at once and OnIdle opens them.
    OpenDocumentList(names);
}

void TMainForm::OnIdle()
{
    // On the first tick the window is fully shown. The splash closes, and repaint draws at once
    // the area it covered before the command-line files are queued.
    if (FirstIdle_) {
        FirstIdle_ = false;
        if (Splash_ != nullptr) {
            Splash_->close();
            Splash_ = nullptr;
            repaint();
        }
        // The constructor already started reading the first plain file of this same list.
        OpenDocumentList(OwnArgumentsDocumentList(Arguments_));
    }
    OpenNextQueuedFile();
    UpdateCommandStates();
    UpdateStatusBar();
}

// Opens at most one file per call. For a queue of a, b, c: the first tick opens a and starts
// reading b ahead, the second opens b and reads c, and the third opens c and starts nothing.
void TMainForm::OpenNextQueuedFile()
{
    if (QueuedFiles_.empty())
        return;
    std::string file = std::move(QueuedFiles_.front());
    QueuedFiles_.pop_front();
    TImageForm* window = AddImageWindow(std::move(file));
    // The window is given ReadAhead_, whose helper thread may already hold this file's source.
    const bool loaded = window->Load(&ReadAhead_);
    // The next read starts before the load result is checked, so it runs even when this file
    // failed.
    if (!QueuedFiles_.empty())
        ReadAhead_.Start(QueuedFiles_.front(), ImageSourceOptions(Prefs_));
    if (!loaded) {
        // A picture that does not load closes its new window.
        window->close();
        return;
    }
    StartFromDefaultProfile(*window);
    // The mode is passed on only when it differs from Compression.
    if (InterfaceMode_ != TInterfaceMode::Compression)
        window->SetInterfaceMode(InterfaceMode_);
}

void TMainForm::UpdateCommandStates()
{
    const TCommandState state = CommandState();
    for (const TCommandInfo& command : CommandTable())
        Action(command.Command)->setEnabled(CanCarryOut(command.Command) && IsCommandEnabled(command, state));
    // F12 leads to the other interface mode; Enter applies a correction in the Correction mode.
    const bool correction = InterfaceMode_ == TInterfaceMode::Correction;
    // Shortcuts are reassigned on every tick, so each key belongs to only one of these actions at
    // a time.
    Action(TCommand::ModeCompression)->setShortcut(correction ? QKeySequence(Qt::Key_F12) : QKeySequence());
    Action(TCommand::ModeCorrection)->setShortcut(correction ? QKeySequence() : QKeySequence(Qt::Key_F12));
    Action(TCommand::EditApply)->setShortcut(correction ? QKeySequence(Qt::Key_Return) : QKeySequence());
    // F2 is "Next" while interactive batch runs, which hides "Save &As...", and "Save &As..." otherwise.
    Action(TCommand::FileIBPNext)->setShortcut(state.InteractiveBatch ? QKeySequence(Qt::Key_F2) : QKeySequence());
    Action(TCommand::FileSaveAs)->setShortcut(state.InteractiveBatch ? QKeySequence() : QKeySequence(Qt::Key_F2));
}

void TMainForm::UpdateStatusBar()
{
    const TImageForm* form = ActiveImageForm();
    // The damage note is cleared whenever no image window is active.
    StatusBar_->ShowNote(form == nullptr ? QString() : QString::fromStdString(form->SourceDamageNote()));
    if (form == nullptr) {
        StatusBar_->ShowSource(QString());
        StatusBar_->ShowState(false, false);
    } else {
        const TPictureInfo& info = form->SourceInfo();
        StatusBar_->ShowSource(QString::fromStdString(
            SourceDescription(info.PixelWidth, info.PixelHeight, info.BitsPerPixel, info.FormatIndex)));
        // Indexed by form->Phase(), which must be 0 to 2: 0 is "Compressing", 1 "Decompressing", 2
        // "Resampling". For example, phase 1 at progress 40 shows a 40 % bar labelled
        // "Decompressing".
        static const QString kOperations[] = {QStringLiteral("Compressing"), QStringLiteral("Decompressing"),
                                              QStringLiteral("Resampling")};
        if (form->Busy())
            StatusBar_->ShowProgress(kOperations[static_cast<int>(form->Phase())], form->Progress(),
                                     form->PassProgress());
        else
            StatusBar_->ShowState(true, form->HasChanges());
    }
    // This method only chooses Busy or Idle, following the active window.
    StatusBar_->ShowIcons(form != nullptr && form->Busy() ? TStatusIcons::Busy : TStatusIcons::Idle);
}

void TMainForm::SetInterfaceMode(TInterfaceMode mode)
{
    InterfaceMode_ = mode;
    // The radio action is checked here as well, for calls that did not come from the action
    // itself.
    Action(mode == TInterfaceMode::Correction ? TCommand::ModeCorrection : TCommand::ModeCompression)->setChecked(true);
    for (TImageForm* form : ImageForms())
        form->SetInterfaceMode(mode);
    // A busy window's finish sets the panel again; its worker has the document until then.
    if (CompressionPanel_->Window() == nullptr || !CompressionPanel_->Window()->Busy()) {
        CompressionPanel_->Refresh();
        PrefilterPanel_->Refresh();
    }
    UpdateCommandStates();
}

void TMainForm::SetLargeButtons(bool large)
{
    Prefs_.LargeButtons = large;
    // The choice is stored in Prefs_, so it is saved with the settings.
    const int size = large ? kLargeButtonImage : kSmallButtonImage;
    for (const auto& [kind, toolbar] : Toolbars_)
        toolbar->setIconSize(QSize(size, size));
}

void TMainForm::SetButtonBorders(bool borders)
{
    // Borders on turns auto-raise off, so buttons are drawn with frames; borders off makes them
    // flat.
    Prefs_.FlatButtons = borders;
    for (const auto& [kind, toolbar] : Toolbars_)
        for (QToolButton* button : toolbar->findChildren<QToolButton*>())
            button->setAutoRaise(!borders);
}

void TMainForm::TileWindows(Qt::Orientation orientation)
{
    QList<QMdiSubWindow*> windows;
    // Minimized windows stay where they are and take no share of the area.
    for (QMdiSubWindow* window : MdiArea_->subWindowList(QMdiArea::CreationOrder))
        if (!window->isMinimized())
            windows.append(window);
    if (windows.isEmpty())
        return;
    const QRect area = MdiArea_->viewport()->rect();
    const auto count = static_cast<int>(windows.size());
    for (int index = 0; index < count; ++index) {
        windows[index]->showNormal();
        // Horizontal tiling stacks full-width windows; vertical tiling puts full-height ones side by side.
        if (orientation == Qt::Horizontal) {
            // Multiplying before dividing makes the strips fill the area exactly. For a height of
            // 601 and three windows, the tops are 0, 200 and 400 and the heights 200, 200 and 201.
            const int top = area.height() * index / count;
            windows[index]->setGeometry(0, top, area.width(), area.height() * (index + 1) / count - top);
        } else {
            const int left = area.width() * index / count;
            windows[index]->setGeometry(left, 0, area.width() * (index + 1) / count - left, area.height());
        }
    }
}

// Lays minimized windows in rows from the bottom-left corner, left to right, in creation order. A
// window that would overflow starts a new row above, raised by its own height.
void TMainForm::ArrangeMinimizedWindows()
{
    const QRect area = MdiArea_->viewport()->rect();
    int left = 0;
    int bottom = area.bottom() + 1;
    for (QMdiSubWindow* window : MdiArea_->subWindowList(QMdiArea::CreationOrder)) {
        if (!window->isMinimized())
            continue;
        const QSize size = window->size();
        // The left > 0 test still places a window wider than the area at the start of a row. For
        // example, with a width of 500 and 160-pixel windows, three fit per row, because the
        // fourth would end at 640.
        if (left > 0 && left + size.width() > area.width()) {
            left = 0;
            bottom -= size.height();
        }
        window->move(left, bottom - size.height());
        left += size.width();
    }
}

void TMainForm::OpenFromDialog()
{
    TPictureDialog dialog(TPictureDialogMode::Open, this);
    dialog.SetFolders(DialogFolders_.Open);
    dialog.SetMemoryLimit(ImageSourceOptions(Prefs_).MemoryLimit);
    const bool chosen = dialog.Execute();
    // The dialog's options are kept even when it is cancelled; the folder is remembered only when
    // files were chosen.
    DialogFolders_.Open.Options = dialog.Options();
    if (!chosen || dialog.Files().empty())
        return;
    DialogFolders_.ChosenInOpen(dialog.Folder());
    OpenDocumentList(dialog.Files());
}

std::optional<std::string> TMainForm::ChooseSaveNameInDialog(QWidget* parent, const std::string& proposedName)
{
    TPictureDialog dialog(TPictureDialogMode::Save, parent);
    dialog.SetFolders(DialogFolders_.Save);
    dialog.SetMemoryLimit(ImageSourceOptions(Prefs_).MemoryLimit);
    dialog.SetSaveFilter("JPEG Image File", "*.jpg", "jpg");
    if (!proposedName.empty())
        dialog.selectFile(QFile::decodeName(proposedName.c_str()));
    const bool chosen = dialog.Execute();
    DialogFolders_.Save.Options = dialog.Options();
    if (!chosen || dialog.Files().empty())
        return std::nullopt;
    DialogFolders_.ChosenInSave(dialog.Folder());
    // Only the first chosen name is returned.
    return dialog.Files().front();
}

void TMainForm::BringToFront()
{
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void TMainForm::SaveSettings()
{
    if (SettingsSaved_)
        return;
    // The flag is set before the attempt, so a failed save is not retried from the destructor.
    SettingsSaved_ = true;
    // Settings failures are never reported.
    try {
        // An exception at any step skips the steps after it, including closing the store.
        SavePreferences(Store_, Prefs_, BatchOptions_);
        StoreToolbarLayout(*this, ToolbarList(), Store_);
        StoreMainWindowPlacement(*this, Store_);
        DialogFolders_.Store(Store_);
        Store_.Close();
    } catch (const ESettingsStore&) {
    }
}

}  // namespace lumbrisk
