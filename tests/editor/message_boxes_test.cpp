// The core's message boxes as Qt dialogs, answered the way a user would: by clicking.
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "common/info_cbox.h"
#include "editor/help_topic.h"
#include "editor/qt_message_boxes.h"
#include "tests/editor/editor_test_support.h"
#include "tests/editor/qt_test_registry.h"

namespace lumbrisk {

namespace {

// What the user does with the next modal dialog once it is up, while this object lives.
class TModalAnswer {
public:
    // The timer keeps firing while the code under test blocks in a modal call, because the dialog
    // runs its own event loop; so the answer is given from inside that loop, which is how a test
    // can click a dialog that its own call opened.
    explicit TModalAnswer(std::function<void(QWidget&)> answer)
    {
        // Poll_ is the connection's context object, so the connection ends when the timer is
        // destroyed with this object. The lambda holds this, so the object has to stay where it
        // was built while it lives.
        QObject::connect(&Poll_, &QTimer::timeout, &Poll_, [this, answer = std::move(answer)] {
            // Only a visible modal widget is answered; one not yet shown is left for a later tick.
            if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal->isVisible()) {
                // Stopping first means the answer runs once and polling never restarts, so a
                // second dialog needs a new TModalAnswer, as the tests below build.
                Poll_.stop();
                answer(*modal);
            }
        });
        Poll_.start(10);
    }

private:
    QTimer Poll_;
};

// Matches the whole caption, mnemonic ampersand included, so callers pass "&Yes" rather than
// "Yes". Returns nullptr when no button matches, and callers dereference the result directly.
QPushButton* ButtonCaptioned(QWidget& dialog, const QString& caption)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == caption)
            return button;
    return nullptr;
}

}  // namespace

class TMessageBoxesTest : public QObject {
    Q_OBJECT

private slots:
    void DontShowAgainIsRememberedInTheStore();
    void ClosingTheBoxAnswersCancelAndRemembersNothing();
    void ButtonsAndTextFollowTheRequest();
    void QuestionsAnswerWithTheButtonClicked();
    void EnterAnswersAWarningQuestionNo();
    void AMissingHelpPageIsAWarningNamingIt();
};

// Ticking the check box and clicking Yes returns Yes and stores true under the key; the same call
// afterwards returns None without a dialog.
void TMessageBoxesTest::DontShowAgainIsRememberedInTheStore()
{
    testing::TEditorScratch scratch;
    TSettingsStore store(scratch.SettingsFile());
    TQtMessageBoxes boxes;
    QString caption;
    TModalAnswer answer1([&caption](QWidget& dialog) {
        caption = dialog.windowTitle();
        // findChild returns the first check box found, which assumes the box has only one.
        dialog.findChild<QCheckBox*>()->setChecked(true);
        ButtonCaptioned(dialog, "&Yes")->click();
    });
    QCOMPARE(ShowInfoCBox(boxes, store, "Would you like to see it?", kLumbriskKeyPath, "ShowGetStarted", 2, 4, 0, 0),
             TModalResult::Yes);
    QCOMPARE(caption, QString("Quorvane Lumbrisk"));

    // A second store on the same file shows the value reached the file, not only the first store's
    // memory.
    TSettingsStore reread(scratch.SettingsFile());
    reread.Open(kLumbriskKeyPath);
    QVERIFY(reread.ReadBool("ShowGetStarted", false));
    // Suppressed now: no dialog comes up (one would be closed, answering Cancel).
    TModalAnswer answer2([](QWidget& dialog) { dialog.close(); });
    QCOMPARE(ShowInfoCBox(boxes, store, "Would you like to see it?", kLumbriskKeyPath, "ShowGetStarted", 2, 4, 0, 0),
             TModalResult::None);
}

// Closing the box without a button gives Cancel, and the key is then present but false.
void TMessageBoxesTest::ClosingTheBoxAnswersCancelAndRemembersNothing()
{
    testing::TEditorScratch scratch;
    TSettingsStore store(scratch.SettingsFile());
    TQtMessageBoxes boxes;
    TModalAnswer answer3([](QWidget& dialog) { dialog.close(); });
    QCOMPARE(ShowInfoCBox(boxes, store, "Entered Target value is low.", kLumbriskKeyPath, "Quality1", 1, 0, 0, 0),
             TModalResult::Cancel);
    TSettingsStore reread(scratch.SettingsFile());
    reread.Open(kLumbriskKeyPath);
    QVERIFY(reread.ValueExists("Quality1"));
    // The default true means a false result can only come from a stored false.
    QVERIFY(!reread.ReadBool("Quality1", true));
}

