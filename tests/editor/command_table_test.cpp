// The command table: its enable rules across the editor's states, its shape, and the main
// window built from it (menus, toolbars, context menu, enabled states as windows come and go).
#include <array>
#include <set>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

#include "common/headless_message_boxes.h"
#include "editor/command_table.h"
#include "editor/main_status_bar.h"
#include "editor/main_window.h"
#include "editor/size_figures.h"
#include "tests/editor/editor_test_support.h"
#include "tests/editor/qt_test_registry.h"

using lumbrisk::TCommand;
using lumbrisk::TCommandState;
// Registers both types with Qt's meta-type system so that QTest::addColumn and QFETCH can carry
// them through the EnableRules data rows.
Q_DECLARE_METATYPE(TCommand)
Q_DECLARE_METATYPE(TCommandState)

namespace lumbrisk {

namespace {

// Every field at its default; the rows below use it as "no document open".
TCommandState NoDocument()
{
    return {};
}

// One document window with a finished result. Zoom 50 is neither the 10 or 300 used by the zoom
// rows nor 100, so the actual-size row that uses this state expects the command enabled.
TCommandState OneDocument()
{
    TCommandState state;
    state.HasWindow = true;
    state.HasResult = true;
    state.Zoom = 50;
    return state;
}

// The same document while busy. Per the rows below, stop and close are enabled, while compress,
// mail and resize are not.
TCommandState Processing()
{
    TCommandState state = OneDocument();
    state.Busy = true;
    return state;
}

// The same document in the correction interface mode, where save, compress and profile editing are
// off and apply and crop are on.
TCommandState Correction()
{
    TCommandState state = OneDocument();
    state.InterfaceMode = TInterfaceMode::Correction;
    return state;
}

TCommandState Lossless()
{
    TCommandState state = OneDocument();
    // The value the rows below call lossless; 1 is used for the rows labelled original.
    state.CompressionMode = 2;
    return state;
}

// Every action reachable from a menu, submenus included.
void CollectMenuActions(const QMenu& menu, std::set<const QAction*>& actions)
{
    // Recurses through each submenu, so a command counts as in a menu at any depth.
    for (const QAction* action : menu.actions()) {
        actions.insert(action);
        if (action->menu() != nullptr)
            CollectMenuActions(*action->menu(), actions);
    }
}

}  // namespace

// Qt Test runs each private slot as a test, and EnableRules_data feeds its rows to EnableRules.
// The first slots check the enable rules, the table and the status bar. The rest build a TMainForm
// on a settings file in a scratch folder, with headless message boxes.
class TCommandTableTest : public QObject {
    Q_OBJECT

private slots:
    void EnableRules_data();
    void EnableRules();
    void TableIsConsistent();
    void StatusPanelWidthsFollowTheBarWidth();
    void APassOfATargetSearchIsDrawnAboveAndBelowTheProgress();

