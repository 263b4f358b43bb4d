// Saving from the image window loses nothing: a file that is not the window's own is asked
// about before it is replaced, a name chosen in the save dialog is the file written, a failed
// save keeps the window, Cancel at exit keeps every window, a damaged source is named and kept
// unless the user says otherwise, and a picture that cannot be opened is named with the reason.
#include <filesystem>
#include <fstream>

#include <QPointer>
#include <QtTest>

#include "common/headless_message_boxes.h"
#include "editor/image_form.h"
#include "editor/image_status_bar.h"
#include "editor/main_status_bar.h"
#include "editor/main_window.h"
#include "codec/jpeg_decoder.h"
#include "engine/profile.h"
#include "tests/editor/image_test_support.h"
#include "tests/editor/qt_test_registry.h"

// Tests that saving from the image window never writes over a file it should not, and that load
// failures and damaged sources are reported. Each test writes preferences into a scratch folder,
// builds a TMainForm over a settings store and a THeadlessMessageBoxes, and opens a picture with
// OpenAndProcess or OpenDocumentList. It then fires commands by key click or by
// Action(...)->trigger(). Answers are queued on the boxes before the command that asks; a question
// with nothing queued is taken as No. Results are judged from the boxes recorded in Shown() and
// from the bytes on disk. The metatype declaration lets TCommand be a column in the data-driven
// tests.
Q_DECLARE_METATYPE(lumbrisk::TCommand)

namespace lumbrisk {

namespace {

using testing::CopySample;
using testing::FileBytes;
using testing::kProcessWait;
using testing::OpenAndProcess;
using testing::WriteBusyJPEG;
using testing::WriteBytes;
using testing::WritePreferences;
using TBoxKind = THeadlessMessageBoxes::TBoxKind;

// Tests match only this opening sentence, with starts_with or find, so the rest of the question
// can change. The damaged-source question carries it after its own first sentence.
constexpr char kSourceQuestionStart[] = "The source image is about to be replaced by the processed image.";

// Content for files that the window must leave alone. If these bytes are still in a file after a
// save, that file was not written.
const std::vector<uint8_t> kUnrelatedBytes{'n', 'o', 't', ' ', 'm', 'i', 'n', 'e'};

// Turns off the source question as its "Don't show this message again" box would.
void SuppressSourceQuestion(const testing::TEditorScratch& scratch)
{
    // This runs before the form creates its own store on the same file, so the form reads the
    // value when it starts.
    TSettingsStore store(scratch.SettingsFile());
    store.Open(kLumbriskKeyPath);
    // Only the plain source question is silenced. The overwrite question for another file (first
    // test) and the damaged-source question (last test) still appear.
    store.WriteBool("ConfirmOverwrite", true);
    store.Close();
}

}  // namespace

class TImageSavingTest : public QObject {
    Q_OBJECT

private slots:
    void SavingOverAnUnrelatedFileAsksFirst();
    void APictureNamedAsItsResultIsAskedAboutAsTheSource();
    void ANameChosenInTheDialogIsWrittenAsChosen_data();
    void ANameChosenInTheDialogIsWrittenAsChosen();
    void CancelAtExitLeavesEveryWindowOpen();
    void GreyScaleAndBackRestoresThePrecision_data();
    void GreyScaleAndBackRestoresThePrecision();
    void ALoadFailureNamesTheReason_data();
    void ALoadFailureNamesTheReason();
    void ADamagedSourceIsNamedAndKeptUnlessConfirmed();
};

// A save that would land on a file this window did not write needs a Yes. Once the window has
// written the file, the file counts as its own.
void TImageSavingTest::SavingOverAnUnrelatedFileAsksFirst()
{
    // "&Save" of a PNG source writes a ".jpg" beside it, where a file of its own already stands.
    testing::TEditorScratch scratch;
    WritePreferences(scratch);
    SuppressSourceQuestion(scratch);  // which is for the source only
    const std::string file = scratch.Path() + "/clash.png";
    std::filesystem::copy_file(testing::kSamples / "meadow.png", file);
    const std::string unrelated = scratch.Path() + "/clash.jpg";
    // Puts foreign bytes at the very name that Save will choose for the PNG's result.
    WriteBytes(unrelated, kUnrelatedBytes);
    TSettingsStore store(scratch.SettingsFile());
    THeadlessMessageBoxes boxes;
    TMainForm form(store, boxes, {"lumbrisk"});
    form.show();
    TImageForm* window = OpenAndProcess(form, file);
    QVERIFY(window != nullptr);
    // The Ctrl+S key clicks below reach the save shortcut only once the form is shown and active.
    QVERIFY(QTest::qWaitForWindowActive(&form));

    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);  // answered No: nothing is scripted
    // Exactly one box appears: the overwrite question. The source question was silenced above.
    QCOMPARE(boxes.Shown().size(), std::size_t(1));
    QCOMPARE(boxes.Shown().back().Kind, TBoxKind::QuestionWarning);
    // The whole text is pinned, including the path and the "\r\n" between the two lines.
    QCOMPARE(boxes.Shown().back().Text, unrelated + " already exists.\r\nDo you want to replace it?");
    QVERIFY(FileBytes(unrelated) == kUnrelatedBytes);
    QVERIFY(!window->Saved());