void TMessageBoxesTest::ButtonsAndTextFollowTheRequest()
{
    TQtMessageBoxes boxes;
    QStringList captions;
    QList<int> lefts;
    int textWidth = 0;
    int dialogWidth = 0;
    int lowestTextPixel = 0;
    int buttonTop = 0;
    const std::string longText(600, 'w');
    TModalAnswer answer4([&](QWidget& dialog) {
        dialogWidth = dialog.width();
        const QLabel* text = dialog.findChild<QLabel*>("InfoText");
        textWidth = text->width();
        lowestTextPixel = text->geometry().bottom();
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            captions << button->text();
            lefts << button->x();
            // Each pass overwrites this, so only the last button's top is compared with the text's
            // bottom.
            buttonTop = button->y();
        }
        ButtonCaptioned(dialog, "&No")->click();
    });
    const TInfoCBoxAnswer answer = boxes.ShowInfoCBoxDialog({longText, 2, 3, 500, 0});
    QCOMPARE(answer.Result, TModalResult::No);
    QVERIFY(!answer.DontShowAgain);
    QCOMPARE(dialogWidth, 500);
    QCOMPARE(textWidth, 500 - kInfoCBoxTextMargin);
    QCOMPARE(captions, (QStringList{"&Yes", "&No", "&Cancel"}));
    // The expected positions come from the same layout function for three buttons in 500 pixels,
    // not from fixed pixel values.
    const std::vector<int> expected = InfoCBoxButtonLefts(3, 500);
    QCOMPARE(lefts, (QList<int>{expected[0], expected[1], expected[2]}));
    QVERIFY(buttonTop > lowestTextPixel);
}

void TMessageBoxesTest::QuestionsAnswerWithTheButtonClicked()
{
    TQtMessageBoxes boxes;
    QString title;
    TModalAnswer answer5([&title](QWidget& dialog) {
        // The cast takes for granted that the modal widget is a QMessageBox; nothing checks it.
        auto& box = static_cast<QMessageBox&>(dialog);
        title = box.windowTitle();
        box.button(QMessageBox::Yes)->click();
    });
    QVERIFY(boxes.AskYesNo("Replace?"));
    QCOMPARE(title, QString("Quorvane Lumbrisk"));
    TModalAnswer answer6([](QWidget& dialog) { static_cast<QMessageBox&>(dialog).button(QMessageBox::No)->click(); });
    QVERIFY(!boxes.AskYesNoWarning("Replace?"));
}

void TMessageBoxesTest::EnterAnswersAWarningQuestionNo()
{
    // A question whose Yes destroys something (replacing a file) is not answered Yes by a
    // stray Enter.
    TQtMessageBoxes boxes;
    bool defaultIsNo = false;
    TModalAnswer answer([&defaultIsNo](QWidget& dialog) {
        auto& box = static_cast<QMessageBox&>(dialog);
        // Compared by pointer: true only when the default button is the No button itself.
        defaultIsNo = box.defaultButton() == box.button(QMessageBox::No);
        // Return presses the default button, so the No answer below also shows that Enter went to
        // No.
        QTest::keyClick(&box, Qt::Key_Return);
    });
    QVERIFY(!boxes.AskYesNoWarning("Replace?"));
    QVERIFY(defaultIsNo);
}

// Opening a topic that has no page shows a warning naming the page it looked for.
void TMessageBoxesTest::AMissingHelpPageIsAWarningNamingIt()
{
    QString text;
    TModalAnswer answer([&text](QWidget& dialog) {
        // All label texts are joined, so the check holds however the message is split among
        // labels.
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            text += label->text();
        dialog.close();
    });
    // The check that follows expects this call to return only after the warning has been closed.
    OpenHelpTopic(987654);
    QVERIFY2(text.contains("not installed") && text.contains("help/topic-987654.html"), qPrintable(text));
}

}  // namespace lumbrisk

LUMBRISK_QT_TEST(lumbrisk::TMessageBoxesTest)
#include "message_boxes_test.moc"
