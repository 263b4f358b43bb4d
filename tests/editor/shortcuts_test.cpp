// Every key of the main window does one thing: with a picture open no two actions, and no
// action and menu-bar mnemonic, hold the same key (Qt drops a key held twice as ambiguous), and
// pressing each key reaches its command exactly once.
#include <map>

#include <QAction>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QtTest>

#include "common/headless_message_boxes.h"
#include "editor/image_form.h"
#include "editor/image_views.h"
#include "editor/main_window.h"
#include "tests/editor/image_test_support.h"
#include "tests/editor/qt_test_registry.h"

namespace lumbrisk {

class TShortcutsTest : public QObject {
    Q_OBJECT

private slots:
    void NoKeyIsHeldTwice();
    void EachKeyReachesItsCommandOnce();
};

namespace {

// Every key held in the main window, with what holds it: action shortcuts (enabled or not,
// those of the image windows' own menus included) and the menu bar's Alt mnemonics.
std::map<QString, QStringList> KeyHolders(const TMainForm& form)
{
    std::map<QString, QStringList> holders;
    for (const QAction* action : form.findChildren<QAction*>())
        for (const QKeySequence& key : action->shortcuts())
            holders[key.toString()] << action->objectName() + " " + action->text();
    for (const QAction* entry : form.menuBar()->actions()) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(entry->text());
        if (!mnemonic.isEmpty())
            holders[mnemonic.toString()] << "menu " + entry->text();
    }
    return holders;
}

}  // namespace

void TShortcutsTest::NoKeyIsHeldTwice()
{
    testing::TEditorScratch scratch;
    testing::WritePreferences(scratch);
    TSettingsStore store(scratch.SettingsFile());
    THeadlessMessageBoxes boxes;
    TMainForm form(store, boxes, {"lumbrisk"});
    form.show();
    for (const char* name : {"a.png", "b.png"})
        QVERIFY(testing::OpenAndProcess(form, scratch.Touch(name)) != nullptr);
    // Both interface modes move F12 and Enter between commands.
    for (TCommand mode : {TCommand::ModeCorrection, TCommand::ModeCompression}) {
        const std::map<QString, QStringList> holders = KeyHolders(form);
        QVERIFY(holders.contains("Alt+V") && holders.contains("Ctrl+W") && holders.contains("F2"));
        for (const auto& [key, holding] : holders)
            QVERIFY2(holding.size() == 1, qPrintable(key + ": " + holding.join(", ")));
        form.Action(mode)->trigger();
    }
}

void TShortcutsTest::EachKeyReachesItsCommandOnce()
{
    testing::TEditorScratch scratch;
    testing::WritePreferences(scratch);
    TSettingsStore store(scratch.SettingsFile());
    THeadlessMessageBoxes boxes;
    TMainForm form(store, boxes, {"lumbrisk"});
    form.show();
    QPointer<TImageForm> window = testing::OpenAndProcess(form, scratch.Touch("a.png"));
    QVERIFY(window != nullptr);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QVERIFY(window->isMaximized());
    auto press = [&form](QKeyCombination key) {
        QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &form, key.key(),
                        key.keyboardModifiers());
    };

    // The arrangements keep their Alt keys.
    press(Qt::ALT | Qt::Key_V);
    QCOMPARE(window->Views().Arrangement(), TArrangement::Vertical);
    press(Qt::ALT | Qt::Key_R);
    QCOMPARE(window->Views().Arrangement(), TArrangement::ResultOnly);
    press(Qt::ALT | Qt::Key_H);
    QCOMPARE(window->Views().Arrangement(), TArrangement::Horizontal);

    // F2 is "Save &As..." outside interactive batch.
    int dialogs = 0;
    form.ChooseSaveName_ = [&dialogs](QWidget*, const std::string&) {
        ++dialogs;
        return std::optional<std::string>();
    };
    press(Qt::Key_F2);
    QCOMPARE(dialogs, 1);

    // "&Fit to image" leaves the maximized state for the picture's size.
    press(Qt::SHIFT | Qt::CTRL | Qt::Key_F);
    QVERIFY(!window->isMaximized());

    // Ctrl+W closes the window, asking once about its unsaved result.
    boxes.QueueYesNoCancelAnswer(TModalResult::Cancel);
    press(Qt::CTRL | Qt::Key_W);
    QCOMPARE(boxes.Shown().size(), std::size_t(1));
    QCOMPARE(boxes.Shown().back().Kind, THeadlessMessageBoxes::TBoxKind::QuestionCancel);
    QVERIFY(!window.isNull());
    boxes.QueueYesNoCancelAnswer(TModalResult::No);
    press(Qt::CTRL | Qt::Key_W);
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), testing::kProcessWait);
    QCOMPARE(boxes.Shown().size(), std::size_t(2));
}

}  // namespace lumbrisk

LUMBRISK_QT_TEST(lumbrisk::TShortcutsTest)
#include "shortcuts_test.moc"