    // Yes is queued for the next question box only, so the second Ctrl+S goes through.
    boxes.QueueAnswer(true);
    QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
    // The second Ctrl+S asked again, so the count is two, and this time the result was written.
    QCOMPARE(boxes.Shown().size(), std::size_t(2));
    QVERIFY(FileBytes(unrelated) == window->Document().Data()->Bytes);
    QVERIFY(window->Saved());
    // The save writes beside the PNG source and never into it.
    QVERIFY(FileBytes(file) == FileBytes((testing::kSamples / "meadow.png").string()));

    // The file is this window's own result now: saving again asks nothing.
    QVERIFY(window->SaveResult("", TSaveKind::UserSave));
    QCOMPARE(boxes.Shown().size(), std::size_t(2));
}

// The source is a PNG under a ".jpg" name, so its result name is the source itself. The window
// must treat it as the source even though HasJPEGSource is false.
void TImageSavingTest::APictureNamedAsItsResultIsAskedAboutAsTheSource()
{
    // A PNG picture named "odd.jpg": "&Save" would write its result over the picture itself.
    testing::TEditorScratch scratch;
    WritePreferences(scratch);
    const std::string file = scratch.Path() + "/odd.jpg";
    std::filesystem::copy_file(testing::kSamples / "meadow.png", file);
    const std::vector<uint8_t> original = FileBytes(file);
    TSettingsStore store(scratch.SettingsFile());
    THeadlessMessageBoxes boxes;
    TMainForm form(store, boxes, {"lumbrisk"});
    TImageForm* window = OpenAndProcess(form, file);
    QVERIFY(window != nullptr);
    // HasJPEGSource comes from the content, not the extension: this file is named ".jpg" but holds
    // a PNG.
    QVERIFY(!window->HasJPEGSource());

    // No SuppressSourceQuestion here, so the source question appears. It is answered No with the
    // check box left unticked.
    boxes.QueueInfoCBoxAnswer({TModalResult::No, false});
    // Triggering the action directly needs no shown or active form, unlike the key clicks in the
    // first test.
    form.Action(TCommand::FileSave)->trigger();
    QCOMPARE(boxes.Shown().size(), std::size_t(1));
    QCOMPARE(boxes.Shown().back().Kind, TBoxKind::InfoCBox);
    // The kind InfoCBox tells the source question apart from the overwrite question
    // (QuestionWarning).
    QVERIFY(boxes.Shown().back().Text.starts_with(kSourceQuestionStart));
    QVERIFY(FileBytes(file) == original);
    QVERIFY(!window->Saved());
}

void TImageSavingTest::ANameChosenInTheDialogIsWrittenAsChosen_data()
{
    QTest::addColumn<QString>("typed");     // the name chosen in the save dialog
    QTest::addColumn<QString>("standing");  // a file already there; empty for none
    QTest::addColumn<QString>("written");   // the file the result goes to
    QTest::addColumn<bool>("asked");        // whether the window asks before writing
    // A typed ".jpeg" is kept as typed. The "keepme.jpg" file beside it is a different name and
    // must keep its bytes (checked at the end of the test).
    QTest::newRow(".jpeg beside a .jpg") << "keepme.jpeg"
                                         << "keepme.jpg"
                                         << "keepme.jpeg" << false;
    // An upper-case JPEG extension is accepted and not changed.
    QTest::newRow(".JFIF") << "LOUD.JFIF"
                           << ""
                           << "LOUD.JFIF" << false;
    // The test's dialog stub asks nothing, but the row stands for a dialog that already confirmed
    // the overwrite, so the window writes without a second question.
    QTest::newRow(".jpe over itself (the dialog asked)") << "same.jpe"
                                                         << "same.jpe"
                                                         << "same.jpe" << false;
    // A name without an extension gains ".jpg": "plain" is written as "plain.jpg".
    QTest::newRow("no extension") << "plain"
                                  << ""
                                  << "plain.jpg" << false;
    // The name written is not the one the dialog asked about.
    QTest::newRow(".png gains .jpg, standing") << "copy.png"
                                               << "copy.png.jpg"
                                               << "copy.png.jpg" << true;
}