    void MenusToolbarsAndContextMenuComeFromTheTable();
    void EnabledStatesFollowTheWindows();
    void InterfaceModeMovesF12AndEnter();
    void WindowMenuListsTheOpenWindows();
    void ToolbarLayoutComesBackNextRun();
    void ButtonOptionsComeBackNextRun();
};

void TCommandTableTest::EnableRules_data()
{
    QTest::addColumn<TCommand>("command");
    QTest::addColumn<TCommandState>("state");
    QTest::addColumn<bool>("enabled");
    // Streams the three values in the order the columns were declared.
    auto row = [](const char* name, TCommand command, TCommandState state, bool enabled) {
        QTest::newRow(name) << command << state << enabled;
    };
    // Each state below copies a base state and changes one field, so each row shows the effect of
    // that field alone.
    TCommandState clipboard = NoDocument();
    clipboard.ClipboardHasBitmap = true;
    TCommandState interactive = OneDocument();
    interactive.InteractiveBatch = true;
    TCommandState unsaved = OneDocument();
    unsaved.HasResult = false;
    // Correction with a change not yet applied turns information off.
    TCommandState pendingCorrection = Correction();
    pendingCorrection.CorrectionPending = true;
    TCommandState grey = OneDocument();
    grey.Greyscale = true;
    TCommandState original = OneDocument();
    original.CompressionMode = 1;
    TCommandState jpegSource = OneDocument();
    jpegSource.LosslessAllowed = true;
    TCommandState selections = OneDocument();
    selections.SelectionCount = 2;
    TCommandState losslessSelections = Lossless();
    losslessSelections.SelectionCount = 2;
    // In correction mode, selections alone do not enable deleting one; the red-eye spot case below
    // does.
    TCommandState correctionSelections = Correction();
    correctionSelections.SelectionCount = 2;
    TCommandState redEyeSpots = Correction();
    redEyeSpots.RedEyeSpotCount = 1;
    TCommandState watermark = OneDocument();
    watermark.WatermarkCount = 1;
    TCommandState fitting = OneDocument();
    fitting.ZoomFits = true;
    // 300 and 10 are the zoom ends: at 300 zoom in is off, and at 10 zoom out is off.
    TCommandState largest = OneDocument();
    largest.Zoom = 300;
    TCommandState smallest = OneDocument();
    smallest.Zoom = 10;
    TCommandState actual = OneDocument();
    actual.Zoom = 100;

    row("no document: open", TCommand::FileOpen, NoDocument(), true);
    row("no document: batch", TCommand::FileBatchProc, NoDocument(), true);
    row("no document: close", TCommand::FileClose, NoDocument(), false);
    row("no document: save", TCommand::FileSave, NoDocument(), false);
    row("no document: cascade", TCommand::WindowCascade, NoDocument(), false);
    row("no document: paste without a bitmap", TCommand::EditPaste, NoDocument(), false);
    // Paste needs no document, only a bitmap on the clipboard.
    row("no document: paste a bitmap", TCommand::EditPaste, clipboard, true);
    row("no document: preferences", TCommand::OptPrefs, NoDocument(), true);
    row("one document: save", TCommand::FileSave, OneDocument(), true);
    // Without a result, save and information are off even with a window open.
    row("one document without result: save", TCommand::FileSave, unsaved, false);
    row("one document without result: information", TCommand::ViewInfo, unsaved, false);
    row("one document: compress", TCommand::EditCompress, OneDocument(), true);
    row("one document: stop", TCommand::EditStop, OneDocument(), false);
    row("one document: apply", TCommand::EditApply, OneDocument(), false);
    row("processing: stop", TCommand::EditStop, Processing(), true);
    row("processing: compress", TCommand::EditCompress, Processing(), false);
    row("processing: mail", TCommand::FileMail, Processing(), false);
    row("processing: resize", TCommand::EditResize, Processing(), false);
    row("processing: close", TCommand::FileClose, Processing(), true);
    row("correction: save", TCommand::FileSave, Correction(), false);
    row("correction: compress", TCommand::EditCompress, Correction(), false);
    row("correction: edit profile", TCommand::EditProfile, Correction(), false);
    row("correction: apply", TCommand::EditApply, Correction(), true);
    row("correction: crop", TCommand::EditCrop, Correction(), true);
    row("correction: original mode", TCommand::ModeOriginalCompr, Correction(), false);
    row("correction pending: information", TCommand::ViewInfo, pendingCorrection, false);
    // In lossless mode, resizing, prefilters and brightness are off, while rotation and crop stay
    // on.
    row("lossless: resize", TCommand::EditResize, Lossless(), false);
    row("lossless: prefilter", TCommand::PrefilterSmooth, Lossless(), false);
    row("lossless: brightness", TCommand::ModifyBright, Lossless(), false);
    row("lossless: rotation", TCommand::ModifyRot90R, Lossless(), true);
    row("lossless: crop", TCommand::EditCrop, Lossless(), true);
    row("lossless: hold target", TCommand::OptHoldTarget, Lossless(), false);
    row("original: equalizer mode", TCommand::OptEqFull, original, false);
    row("original: progressive", TCommand::OptProg, original, true);
    row("free: precision", TCommand::OptPrecHigh, OneDocument(), true);
    row("greyscale: precision", TCommand::OptPrecHigh, grey, false);
    // Lossless mode is offered only when LosslessAllowed is set.
    row("other source: lossless", TCommand::ModeLosslessCompr, OneDocument(), false);
    row("jpeg source: lossless", TCommand::ModeLosslessCompr, jpegSource, true);
    // An interactive batch turns save and the common profile off and next on.
    row("interactive batch: save", TCommand::FileSave, interactive, false);
    row("interactive batch: next", TCommand::FileIBPNext, interactive, true);
    row("interactive batch: common profile", TCommand::OptCommProfile, interactive, false);
    row("no interactive batch: next", TCommand::FileIBPNext, OneDocument(), false);
    row("no selections: delete", TCommand::SelDel, OneDocument(), false);
    row("selections: delete all", TCommand::SelDelAll, selections, true);
    row("lossless selections: hide", TCommand::SelHide, losslessSelections, false);
    row("correction, selections but no spots", TCommand::SelDel, correctionSelections, false);
    row("correction, red-eye spots", TCommand::SelDel, redEyeSpots, true);
    row("no watermark: delete watermark", TCommand::EditDelWtrmk, OneDocument(), false);
    row("watermark: delete watermark", TCommand::EditDelWtrmk, watermark, true);
    // When the zoom already fits, zoom to fit is off; at zoom 100, actual size is off.
    row("zoom fits: zoom to fit", TCommand::ViewZoomFit, fitting, false);
    row("zoom 300: zoom in", TCommand::ViewZoomIn, largest, false);
    row("zoom 300: zoom out", TCommand::ViewZoomOut, largest, true);
    row("zoom 10: zoom out", TCommand::ViewZoomOut, smallest, false);
    row("zoom 100: actual size", TCommand::ViewActSize, actual, false);
    row("zoom 50: actual size", TCommand::ViewActSize, OneDocument(), true);
}

void TCommandTableTest::EnableRules()
{
    QFETCH(TCommand, command);
    QFETCH(TCommandState, state);
    QFETCH(bool, enabled);
    // CommandInfo looks up the table entry for the command, and IsCommandEnabled applies its rule
    // to the row's state.
    QCOMPARE(IsCommandEnabled(CommandInfo(command), state), enabled);
}

void TCommandTableTest::TableIsConsistent()
{
    // Names must be unique across the table, and context positions unique among the nonzero ones.
    std::set<std::string_view> names;
    std::set<int> contextPositions;
    for (std::size_t index = 0; index < CommandTable().size(); ++index) {
        const TCommandInfo& command = CommandTable()[index];
        // Each entry's index must equal its command's number, so indexing the table by a command
        // finds that command's entry.
        QCOMPARE(static_cast<std::size_t>(command.Command), index);
        QVERIFY2(command.Name.ends_with("Action"), command.Name.data());
        QVERIFY2(names.insert(command.Name).second, command.Name.data());
        // A radio command must have a nonzero group, and any other kind must have group 0.
        QVERIFY2((command.Kind == TCommandKind::Radio) == (command.RadioGroup != 0), command.Name.data());
        if (command.ContextPosition != 0)
            QVERIFY2(contextPositions.insert(command.ContextPosition).second, command.Name.data());
        // Every command must be reachable from a menu, a toolbar or the context menu, unless it is
        // hidden.
        QVERIFY2(command.Menu != TMenu::None || command.Toolbar != TToolbar::None || command.ContextPosition != 0 ||
                     command.Hidden,
                 command.Name.data());
    }
    // A submenu comes after the menu that holds it.
    std::set<TMenu> declared;
    // A submenu's parent must be declared earlier in MenuTable.
    for (const TMenuInfo& menu : MenuTable()) {
        QVERIFY(menu.Parent == TMenu::None || declared.contains(menu.Parent));
        declared.insert(menu.Menu);
    }
    // Adding or removing a toolbar means changing this count.
    QCOMPARE(ToolbarTable().size(), std::size_t(15));
}

void TCommandTableTest::StatusPanelWidthsFollowTheBarWidth()
{
    struct TCase {
        int BarWidth, Hints, Source;
    };
    // 40 % of (width - 200), halves to even, capped at 160 and never negative.
    for (const TCase& sample : {TCase{1000, 640, 160}, TCase{500, 180, 120}, TCase{205, 3, 2}, TCase{215, 9, 6},
                                TCase{200, 0, 0}, TCase{150, -50, 0}}) {
        const TStatusPanelWidths widths = StatusPanelWidths(sample.BarWidth);
        QCOMPARE(widths.Hints, sample.Hints);
        QCOMPARE(widths.Source, sample.Source);
    }
    // A text wider than 160 pixels widens the cap, still within 40 %.
    QCOMPARE(StatusPanelWidths(1000, 230).Source, 230);
    QCOMPARE(StatusPanelWidths(500, 230).Source, 120);

    // The source panel shows its whole text when the bar has room for it.
    TMainStatusBar bar;
    // The bar is shown so that its layout gives the labels real widths.
    bar.resize(1200, 24);
    bar.show();
    const QString text = QStringLiteral("Source: [6000x4000]x24 Portable network graphic image");
    bar.ShowSource(text);
    const QLabel* source = nullptr;
    // The source panel is found as the label whose text is exactly the text that was shown.
    for (const QLabel* label : bar.findChildren<QLabel*>())
        if (label->text() == text)
            source = label;
    QVERIFY(source != nullptr);
    QVERIFY(source->width() >= source->fontMetrics().horizontalAdvance(text));
}

void TCommandTableTest::APassOfATargetSearchIsDrawnAboveAndBelowTheProgress()
{
    TMainStatusBar bar;
    bar.resize(800, 24);
    bar.show();
    QWidget* panel = bar.findChild<QWidget*>(QStringLiteral("ProgressPanel"));
    QVERIFY(panel != nullptr);
    // The colour expected along the panel's top and bottom edges where a pass is drawn.
    const QColor pass(0, 160, 255);
    // The top and bottom rows at the panel's first and last quarter.
    const auto rows = [panel] {
        const QImage image = panel->grab().toImage();
        // For example, a panel 200 pixels wide is sampled at x = 50 and x = 150.
        const int early = image.width() / 4, late = image.width() * 3 / 4;
        return std::array<QColor, 4>{image.pixelColor(early, 0), image.pixelColor(early, image.height() - 1),
                                     image.pixelColor(late, 0), image.pixelColor(late, image.height() - 1)};
    };
    // With a third argument of 50, the first quarter's edges are drawn in the pass colour and the
    // last quarter's are not.
    bar.ShowProgress(QStringLiteral("Compressing"), 10, 50);
    auto seen = rows();
    QCOMPARE(seen[0], pass);
    QCOMPARE(seen[1], pass);
    QVERIFY(seen[2] != pass && seen[3] != pass);
    // Without the third argument, no pass colour remains at the first quarter.
    bar.ShowProgress(QStringLiteral("Compressing"), 10);
    seen = rows();
    QVERIFY(seen[0] != pass && seen[1] != pass);
}

void TCommandTableTest::MenusToolbarsAndContextMenuComeFromTheTable()
{
    // A fresh store, so every toolbar and preference is at its default.
    testing::TEditorScratch scratch;
    TSettingsStore store(scratch.SettingsFile());
    THeadlessMessageBoxes boxes;
    TMainForm form(store, boxes, {"lumbrisk"});

    std::set<const QAction*> inMenus;
    // Each top-level entry of the menu bar is dereferenced as a menu, so every entry there must
    // have one.
    for (const QAction* entry : form.menuBar()->actions())
        CollectMenuActions(*entry->menu(), inMenus);
    for (const TCommandInfo& command : CommandTable()) {
        // Each action's object name, caption, shortcut, menu membership, visibility and toolbar
        // placement must match its table entry.
        const QAction* action = form.Action(command.Command);
        QCOMPARE(action->objectName().toStdString(), std::string(command.Name));
        QCOMPARE(action->text().toStdString(), std::string(command.Caption));
        // F12 and Enter move with the interface mode (checked below).
        const bool modeKey = command.Command == TCommand::ModeCompression ||
                             command.Command == TCommand::ModeCorrection || command.Command == TCommand::EditApply;
        // These three commands change shortcuts with the interface mode;
        // InterfaceModeMovesF12AndEnter checks them.
        if (!modeKey)
            QCOMPARE(action->shortcut(),
                     QKeySequence(QString::fromUtf8(command.Shortcut.data(), command.Shortcut.size())));
        // An action is in a menu exactly when its table entry gives it one.
        QCOMPARE(inMenus.contains(action), command.Menu != TMenu::None);
        QCOMPARE(action->isVisible(), !command.Hidden);
        if (command.Toolbar != TToolbar::None)
            QVERIFY2(form.Toolbar(command.Toolbar)->actions().contains(action), command.Name.data());
    }
    QStringList context;
    for (const QAction* action : form.ImageContextMenu()->actions())
        context << action->objectName();
    // The context menu's actions in order. A separator would add an empty name, so this list
    // allows none.
    QCOMPARE(context, (QStringList{"EditApplyAction", "EditCompressAction", "EditStopAction", "FileSaveAsAction",
                                   "FileCloseAction", "FileMailAction", "FileSysMenuAction", "EditCropAction",
                                   "EditResizeAction", "ModifyRedEyesAction", "ViewZoomFitAction", "ViewActSizeAction",
                                   "ViewInfoAction", "FileSizeUnitsMenu", "HelpContextAction"}));
    // A fresh store: the Options toolbar starts hidden, the Filters toolbar shown.
    QVERIFY(form.Toolbar(TToolbar::Options)->isHidden());
    QVERIFY(!form.Toolbar(TToolbar::Filters)->isHidden());
}

void TCommandTableTest::EnabledStatesFollowTheWindows()
{
    testing::TEditorScratch scratch;
    const std::string picture = scratch.Touch("p.jpg");
    TSettingsStore store(scratch.SettingsFile());
    THeadlessMessageBoxes boxes;
    TMainForm form(store, boxes, {"lumbrisk"});
    QVERIFY(form.Action(TCommand::FileOpen)->isEnabled());
    QVERIFY(!form.Action(TCommand::FileClose)->isEnabled());
    QVERIFY(!form.Action(TCommand::WindowCascade)->isEnabled());

    form.OpenDocumentList(std::vector<std::string>{picture});
    // Opening completes through the event loop, so the check polls until it holds or times out.
    QTRY_VERIFY(form.Action(TCommand::FileClose)->isEnabled());
    QVERIFY(form.Action(TCommand::WindowCascade)->isEnabled());
    // Commands the program cannot carry out yet stay disabled whatever their rule says.
    for (const TCommandInfo& command : CommandTable()) {
        const QAction* action = form.Action(command.Command);
        // An action is enabled only when both the form can carry it out and the table's rule
        // allows it.
        QCOMPARE(action->isEnabled(),
                 form.CanCarryOut(command.Command) && IsCommandEnabled(command, form.CommandState()));
    }
    QVERIFY(!form.CanCarryOut(TCommand::FileMail));
    QVERIFY(!form.Action(TCommand::FileMail)->isEnabled());

    // Closing the only window turns close off again.
    form.Action(TCommand::FileClose)->trigger();
    QTRY_VERIFY(!form.Action(TCommand::FileClose)->isEnabled());
    QVERIFY(form.OpenedFileNames().empty());
}

// F12 belongs to whichever mode is not current, and Enter applies only in correction mode.
void TCommandTableTest::InterfaceModeMovesF12AndEnter()
{
    testing::TEditorScratch scratch;
    const std::string picture = scratch.Touch("p.jpg");
    TSettingsStore store(scratch.SettingsFile());
    THeadlessMessageBoxes boxes;
    // The picture is passed as an argument so the form opens it at start.
    TMainForm form(store, boxes, {"lumbrisk", picture});
    QTRY_VERIFY(form.Action(TCommand::ModeCorrection)->isEnabled());
    QCOMPARE(form.Action(TCommand::ModeCorrection)->shortcut(), QKeySequence(Qt::Key_F12));
    QCOMPARE(form.Action(TCommand::ModeCompression)->shortcut(), QKeySequence());

    form.Action(TCommand::ModeCorrection)->trigger();
    QCOMPARE(form.CommandState().InterfaceMode, TInterfaceMode::Correction);
    QVERIFY(form.Action(TCommand::ModeCorrection)->isChecked());
    QCOMPARE(form.Action(TCommand::ModeCompression)->shortcut(), QKeySequence(Qt::Key_F12));
    QCOMPARE(form.Action(TCommand::ModeCorrection)->shortcut(), QKeySequence());
    QCOMPARE(form.Action(TCommand::EditApply)->shortcut(), QKeySequence(Qt::Key_Return));

    form.Action(TCommand::ModeCompression)->trigger();
    QCOMPARE(form.CommandState().InterfaceMode, TInterfaceMode::Compression);
    QCOMPARE(form.Action(TCommand::EditApply)->shortcut(), QKeySequence());
}

void TCommandTableTest::WindowMenuListsTheOpenWindows()
{
    testing::TEditorScratch scratch;
    const std::string first = scratch.Touch("first.jpg");
    const std::string second = scratch.Touch("second.png");
    TSettingsStore store(scratch.SettingsFile());
    THeadlessMessageBoxes boxes;
    TMainForm form(store, boxes, {"lumbrisk", first, second});
    QTRY_COMPARE(form.OpenedFileNames().size(), std::size_t(2));
    // The Window menu is found by its caption, mnemonic included.
    QMenu* windowMenu = nullptr;
    for (QAction* entry : form.menuBar()->actions())
        if (entry->text() == "&Window")
            windowMenu = entry->menu();
    QVERIFY(windowMenu != nullptr);
    auto entries = [windowMenu] {
        // The list is filled when the menu is about to show, so the signal is emitted by hand.
        // Only actions marked "windowEntry" that are not separators count.
        emit windowMenu->aboutToShow();
        QStringList texts;
        for (const QAction* action : windowMenu->actions())
            if (action->property("windowEntry").toBool() && !action->isSeparator())
                texts << action->text();
        return texts;
    };
    // Each entry is the window's caption: its file and zoom.
    QCOMPARE(entries(), (QStringList{QString::fromStdString("&1 " + ImageCaption(first, 100)),
                                     QString::fromStdString("&2 " + ImageCaption(second, 100))}));
    // Shown again after a window closed: the list is rebuilt, not added to.
    form.Action(TCommand::FileClose)->trigger();
    QTRY_COMPARE(form.OpenedFileNames().size(), std::size_t(1));
    // One entry after the close shows that the list is rebuilt, not appended to.
    QCOMPARE(entries().size(), 1);
}

void TCommandTableTest::ToolbarLayoutComesBackNextRun()
{
    testing::TEditorScratch scratch;
    THeadlessMessageBoxes boxes;
    {
        TSettingsStore store(scratch.SettingsFile());
        TMainForm form(store, boxes, {"lumbrisk"});
        form.Toolbar(TToolbar::Edit)->hide();
        form.addToolBar(Qt::BottomToolBarArea, form.Toolbar(TToolbar::View));
    }
    TSettingsStore store(scratch.SettingsFile());
    TMainForm again(store, boxes, {"lumbrisk"});
    QVERIFY(again.Toolbar(TToolbar::Edit)->isHidden());
    // The View toolbar's move to the bottom area must come back too.
    QCOMPARE(again.toolBarArea(again.Toolbar(TToolbar::View)), Qt::BottomToolBarArea);
    // What the first run chose is kept: Options stays hidden, Filters shown.
    QVERIFY(again.Toolbar(TToolbar::Options)->isHidden());
    QVERIFY(!again.Toolbar(TToolbar::Filters)->isHidden());
    QVERIFY(!again.Toolbar(TToolbar::File)->isHidden());
}

void TCommandTableTest::ButtonOptionsComeBackNextRun()
{
    testing::TEditorScratch scratch;
    THeadlessMessageBoxes boxes;
    auto openButton = [](TMainForm& form) {
        return qobject_cast<QToolButton*>(
            form.Toolbar(TToolbar::File)->widgetForAction(form.Action(TCommand::FileOpen)));
    };
    // 1 when the button's tool tip comes up, 0 when it does not, -1 when an earlier tip would
    // not go away.
    auto askForTip = [](QToolButton& button) {
        // Hides any tip left from before and waits for it to go; if it stays, the result is -1.
        QToolTip::hideText();
        if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
            return -1;
        // A tool-tip help event at (2, 2) inside the button, like the one Qt sends when the
        // pointer rests there.
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button.mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(&button, &help);
        return QToolTip::isVisible() ? 1 : 0;
    };
    {
        TSettingsStore store(scratch.SettingsFile());
        TMainForm form(store, boxes, {"lumbrisk"});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Stored defaults: borders drawn (the "Flat Buttons" mark clear) and tips shown.
        QVERIFY(!form.Action(TCommand::ViewFlatBtns)->isChecked());
        // autoRaise off means the button draws its border.
        QVERIFY(!openButton(form)->autoRaise());
        QCOMPARE(askForTip(*openButton(form)), 1);
        // Both choices are turned the other way before the window closes.
        form.Action(TCommand::ViewFlatBtns)->trigger();
        form.Action(TCommand::ViewShowTips)->trigger();
        QVERIFY(openButton(form)->autoRaise());
        QCOMPARE(askForTip(*openButton(form)), 0);
        form.close();
    }
    // The second window must read back the choices the first run made.
    TSettingsStore store(scratch.SettingsFile());
    TMainForm again(store, boxes, {"lumbrisk"});
    QVERIFY(!again.Preferences().FlatButtons);
    QVERIFY(!again.Preferences().ShowTips);
    QVERIFY(again.Action(TCommand::ViewFlatBtns)->isChecked());
    QVERIFY(!again.Action(TCommand::ViewShowTips)->isChecked());
    QVERIFY(openButton(again)->autoRaise());
}

}  // namespace lumbrisk

// The class declares Q_OBJECT inside this .cpp, so the moc output included below is needed to
// build it.
LUMBRISK_QT_TEST(lumbrisk::TCommandTableTest)
#include "command_table_test.moc"
