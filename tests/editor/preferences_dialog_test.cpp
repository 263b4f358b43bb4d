// The Preferences dialog: every record value through the dialog and the store, every control
// reaching its field, Cancel, the default-profile choice, the interface tree, the up-down
// ranges and the service ID box; then the main window's command around it.
#include <QButtonGroup>
#include <QCheckBox>
#include <QImage>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include "batch/preferences.h"
#include "common/headless_message_boxes.h"
#include "common/settings_store.h"
#include "editor/image_form.h"
#include "editor/main_window.h"
#include "editor/preferences_dialog.h"
#include "tests/editor/editor_test_support.h"
#include "tests/editor/qt_test_registry.h"

namespace lumbrisk {

namespace {

const std::vector<std::string> kProfiles = {"archive", "web"};

// Every field away from its default, inside the ranges the controls hold.
TPrefsRecord UnusualRecord()
{
    TPrefsRecord record;
    record.FirstRun = false;
    record.SaveWindowSize = false;
    record.SaveWindowPos = false;
    record.SaveToolbarsPos = false;
    record.ShowTips = false;
    record.FlatButtons = false;
    record.HiliteButtons = false;
    record.EmailMethod = 3;
    record.InitComprParams = 2;
    record.NameDefProfile = "web";
    record.ComprPriority = 4;
    record.ComprDelay = 2300;
    record.ComprRatioMaxNumAppr = 42;
    record.ComprRatioMaxDiff = 17;
    record.ExtraOptimization = false;
    record.KeepOrigDatetime = false;
    record.ImageInfoOptions = 0x28;
    record.WarnToSave = false;
    record.InitWindowSize = 0;
    record.InitImagesArrangement = 1;
    record.InitImageScale = 2;
    record.AutoComprOnAccept = true;
    record.ConnectedLevels = true;
    record.KeepMetadataOptions = 0x1FFFF;
    record.CropAspect = 1;
    record.CropWidth = 640;
    record.CropHeight = 480;
    record.RedEyeRadius = 9;
    record.LargeButtons = false;
    record.CloseAfterSaving = true;
    record.ImageBrowseDirection = -1;
    record.AutoRotate = false;
    record.SharingUserID = "abcd1234";
    record.QResizeIndex = 103;
    record.QResizeSize = 800;
    record.WorkingMemoryLimit = 123456789;
    record.BatchWorkers = 3;
    return record;
}

// Looks a child up by object name anywhere beneath the dialog; qFatal ends the whole test run
// rather than only the current test, so a renamed or missing control stops everything at once
// instead of causing a null dereference later.
template <typename TWidget>
TWidget* Find(const QWidget& dialog, const char* name)
{
    auto* widget = dialog.findChild<TWidget*>(QString::fromLatin1(name));
    if (widget == nullptr)
        qFatal("no control %s", name);
    return widget;
}

// Searches every level of the tree for an exact caption and insists on exactly one match, so a
// caption that appears twice aborts rather than silently acting on the wrong node.
QTreeWidgetItem* TreeNode(QTreeWidget& tree, const char* caption)
{
    const QList<QTreeWidgetItem*> found =
        tree.findItems(QString::fromLatin1(caption), Qt::MatchExactly | Qt::MatchRecursive);
    if (found.size() != 1)
        qFatal("no single tree node %s", caption);
    return found.front();
}

// Shows the "Interface" page and presses the mouse on the node, as a user does.
void PressNode(TPreferencesDialog& dialog, const char* caption)
{
    // Page index 2 holds the interface tree; the tree must be on the visible page for
    // visualItemRect to return a usable rectangle and for the mouse events to land on the node.
    Find<QTabWidget>(dialog, "PageControl")->setCurrentIndex(2);
    auto* tree = Find<QTreeWidget>(dialog, "InterfaceTree");
    QTreeWidgetItem* item = TreeNode(*tree, caption);
    // Scrolling first keeps a node below the visible part of the tree inside the viewport, so the
    // centre point taken next is on screen.
    tree->scrollToItem(item);
    // The press and release go to the viewport, which is the widget that receives the tree's mouse
    // input, at the centre of the node's row.
    QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

// Reads the picture number the dialog keeps in the node's data under its own role; a node without
// that data reads as 0 because toInt of an invalid QVariant gives 0.
int StatePicture(TPreferencesDialog& dialog, const char* caption)
{
    return TreeNode(*Find<QTreeWidget>(dialog, "InterfaceTree"), caption)
        ->data(0, TPreferencesDialog::kStatePictureRole)
        .toInt();
}

void PressOK(TPreferencesDialog& dialog)
{
    // A real mouse click, so OK goes through the same signal path a user's click takes.
    QTest::mouseClick(Find<QPushButton>(dialog, "OKButton"), Qt::LeftButton);
}

// Answers the next modal dialog with `answer` once it shows.
void AnswerPreferences(std::function<void(TPreferencesDialog&)> answer)
{
    // The answer has to be queued before the command is triggered, because the trigger opens the
    // modal dialog and blocks until it closes; the zero-delay timer runs inside that modal loop,
    // polls for up to 60 seconds until the dialog is the active modal widget, and then hands it to
    // `answer`.
    QTimer::singleShot(0, [answer] {
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<TPreferencesDialog*>(QApplication::activeModalWidget()) != nullptr,
                                 60000);
        answer(*qobject_cast<TPreferencesDialog*>(QApplication::activeModalWidget()));
    });
}

}  // namespace

// QtTest runs each private slot as one test function, in declaration order.
class TPreferencesDialogTest : public QObject {
    Q_OBJECT

private slots:
    void EveryValueSurvivesTheDialogAndTheStore();
    void EveryControlReachesItsField();
    void CancelAndEscLeaveTheRecord();
    void ThePromptItemMeansProgramDefaults();
    void TreeNodesActOnTheRecord();
    void UpDownRanges();
    void TheIDBoxKeepsOnlyAnIdentifier();
    void OKReplacesTheWindowsRecordAndStoresIt();
};

void TPreferencesDialogTest::EveryValueSurvivesTheDialogAndTheStore()
{
    // The scratch object supplies the settings file that the store writes and then reads back.
    testing::TEditorScratch scratch;
    const TPrefsRecord record = UnusualRecord();
    TPreferencesDialog dialog(record, kProfiles, {});
    dialog.show();
    // OK is pressed with nothing touched, so every value that UnusualRecord sets must pass through
    // the controls unchanged.
    PressOK(dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(dialog.Preferences() == record);

    // SavePreferences and LoadPreferences carry batch options alongside the record; the stored
    // defaults are used here because only the record is compared.
    TBatchProcOptions batch = DefaultStoredBatchOptions();
    {
        // The inner scope destroys the writing store before a second store opens the same file, so
        // the load goes through a fresh store rather than the writer's object.
        TSettingsStore store(scratch.SettingsFile());
        SavePreferences(store, dialog.Preferences(), batch);
    }
    TSettingsStore store(scratch.SettingsFile());
    TPrefsRecord loaded;
    LoadPreferences(store, loaded, batch);
    QVERIFY(loaded == record);
}

void TPreferencesDialogTest::EveryControlReachesItsField()
{
    const TPrefsRecord record = UnusualRecord();
    TPreferencesDialog dialog(record, kProfiles, {});
    dialog.show();
    // These three are false in UnusualRecord, so each click makes it true, as the expected record
    // below states.
    Find<QCheckBox>(dialog, "SaveWindowSizeCheck")->click();
    Find<QCheckBox>(dialog, "SaveWindowPosCheck")->click();
    Find<QCheckBox>(dialog, "SaveToolbarsPosCheck")->click();
    Find<QComboBox>(dialog, "EmailMethodList")->setCurrentIndex(1);
    Find<QComboBox>(dialog, "DefaultProfileList")->setCurrentIndex(1);
    Find<QComboBox>(dialog, "PriorityList")->setCurrentIndex(0);
    // The delay moves in steps of 100, so three steps down from 2300 gives 2000; MaxDiff goes from
    // 17 to 19 and MaxAttempts (ComprRatioMaxNumAppr) from 42 to 40.
    Find<QSpinBox>(dialog, "DelayUpDown")->stepBy(-3);
    Find<QSpinBox>(dialog, "MaxDiffUpDown")->stepBy(2);
    Find<QSpinBox>(dialog, "MaxAttemptsUpDown")->stepBy(-2);
    // Typed in capitals but expected back in lower case as "zyxw9876".
    Find<QLineEdit>(dialog, "SharingIDEdit")->setText("ZYXW9876");
    // Radio nodes set their group's value (Maximized gives InitWindowSize 2, Result only gives
    // arrangement 2, Auto gives scale 0); the check nodes flip their fields against UnusualRecord.
    for (const char* node : {"Maximized", "Result only", "Auto", "Show the close confirmation dialog",
                             "Close the image window after saving",
                             "Automatic switching to the Compression mode on pressing the Accept button",
                             "Connected Luma and Chroma compression levels", "Invert image dragging direction"})
        PressNode(dialog, node);
    PressOK(dialog);

    TPrefsRecord expected = record;
    expected.SaveWindowSize = expected.SaveWindowPos = expected.SaveToolbarsPos = true;
    expected.EmailMethod = 1;
    // Index 1 of the profile list is "archive", which places a prompt item at index 0, ahead of
    // kProfiles.
    expected.NameDefProfile = "archive";
    expected.ComprPriority = 0;
    expected.ComprDelay = 2000;
    expected.ComprRatioMaxDiff = 19;
    expected.ComprRatioMaxNumAppr = 40;
    expected.SharingUserID = "zyxw9876";
    expected.InitWindowSize = 2;
    expected.InitImagesArrangement = 2;
    expected.InitImageScale = 0;
    expected.WarnToSave = true;
    expected.CloseAfterSaving = false;
    expected.AutoComprOnAccept = false;
    expected.ConnectedLevels = false;
    expected.ImageBrowseDirection = 1;
    QVERIFY(dialog.Preferences() == expected);

    // The other two buttons.
    for (const auto& [button, stored] : {std::pair{0, 0}, std::pair{1, 1}}) {
        TPreferencesDialog again(record, kProfiles, {});
        again.show();
        Find<QRadioButton>(again, button == 0 ? "DefaultParamsButton0" : "DefaultParamsButton1")->click();
        QVERIFY(!Find<QComboBox>(again, "DefaultProfileList")->isEnabled());
        PressOK(again);
        QCOMPARE(int(again.Preferences().InitComprParams), stored);
        QCOMPARE(again.Preferences().NameDefProfile, record.NameDefProfile);
    }
}

void TPreferencesDialogTest::CancelAndEscLeaveTheRecord()
{
    const TPrefsRecord record = UnusualRecord();
    // The same edits are made twice, closed once with the Cancel button and once with Escape.
    for (const bool escape : {false, true}) {
        TPreferencesDialog dialog(record, kProfiles, {});
        dialog.show();
        // The window must be exposed before key and mouse events reach it.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        Find<QCheckBox>(dialog, "SaveWindowSizeCheck")->click();
        PressNode(dialog, "Result only");
        if (escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(Find<QPushButton>(dialog, "CancelButton"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
    }
}

void TPreferencesDialogTest::ThePromptItemMeansProgramDefaults()
{
    TPrefsRecord record = UnusualRecord();
    TPreferencesDialog dialog(record, kProfiles, {});
    dialog.show();
    auto* list = Find<QComboBox>(dialog, "DefaultProfileList");
    // UnusualRecord has InitComprParams 2, so the third button starts checked, the list is enabled
    // and it shows the stored name "web".
    QVERIFY(Find<QRadioButton>(dialog, "DefaultParamsButton2")->isChecked());
    QVERIFY(list->isEnabled());
    QCOMPARE(list->currentText(), QStringLiteral("web"));
    // Index 0 is the prompt item; choosing it stores program defaults as InitComprParams 0.
    list->setCurrentIndex(0);
    PressOK(dialog);
    QCOMPARE(int(dialog.Preferences().InitComprParams), 0);

    // A stored name that is no longer listed selects nothing, which also gives program defaults.
    record.NameDefProfile = "gone";
    TPreferencesDialog absent(record, kProfiles, {});
    absent.show();
    // A current index of -1 means that no list item is selected.
    QCOMPARE(Find<QComboBox>(absent, "DefaultProfileList")->currentIndex(), -1);
    PressOK(absent);
    QCOMPARE(int(absent.Preferences().InitComprParams), 0);
}

void TPreferencesDialogTest::TreeNodesActOnTheRecord()
{
    TPrefsRecord record;  // horizontal arrangement, dragging direction +1
    TPreferencesDialog dialog(record, kProfiles, {});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* tree = Find<QTreeWidget>(dialog, "InterfaceTree");
    // Every node that has children must start expanded, so all nodes can be reached without
    // unfolding.
    QCOMPARE(tree->topLevelItemCount(), 8);  // three groups and five check nodes
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it)
        QVERIFY((*it)->childCount() == 0 || (*it)->isExpanded());

    // A radio node shows picture 4 when on and 3 when off; the check nodes use pictures 1 and 2.
    QCOMPARE(StatePicture(dialog, "Arrange horizontally"), 4);
    QCOMPARE(StatePicture(dialog, "Result only"), 3);
    QCOMPARE(StatePicture(dialog, "Invert image dragging direction"), 2);
    QCOMPARE(StatePicture(dialog, "Close the image window after saving"), 1);

    PressNode(dialog, "Result only");
    QCOMPARE(int(dialog.Preferences().InitImagesArrangement), 2);
    QCOMPARE(StatePicture(dialog, "Arrange horizontally"), 3);
    QCOMPARE(StatePicture(dialog, "Result only"), 4);
    // Unlike a check node, a radio node never turns itself off when it is pressed again.
    PressNode(dialog, "Result only");  // a radio node pressed again stays on
    QCOMPARE(int(dialog.Preferences().InitImagesArrangement), 2);

    PressNode(dialog, "Invert image dragging direction");
    QCOMPARE(dialog.Preferences().ImageBrowseDirection, -1);
    QCOMPARE(StatePicture(dialog, "Invert image dragging direction"), 1);

    // A typed key acts on the selected node; a group header does nothing.
    tree->setFocus();
    tree->setCurrentItem(TreeNode(*tree, "Invert image dragging direction"));
    QTest::keyClick(tree, Qt::Key_Space);
    QCOMPARE(dialog.Preferences().ImageBrowseDirection, 1);
    PressNode(dialog, "Default image scale");
    TPrefsRecord expected;
    expected.InitImagesArrangement = 2;
    QVERIFY(dialog.Preferences() == expected);
}

void TPreferencesDialogTest::UpDownRanges()
{
    TPrefsRecord record;
    TPreferencesDialog dialog(record, kProfiles, {});
    // Each up-down's minimum, maximum, single step and value as the dialog sets them from a
    // default record.
    const struct {
        const char* Name;
        int Minimum, Maximum, Step, Value;
    } cases[] = {
        {"DelayUpDown", 100, 5000, 100, 1500},
        {"MaxDiffUpDown", 1, 50, 1, 5},
        {"MaxAttemptsUpDown", 3, 100, 1, 10},
    };
    for (const auto& c : cases) {
        auto* upDown = Find<QSpinBox>(dialog, c.Name);
        QCOMPARE(upDown->minimum(), c.Minimum);
        QCOMPARE(upDown->maximum(), c.Maximum);
        QCOMPARE(upDown->singleStep(), c.Step);
        QCOMPARE(upDown->value(), c.Value);
    }
    // The delay's number box takes no typing, only the arrows.
    dialog.show();
    auto* delay = Find<QSpinBox>(dialog, "DelayUpDown");
    delay->setFocus();
    QTest::keyClicks(delay, "9");
    QCOMPARE(delay->value(), 1500);
    QTest::keyClick(delay, Qt::Key_Up);
    QCOMPARE(delay->value(), 1600);
}

void TPreferencesDialogTest::TheIDBoxKeepsOnlyAnIdentifier()
{
    TPrefsRecord record;
    TPreferencesDialog dialog(record, kProfiles, {});
    dialog.show();
    // ControlPageButton is enabled only while the box holds a complete eight-character identifier.
    auto* edit = Find<QLineEdit>(dialog, "SharingIDEdit");
    auto* button = Find<QPushButton>(dialog, "ControlPageButton");
    QVERIFY(!button->isEnabled());
    // Seven characters are one short of an identifier, so the button stays disabled.
    QTest::keyClicks(edit, "abcd123");
    QVERIFY(!button->isEnabled());
    QTest::keyClicks(edit, "4");
    QVERIFY(button->isEnabled());
    QTest::keyClicks(edit, "5");  // a ninth character: not an address, so cleared
    QCOMPARE(edit->text(), QString());
    QVERIFY(!button->isEnabled());

    edit->clear();
    // insert stands for a paste: the box keeps only the eight-character identifier taken from the
    // address, in lower case, which enables the button.
    edit->insert("https://snapcellar.quorvane.com/1/ABCDEFGH_ctr.htm");  // pasted
    QCOMPARE(edit->text(), QStringLiteral("abcdefgh"));
    QVERIFY(button->isEnabled());
    edit->clear();
    // An address without an identifier part leaves the box empty.
    edit->insert("https://snapcellar.quorvane.com/gallery/1234");
    QCOMPARE(edit->text(), QString());
    QVERIFY(!button->isEnabled());

    // The box keeps the four typed characters, but OK stores an empty ID because they do not form
    // a whole identifier.
    QTest::keyClicks(edit, "ABCD");
    PressOK(dialog);
    QCOMPARE(dialog.Preferences().SharingUserID, std::string());  // shorter than an identifier
}

void TPreferencesDialogTest::OKReplacesTheWindowsRecordAndStoresIt()
{
    testing::TEditorScratch scratch;
    THeadlessMessageBoxes boxes;
    TSettingsStore store(scratch.SettingsFile());
    // A full main window on the scratch store, with message boxes that never block.
    TMainForm form(store, boxes, {"lumbrisk"});
    const TPrefsRecord before = form.Preferences();
    // A small picture is written and opened so that an image window exists, which shows whether
    // open documents pick up the new settings.
    const std::string picture = scratch.Path() + "/picture.png";
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    QVERIFY(image.save(QString::fromStdString(picture)));
    form.OpenDocumentList(std::vector<std::string>{picture});
    QTRY_VERIFY_WITH_TIMEOUT(form.ActiveImageForm() != nullptr, 60000);

    // Escape discards the click, so the window's record must equal the one read before.
    AnswerPreferences([](TPreferencesDialog& dialog) {
        Find<QCheckBox>(dialog, "SaveWindowSizeCheck")->click();
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    // The trigger opens the dialog modally; the queued answer above acts inside it.
    form.Action(TCommand::OptPrefs)->trigger();
    QVERIFY(form.Preferences() == before);

    AnswerPreferences([](TPreferencesDialog& dialog) {
        Find<QCheckBox>(dialog, "SaveWindowSizeCheck")->click();
        // 33 lies inside the 3 to 100 range of this box.
        Find<QSpinBox>(dialog, "MaxAttemptsUpDown")->setValue(33);
        PressOK(dialog);
    });
    form.Action(TCommand::OptPrefs)->trigger();
    QCOMPARE(form.Preferences().SaveWindowSize, !before.SaveWindowSize);
    QCOMPARE(form.Preferences().ComprRatioMaxNumAppr, 33);
    // MaxAttempts of the open document now equals the new ComprRatioMaxNumAppr.
    QCOMPARE(form.ActiveImageForm()->Document().Settings().MaxAttempts(), 33);  // open documents follow

    // Written at once, not only when the window closes.
    TSettingsStore reader(scratch.SettingsFile());
    TPrefsRecord stored;
    TBatchProcOptions batch;
    LoadPreferences(reader, stored, batch);
    QCOMPARE(stored.ComprRatioMaxNumAppr, 33);
    QCOMPARE(stored.SaveWindowSize, !before.SaveWindowSize);
    // The stored record also has FirstRun cleared.
    QVERIFY(!stored.FirstRun);
    // Waits until the image window has finished its work, so the test ends with no processing
    // still running.
    form.ActiveImageForm()->WaitWhileBusy();
}

}  // namespace lumbrisk

// Registers the test class; the .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
LUMBRISK_QT_TEST(lumbrisk::TPreferencesDialogTest)
#include "preferences_dialog_test.moc"