// Replaces the save dialog with a stub, then checks which file Save As writes, whether it asks
// first, and that nothing else on disk changes.
void TImageSavingTest::ANameChosenInTheDialogIsWrittenAsChosen()
{
    QFETCH(QString, typed);
    QFETCH(QString, standing);
    QFETCH(QString, written);
    QFETCH(bool, asked);
    testing::TEditorScratch scratch;
    WritePreferences(scratch);
    const std::string file = CopySample(scratch, "harbour.jpg");
    // When standing is empty, this path is never read. Both uses of it check for a standing file
    // first, and the only asked row has one.
    const std::string standingFile = scratch.Path() + "/" + standing.toStdString();
    const std::string writtenFile = scratch.Path() + "/" + written.toStdString();
    if (!standing.isEmpty())
        WriteBytes(standingFile, kUnrelatedBytes);
    TSettingsStore store(scratch.SettingsFile());
    THeadlessMessageBoxes boxes;
    TMainForm form(store, boxes, {"lumbrisk"});
    TImageForm* window = OpenAndProcess(form, file);
    QVERIFY(window != nullptr);
    const std::string chosen = scratch.Path() + "/" + typed.toStdString();
    // The stub returns the full chosen path whatever window or suggested name it is given, so no
    // real dialog opens.
    form.ChooseSaveName_ = [&chosen](QWidget*, const std::string&) { return chosen; };

    // The first Save As meets the question with nothing queued, so it is answered No and leaves
    // the file untouched. Yes is then queued for the second try.
    if (asked) {
        form.Action(TCommand::FileSaveAs)->trigger();  // answered No
        QCOMPARE(boxes.Shown().size(), std::size_t(1));
        QCOMPARE(boxes.Shown().back().Kind, TBoxKind::QuestionWarning);
        QVERIFY(FileBytes(standingFile) == kUnrelatedBytes);
        QVERIFY(!window->Saved());
        boxes.QueueAnswer(true);
    }
    form.Action(TCommand::FileSaveAs)->trigger();
    // Rows that are not asked show no box at all. The asked row shows two questions: the refused
    // one and the accepted one.
    QCOMPARE(boxes.Shown().size(), std::size_t(asked ? 2 : 0));
    QVERIFY(FileBytes(writtenFile) == window->Document().Data()->Bytes);
    // The window adopts the written name. In the "no extension" row that is the scratch path
    // ending in "plain.jpg".
    QCOMPARE(window->FileName(), writtenFile);
    // Only the first row has a standing file other than the written one ("keepme.jpg" against
    // "keepme.jpeg"), and it must keep its bytes.
    if (!standing.isEmpty() && standingFile != writtenFile)
        QVERIFY(FileBytes(standingFile) == kUnrelatedBytes);
    QVERIFY(FileBytes(file) == FileBytes((testing::kSamples / "harbour.jpg").string()));
}

// A Cancel anywhere in the exit questions stops the whole exit. This includes windows already
// answered No, and the windows still ask the next time they close.
void TImageSavingTest::CancelAtExitLeavesEveryWindowOpen()
{
    testing::TEditorScratch scratch;
    WritePreferences(scratch);
    TSettingsStore store(scratch.SettingsFile());
    THeadlessMessageBoxes boxes;
    TMainForm form(store, boxes, {"lumbrisk"});
    form.show();
    // QPointer turns null when a window is deleted, so a closed window reads as null instead of
    // dangling.
    std::vector<QPointer<TImageForm>> windows;
    for (const char* sample : {"harbour.jpg", "meadow.png", "orchard.tif"}) {
        windows.emplace_back(OpenAndProcess(form, CopySample(scratch, sample)));
        QVERIFY(windows.back() != nullptr);
    }
    // Deferred deletes are flushed first, so a window closed by deleteLater has already turned
    // null. A window that is merely hidden counts as closed too.
    auto allOpen = [&windows] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QPointer<TImageForm>& window : windows)
            if (window.isNull() || !window->isVisible())
                return false;
        return true;
    };

    // Cancel on the first question, and on a later one after a No.
    for (const std::vector<TModalResult>& answers :
         {std::vector<TModalResult>{TModalResult::Cancel},
          std::vector<TModalResult>{TModalResult::No, TModalResult::Cancel}}) {
        // Boxes pile up across both passes, so each pass counts from where it began.
        const std::size_t shownBefore = boxes.Shown().size();
        for (TModalResult answer : answers)
            boxes.QueueYesNoCancelAnswer(answer);
        form.Action(TCommand::FileExit)->trigger();
        // One question per queued answer: after Cancel, no further window is asked. allOpen shows
        // that the window answered No in the second pass stays open as well.
        QCOMPARE(boxes.Shown().size(), shownBefore + answers.size());
        QVERIFY(allOpen());
        QVERIFY(form.isVisible());
    }
    // A window the cancelled exit asked about asks again when it closes by itself.
    boxes.QueueYesNoCancelAnswer(TModalResult::Cancel);
    windows.front()->close();
    QVERIFY(allOpen());
    QCOMPARE(boxes.Shown().back().Kind, TBoxKind::QuestionCancel);

    // No to each question: every window closes, and the program with them.
    form.Action(TCommand::FileExit)->trigger();
    // Closing ends asynchronously, so the test polls until the form hides.
    QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), kProcessWait);
    // Flushes the pending deletes so every QPointer has turned null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<TImageForm>& window : windows)
        QVERIFY(window.isNull());
}

void TImageSavingTest::GreyScaleAndBackRestoresThePrecision_data()
{
    // Each precision number is also the index into the check marks tested at the end: normal 0,
    // high 1, low 2.
    QTest::addColumn<TCommand>("precisionCommand");
    QTest::addColumn<int>("precision");
    QTest::newRow("normal") << TCommand::OptPrecNorm << 0;
    QTest::newRow("high") << TCommand::OptPrecHigh << 1;
    QTest::newRow("low") << TCommand::OptPrecLow << 2;
}

void TImageSavingTest::GreyScaleAndBackRestoresThePrecision()
{
    QFETCH(TCommand, precisionCommand);
    QFETCH(int, precision);
    testing::TEditorScratch scratch;
    WritePreferences(scratch);
    TSettingsStore store(scratch.SettingsFile());
    THeadlessMessageBoxes boxes;
    TMainForm form(store, boxes, {"lumbrisk"});
    TImageForm* window = OpenAndProcess(form, CopySample(scratch, "meadow.png"));
    QVERIFY(window != nullptr);
    // A result is current when the window has no pending changes and is not busy.
    auto processed = [window] { return !window->HasChanges() && !window->Busy(); };
    // Returns -1 when the header has fewer than two sampling entries, as after grey scale.
    // Otherwise it returns the precision given by the horizontal sampling of the first two
    // entries.
    auto resultPrecision = [window] {
        const TJPEGHeader header = ReadJPEGHeader(window->Document().Data()->Bytes);
        return header.Sampling.size() < 2
                   ? -1
                   : int(PrecisionOfSampling(header.Sampling[0].Horizontal, header.Sampling[1].Horizontal));
    };
    // Starting from another precision, so the command changes something.
    const TCommand other = precision == 1 ? TCommand::OptPrecLow : TCommand::OptPrecHigh;
    for (TCommand command : {other, precisionCommand}) {
        // The test waits for the action to be enabled before triggering it.
        QTRY_VERIFY_WITH_TIMEOUT(form.Action(command)->isEnabled(), kProcessWait);
        form.Action(command)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(processed(), kProcessWait);
    }
    QCOMPARE(resultPrecision(), precision);

    // Grey scale leaves fewer than two sampling entries, hence -1.
    form.Action(TCommand::OptGray)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(processed(), kProcessWait);
    QCOMPARE(resultPrecision(), -1);
    form.Action(TCommand::OptColor)->trigger();
    // Colour marks the window as changed at once, before any processing has finished.
    QVERIFY(window->HasChanges());
    QTRY_VERIFY_WITH_TIMEOUT(processed(), kProcessWait);
    // Going back to colour brings back the precision chosen before grey scale, both in the bytes
    // and in the checked menu item.
    QCOMPARE(resultPrecision(), precision);
    const TCommand marks[] = {TCommand::OptPrecNorm, TCommand::OptPrecHigh, TCommand::OptPrecLow};
    QVERIFY(form.Action(marks[precision])->isChecked());
    QVERIFY(form.Action(TCommand::OptColor)->isChecked());
}

void TImageSavingTest::ALoadFailureNamesTheReason_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");  // how the message's second line starts, as the batch log says it
    // A baseline JPEG header that claims 65500 x 65500 pixels and holds no picture.
    QByteArray huge = QByteArray::fromHex("ffd8ffdb004300") + QByteArray(64, 1) +
                      QByteArray::fromHex("ffc0000b08ffdcffdc01011100"
                                          "ffc4001f0000010501010101010100000000000000000102030405060708090a0b"
                                          "ffda0008010100003f00") +
                      QByteArray(16, 0) + QByteArray::fromHex("ffd9");
    // An empty file gives the decoder's own empty-input reason.
    QTest::newRow("zero bytes") << QByteArray() << "JPEG: Empty input file";
    // The reason quotes the file's first two bytes in hex.
    QTest::newRow("text") << QByteArray("just some words\n") << "JPEG: Not a JPEG file: starts with 0x6a 0x75";
    // The failure comes from the claimed size alone. The reason names the dimensions from the
    // header.
    QTest::newRow("huge header") << huge << "Picture too large: 65500 x 65500";
}

void TImageSavingTest::ALoadFailureNamesTheReason()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    testing::TEditorScratch scratch;
    WritePreferences(scratch);
    const std::string file = scratch.Path() + "/failing.jpg";
    // A temporary stream writes the bytes and closes at the end of the statement. For the empty
    // row the file exists with zero bytes.
    std::ofstream(file, std::ios::binary).write(content.constData(), content.size());
    TSettingsStore store(scratch.SettingsFile());
    THeadlessMessageBoxes boxes;
    TMainForm form(store, boxes, {"lumbrisk"});
    // OpenDocumentList is used rather than OpenAndProcess, because no window is meant to reach a
    // result.
    form.OpenDocumentList(std::vector<std::string>{file});
    QTRY_VERIFY_WITH_TIMEOUT(!boxes.Shown().empty(), kProcessWait);
    const std::string text = boxes.Shown().front().Text;
    // The first line names the file and the second line gives the reason, separated by "\r\n".
    const std::string head = "Cannot load an image from  " + file + "\r\n";
    QVERIFY2(text.starts_with(head + reason.toStdString()), text.c_str());
    // One file, one message.
    QCOMPARE(boxes.Shown().size(), std::size_t(1));
    // The window made for the failed file goes away again, possibly later, so the test polls.
    QTRY_VERIFY_WITH_TIMEOUT(form.ImageForms().empty(), kProcessWait);
}

// A truncated JPEG still opens, with its damage named in the status bar and in its own question at
// Save. Yes still overwrites it.
void TImageSavingTest::ADamagedSourceIsNamedAndKeptUnlessConfirmed()
{
    testing::TEditorScratch scratch;
    WritePreferences(scratch);
    SuppressSourceQuestion(scratch);  // which does not cover a damaged source
    const std::string file = WriteBusyJPEG(scratch, "cut.jpg", 320, 240);
    std::vector<uint8_t> cut = FileBytes(file);
    // Keeping only the first half of the JPEG cuts the stream short.
    cut.resize(cut.size() / 2);
    WriteBytes(file, cut);
    TSettingsStore store(scratch.SettingsFile());
    THeadlessMessageBoxes boxes;
    TMainForm form(store, boxes, {"lumbrisk"});
    TImageForm* window = OpenAndProcess(form, file);
    QVERIFY(window != nullptr);
    QVERIFY(!window->SourceDamage().empty());
    const QString note = QString::fromStdString("The source is damaged (" + window->SourceDamage() + ")");
    // The hint is polled because it can appear after processing ends.
    QTRY_VERIFY_WITH_TIMEOUT(form.MainStatusBar()->HintText().startsWith(note), kProcessWait);
    // The damage note is also carried in the status panels' accessible description.
    QVERIFY(window->StatusPanels().accessibleDescription().contains(note));

    // Nothing is queued, so the question is answered No.
    form.Action(TCommand::FileSave)->trigger();  // answered No
    QCOMPARE(boxes.Shown().size(), std::size_t(1));
    // A QuestionWarning, not the InfoCBox of the plain source question, even though that question
    // was silenced above.
    QCOMPARE(boxes.Shown().back().Kind, TBoxKind::QuestionWarning);
    const std::string question = boxes.Shown().back().Text;
    // The damage sentence comes first. The usual source sentence follows later in the same text.
    QVERIFY2(question.starts_with("The source image is damaged (" + window->SourceDamage() + ")"), question.c_str());
    QVERIFY(question.find(kSourceQuestionStart) != std::string::npos);
    QVERIFY(FileBytes(file) == cut);
    QVERIFY(!window->Saved());

    boxes.QueueAnswer(true);
    form.Action(TCommand::FileSave)->trigger();
    // After Yes, the damaged file holds the new result.
    QVERIFY(FileBytes(file) == window->Document().Data()->Bytes);
    QVERIFY(window->Saved());
}

}  // namespace lumbrisk

LUMBRISK_QT_TEST(lumbrisk::TImageSavingTest)
#include "image_saving_test.moc"
