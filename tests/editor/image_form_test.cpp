// The image window in the main window: opening pictures into both views, processing after the
// delay and stopping it, saving with its questions and rules, and the close question.
#include <filesystem>
#include <fstream>
#include <set>

#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include "common/headless_message_boxes.h"
#include "editor/image_form.h"
#include "editor/image_status_bar.h"
#include "editor/image_views.h"
#include "editor/main_status_bar.h"
#include "editor/main_window.h"
#include "editor/picture_view.h"
#include "codec/jpeg_decoder.h"
#include "engine/low_target_warning.h"
#include "engine/profile.h"
#include "imaging/resample_target.h"
#include "tests/editor/image_test_support.h"
#include "tests/editor/qt_test_registry.h"
#include "tests/imaging/pattern_bitmap.h"

// Qt needs TCommand declared as a metatype so it can be a QTest data column (addColumn<TCommand>)
// and read back with QFETCH in OptionCommandsReachTheNextResult.
Q_DECLARE_METATYPE(lumbrisk::TCommand)

namespace lumbrisk {

namespace {

using testing::CopySample;
using testing::FileBytes;
using testing::kProcessWait;
using testing::kSamples;
using testing::OpenAndProcess;
using testing::WriteBusyJPEG;
using testing::WritePreferences;

// The luma table of a result stream.
std::vector<uint16_t> LumaTable(const std::vector<uint8_t>& stream)
{
    // The first quantisation table is taken as the luma one; a stream without any tables gives an
    // empty vector, so two table-less streams compare equal.
    const TJPEGHeader header = ReadJPEGHeader(stream);
    return header.QuantTables.empty()
               ? std::vector<uint16_t>()
               : std::vector<uint16_t>(header.QuantTables[0].Values.begin(), header.QuantTables[0].Values.end());
}

// What one compression of the window's picture with its current parameters gives.
std::vector<uint16_t> ExpectedLumaTable(const TImageForm& window)
{
    // A copy of the working picture, because SetPictureToCompress takes a pointer and the picture
    // must outlive Compress.
    TBitmap picture = window.WorkingPicture();
    TJPEGImage reference;
    // Only the profile and the sampling are carried over from the window's document, so the
    // reference differs from the window's run only if another setting matters.
    reference.ChangeSettings()->Profile() = window.Document().Settings().Profile();
    reference.ChangeSettings()->SetSampling(window.Document().Settings().Sampling());
    reference.SetPictureToCompress(&picture);
    reference.Compress();
    return LumaTable(reference.Data()->Bytes);
}

// Stops the window early in its next compression, once, while this object lives. The window is
// named rather than taken as the active one: which window is active depends on what the
// offscreen platform activated last.
class TStopWhenCompressing {
public:
    // A 1 ms timer polls the named window until it is caught compressing; the stop fires once, and
    // destroying Poll_ with this object ends the polling.
    explicit TStopWhenCompressing(TImageForm& window)
    {
        // Poll_ is the connection's context, so the lambda and its captured window reference are
        // never called after this object is gone.
        QObject::connect(&Poll_, &QTimer::timeout, &Poll_, [this, &window] {
            // Early in the run, so the stop cannot come after the codec's last progress point.
            if (window.Busy() && window.Phase() == TImagePhase::Compressing && window.Progress() < 40) {
                // Stopping the timer first keeps a later tick from calling StopProcessing a second
                // time.
                Poll_.stop();
                window.StopProcessing();
            }
        });
        // Polling starts at construction, so the object must be created before the change that
        // starts the compression it is to stop.
        Poll_.start(1);
    }

private:
    QTimer Poll_;
};

}  // namespace

// QtTest runs each private slot as a test; a slot ending in _data supplies the rows for the slot
// of the same name.
class TImageFormTest : public QObject {
    Q_OBJECT

private slots:
    void BothViewsShowThePictureInStep_data();
    void BothViewsShowThePictureInStep();
    void ArgumentsReadAheadOpenAndAFailedOneIsNamed();
    void AReducedViewGetsTheResultReducedUntilAZoomInNeedsMore();
    void CommonProfileCarriesTheLastEditedParameters();
    void ChangedLevelIsProcessedAndStopLeavesItNotApplied();
    void SavingAsksBeforeReplacingTheSourceOnce();
    void OtherSourcesSaveAsJPEGBesideThem();
    void FailedSaveKeepsTheWindowAndSaysWhy_data();
    void FailedSaveKeepsTheWindowAndSaysWhy();
    void CloseAsksOnlyForAnUnsavedAppliedResult_data();
    void CloseAsksOnlyForAnUnsavedAppliedResult();
    void OptionCommandsReachTheNextResult_data();
    void OptionCommandsReachTheNextResult();
    void FileSizeUnitsRewriteEveryStatusBar();
    void DuplicateTakesThePictureAndTheParameters();
    void LowTargetIsWarnedAboutWhenProcessingStarts();
    void AResizeStepResamplesTheSourceBeforeCompressing();
    void HandStepsLeaveTheListAndTheRestIsCarriedOut();
};

void TImageFormTest::BothViewsShowThePictureInStep_data()
{
    // Each row opens one sample format; the expected status text names its size, bit depth and
    // format.
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("sourceText");  // of the main status bar
    QTest::newRow("JPEG") << "harbour.jpg"
                          << "Source: [240x180]x24 JPEG";
    QTest::newRow("PNG") << "meadow.png"
                         << "Source: [240x180]x24 PNG";
    QTest::newRow("TIFF") << "orchard.tif"
                          << "Source: [240x180]x24 TIFF";
}

void TImageFormTest::BothViewsShowThePictureInStep()
{
    QFETCH(QString, sample);
    testing::TEditorScratch scratch;
    WritePreferences(scratch);
    TSettingsStore store(scratch.SettingsFile());
    THeadlessMessageBoxes boxes;
    TMainForm form(store, boxes, {"lumbrisk"});
    form.show();
    // OpenAndProcess returns the new window once its first result is made, or null, which the next
    // line rejects.
    TImageForm* window = OpenAndProcess(form, CopySample(scratch, sample.toStdString()));
    QVERIFY(window != nullptr);
    QCOMPARE(window->SourceInfo().PixelWidth, 240);
    QCOMPARE(window->SourceInfo().PixelHeight, 180);
    QTEST(form.MainStatusBar()->SourceText(), "sourceText");
    QCOMPARE(form.MainStatusBar()->StateText(), QString("Done."));
    TImageViews& views = window->Views();
    TPictureView& source = *views.SourceView();
    TPictureView& result = *views.ResultView();
    // Smaller than the zoomed pictures, so both views scroll either way.
    window->showNormal();
    window->resize(600, 400);

    // From actual size, two zoom-in steps reach 300 %, so each view's control is 240 x 180 times
    // three: 720 x 540.
    form.Action(TCommand::ViewActSize)->trigger();
    form.Action(TCommand::ViewZoomIn)->trigger();
    form.Action(TCommand::ViewZoomIn)->trigger();
    QCOMPARE(views.Zoom(), 300);
    QCOMPARE(source.ControlSize(), QSize(720, 540));
    QCOMPARE(result.ControlSize(), source.ControlSize());
    QVERIFY(window->windowTitle().endsWith("  [zoom:300%]"));

    // Scrolling either view moves the other to the same place; both directions are checked.
    source.SetScrollPosition(QPoint(50, 40));
    QCOMPARE(result.ScrollPosition(), source.ScrollPosition());
    QVERIFY(source.ScrollPosition() != QPoint(0, 0));
    result.SetScrollPosition(QPoint(10, 20));
    QCOMPARE(source.ScrollPosition(), QPoint(10, 20));
    QCOMPARE(result.ScrollPosition(), QPoint(10, 20));
    // Opening, zooming and scrolling must not raise any message box.
    QVERIFY(boxes.Shown().empty());
}

void TImageFormTest::ArgumentsReadAheadOpenAndAFailedOneIsNamed()
{
    // The first argument is read while the main window is built, each next one while the one
    // before it opens: a picture read ahead opens as any other, a file that is no picture is
    // named and opens no window, and the files after it still open.
    testing::TEditorScratch scratch;
    // The scratch folder holds one non-picture with a .jpg name between two real pictures, so the
    // failure falls in the middle of the read-ahead chain.
    WritePreferences(scratch);
    const std::string notAPicture = scratch.Path() + "/notes.jpg";
    std::ofstream(notAPicture) << "just some words";
    const std::string jpeg = CopySample(scratch, "harbour.jpg");
    const std::string png = CopySample(scratch, "meadow.png");
    TSettingsStore store(scratch.SettingsFile());
    THeadlessMessageBoxes boxes;
    TMainForm form(store, boxes, {"lumbrisk", jpeg, notAPicture, png});
    // The failed file opens no window, so two opened names with an empty queue means every
    // argument has been dealt with.
    QTRY_VERIFY_WITH_TIMEOUT(form.QueuedFiles().empty() && form.OpenedFileNames().size() == 2, kProcessWait);
    QCOMPARE(form.OpenedFileNames(), (std::vector<std::string>{jpeg, png}));
    // Exactly one box: the failure is reported once and the two good pictures report nothing.
    QCOMPARE(boxes.Shown().size(), std::size_t(1));
    // The reason, read ahead like the picture, on a line of its own.
    QCOMPARE(boxes.Shown().front().Text,
             "Cannot load an image from  " + notAPicture + "\r\nJPEG: Not a JPEG file: starts with 0x6a 0x75");
    for (TImageForm* window : form.ImageForms()) {
        QCOMPARE(window->WorkingPicture().Width(), 240);
        // Only the window opened from the JPEG file reports a JPEG source; the PNG one does not.
        QCOMPARE(window->HasJPEGSource(), window->FileName() == jpeg);
    }
}

void TImageFormTest::AReducedViewGetsTheResultReducedUntilAZoomInNeedsMore()
{
    // Shown at 20 %, the result is decoded at a quarter of its size (sizes round up). Zooming in
    // to 100 % decodes the same stream again in full on the worker, compressing nothing and
    // changing nothing else in the window; the view then paints the full decode's pixels.
    testing::TEditorScratch scratch;
    WritePreferences(scratch);
    // 801 x 603 makes the quarter sizes round up: 801 / 4 = 200.25 gives 201, and 603 / 4 = 150.75
    // gives 151.
    const std::string file = WriteBusyJPEG(scratch, "busy.jpg", 801, 603);
    TSettingsStore store(scratch.SettingsFile());
    THeadlessMessageBoxes boxes;
    TMainForm form(store, boxes, {"lumbrisk"});
    form.show();
    TImageForm* window = OpenAndProcess(form, file);
    QVERIFY(window != nullptr);
    TImageViews& views = window->Views();
    // Zooming to 20 % before forcing a run makes that run decode its result at the reduced scale.
    views.SetZoom(20);
    window->MarkChanged(true);
    window->SetForceProcess();
    QTRY_VERIFY_WITH_TIMEOUT(!window->HasChanges() && !window->Busy(), kProcessWait);
    QCOMPARE(window->ResultPicture().Width(), 201);
    QCOMPARE(window->ResultPicture().Height(), 151);
    // The scale served that run only: the document decodes in full for anyone else.
    QVERIFY(window->Document().Settings().DecoderOptions().Scale == TDecodeScale::Full);
    // Snapshots of the stream and the saved state, to prove that the full re-decode changes
    // neither.
    const std::vector<uint8_t> stream = window->Document().Data()->Bytes;
    const bool saved = window->Saved();

    // At 100 % a quarter-size decode is no longer enough, so the same stream is decoded again in
    // full without compressing.
    views.SetZoom(100);
    QTRY_VERIFY_WITH_TIMEOUT(!window->Busy() && window->ResultPicture().Width() == 801, kProcessWait);
    QCOMPARE(window->ResultPicture().Height(), 603);
    QVERIFY(window->Document().Data()->Bytes == stream);
    // The reported result size still matches the unchanged stream's byte count.
    QCOMPARE(window->ResultSize(), static_cast<int64_t>(stream.size()));
    QVERIFY(!window->HasChanges());
    QVERIFY(!window->NotApplied());
    QCOMPARE(window->Saved(), saved);
    TBitmap decoded;
    // Default options give a full decode, the reference for what the window now holds.
    DecodeJPEG(stream, TDecodeOptions{}, decoded);
    const TBitmap& shown = window->ResultPicture();
    for (int y = 0; y < decoded.Height(); ++y)
        QVERIFY(std::equal(decoded.ScanLine(y), decoded.ScanLine(y) + 3 * decoded.Width(), shown.ScanLine(y)));
    // The visible part of the result view, grabbed as painted, to check the screen and not just
    // the stored bitmap.
    const QImage screen = views.ResultView()->viewport()->grab().toImage();
    const QPoint scroll = views.ResultView()->ScrollPosition();
    // Only the part of the picture inside the viewport is compared: the scroll offset is taken off
    // the picture's 801 x 603 size.
    const int width = std::min(screen.width(), 801 - scroll.x());
    const int height = std::min(screen.height(), 603 - scroll.y());
    QVERIFY(width > 20 && height > 20);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = shown.ScanLine(y + scroll.y());
        for (int x = 0; x < width; ++x) {
            const uint8_t* pixel = row + 3 * (x + scroll.x());
            // The bitmap stores each pixel as blue, green, red, so the bytes are reversed to build
            // the screen colour.
            QCOMPARE(screen.pixel(x, y), qRgb(pixel[2], pixel[1], pixel[0]));
        }
    }

    // Back at 20 % the full decode serves as it is.
    views.SetZoom(20);
    // Dropping back to 20 % starts no work: the full decode already covers the smaller view.
    QVERIFY(!window->Busy());
    QCOMPARE(window->ResultPicture().Width(), 801);
}

void TImageFormTest::CommonProfileCarriesTheLastEditedParameters()
{
    // While Common Profile is on, the window that becomes active takes the parameters last
    // edited in the one that held the profile, and is processed with them; turned off, an edit
    // stays in its window.
    testing::TEditorScratch scratch;
    WritePreferences(scratch);
    // A second file under another name, so the two windows are distinct documents.
    std::filesystem::copy_file(kSamples / "harbour.jpg", scratch.Path() + "/second.jpg");
    TSettingsStore store(scratch.SettingsFile());
    THeadlessMessageBoxes boxes;
    TMainForm form(store, boxes, {"lumbrisk"});
    form.show();
    TImageForm* first = OpenAndProcess(form, CopySample(scratch, "harbour.jpg"));
    QVERIFY(first != nullptr);
    form.OpenDocumentList(std::vector<std::string>{scratch.Path() + "/second.jpg"});
    QTRY_COMPARE_WITH_TIMEOUT(form.ImageForms().size(), std::size_t(2), kProcessWait);
    TImageForm* second = form.ImageForms().back();
    // The second window must finish its own first run before the profile test begins, or its
    // processing would overlap the checks.
    QTRY_VERIFY_WITH_TIMEOUT(second->ResultSize() > 0 && !second->Busy(), kProcessWait);
    QMdiArea* area = form.findChild<QMdiArea*>();
    QVERIFY(area != nullptr);
    // Scans the result stream for the byte pair FF C2, the JPEG marker that starts a progressive
    // frame.
    auto isProgressive = [](const TImageForm& window) {
        const std::vector<uint8_t>& bytes = window.Document().Data()->Bytes;
        for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
            if (bytes[i] == 0xFF && bytes[i + 1] == 0xC2)
                return true;
        return false;
    };

    // The first window is made active by name so the option commands below reach it.
    area->setActiveSubWindow(first);
    QVERIFY(!form.Action(TCommand::OptCommProfile)->isChecked());
    form.Action(TCommand::OptCommProfile)->trigger();
    QVERIFY(form.Action(TCommand::OptCommProfile)->isChecked());
    // With Common Profile on, the progressive edit goes to the active first window only; the
    // second one is untouched until it becomes active.
    form.Action(TCommand::OptProg)->trigger();
    QVERIFY(first->Document().Settings().Profile().ProgressiveEncoding);
    QVERIFY(!second->Document().Settings().Profile().ProgressiveEncoding);

    // Activating the second window hands it the first one's parameters, which then starts a run
    // with them.
    area->setActiveSubWindow(second);
    QVERIFY(second->Document().Settings().Profile().ProgressiveEncoding);
    QTRY_VERIFY_WITH_TIMEOUT(!second->HasChanges() && !second->Busy(), kProcessWait);
    QVERIFY(isProgressive(*second));
    // Back in the first window, the parameters are the same: only its own edit is processed.
    area->setActiveSubWindow(first);
    QVERIFY(first->Document().Settings().Profile().ProgressiveEncoding);
    QTRY_VERIFY_WITH_TIMEOUT(!first->HasChanges() && !first->Busy(), kProcessWait);
    QVERIFY(isProgressive(*first));

    // Turning Common Profile off means the next edit stays in the window where it is made.
    form.Action(TCommand::OptCommProfile)->trigger();
    QVERIFY(!form.Action(TCommand::OptCommProfile)->isChecked());
    // In this test OptOpt leaves the first window without progressive encoding.
    form.Action(TCommand::OptOpt)->trigger();
    QVERIFY(!first->Document().Settings().Profile().ProgressiveEncoding);
    area->setActiveSubWindow(second);
    // The second window keeps its earlier parameters and has no pending change.
    QVERIFY(second->Document().Settings().Profile().ProgressiveEncoding);
    QVERIFY(!second->HasChanges());
}

void TImageFormTest::ChangedLevelIsProcessedAndStopLeavesItNotApplied()
{
    testing::TEditorScratch scratch;
    WritePreferences(scratch);
    // 6000 x 4000 makes compression long enough for TStopWhenCompressing to catch it early.
    const std::string file = WriteBusyJPEG(scratch, "busy.jpg", 6000, 4000);
    TSettingsStore store(scratch.SettingsFile());
    THeadlessMessageBoxes boxes;
    TMainForm form(store, boxes, {"lumbrisk"});
    TImageForm* window = OpenAndProcess(form, file);
    QVERIFY(window != nullptr);
    TJPEGImage& document = window->Document();

    document.ChangeSettings()->Profile().LumQuality = 30;
    document.ChangeSettings()->Profile().ChromQuality = 30;
    // Marking the change only schedules processing: right after it the window still reports a
    // change and the status reads Changed.
    window->MarkChanged(true);
    QVERIFY(window->HasChanges());
    QCOMPARE(form.MainStatusBar()->StateText(), QString("Changed"));
    QTRY_VERIFY_WITH_TIMEOUT(!window->HasChanges() && !window->Busy(), kProcessWait);
    QCOMPARE(form.MainStatusBar()->StateText(), QString("Done."));
    // The window's result must match a separate compression with the same profile and sampling.
    QCOMPARE(LumaTable(document.Data()->Bytes), ExpectedLumaTable(*window));
    const std::vector<uint8_t> first = document.Data()->Bytes;

    // Stopped: the shown result stays the one before and nothing restarts by itself.
    {
        // The stopper is scoped so its polling ends before the later edit, which must run to the
        // end.
        TStopWhenCompressing stop(*window);
        document.ChangeSettings()->Profile().LumQuality = 70;
        document.ChangeSettings()->Profile().ChromQuality = 70;
        window->MarkChanged(true);
        QTRY_VERIFY_WITH_TIMEOUT(window->NotApplied(), kProcessWait);
    }
    // Once stopped the window is idle, keeps the earlier stream and does not schedule a new run.
    QVERIFY(!window->Busy());
    QVERIFY(document.Data()->Bytes == first);
    QVERIFY(!window->ReadyToProcess());

    document.ChangeSettings()->Profile().LumQuality = 80;
    document.ChangeSettings()->Profile().ChromQuality = 80;
    window->MarkChanged(true);
    // A new edit clears the not-applied state at once, before its run starts.
    QVERIFY(!window->NotApplied());
    QTRY_VERIFY_WITH_TIMEOUT(!window->HasChanges() && !window->Busy(), kProcessWait);
    QCOMPARE(LumaTable(document.Data()->Bytes), ExpectedLumaTable(*window));
    // Quality 80 tables differ from the quality 30 ones, so this proves a new result replaced the
    // first.
    QVERIFY(LumaTable(document.Data()->Bytes) != LumaTable(first));
    QCOMPARE(window->ResultSize(), static_cast<int64_t>(document.Data()->Bytes.size()));
}

void TImageFormTest::SavingAsksBeforeReplacingTheSourceOnce()
{
    testing::TEditorScratch scratch;
    WritePreferences(scratch);
    const std::string file = CopySample(scratch, "harbour.jpg");
    const std::vector<uint8_t> original = FileBytes(file);
    TSettingsStore store(scratch.SettingsFile());
    THeadlessMessageBoxes boxes;
    TMainForm form(store, boxes, {"lumbrisk"});
    TImageForm* window = OpenAndProcess(form, file);
    QVERIFY(window != nullptr);

    // An empty name saves over the source, which first asks with a checkbox question; the queued
    // No refuses.
    boxes.QueueInfoCBoxAnswer({TModalResult::No, false});
    QVERIFY(!window->SaveResult("", TSaveKind::UserSave));
    QCOMPARE(boxes.InfoCBoxRequests().size(), std::size_t(1));
    // Refusing leaves the source file byte for byte as it was and the window unsaved.
    QVERIFY(FileBytes(file) == original);
    QVERIFY(!window->Saved());

    boxes.QueueInfoCBoxAnswer({TModalResult::Yes, false});
    // The File Save command takes the same path as SaveResult and asks a second time; Yes lets the
    // write go ahead.
    form.Action(TCommand::FileSave)->trigger();
    QCOMPARE(boxes.InfoCBoxRequests().size(), std::size_t(2));
    QVERIFY(FileBytes(file) == window->Document().Data()->Bytes);
    QVERIFY(window->Saved());

    // Saving again after a successful save asks no further question.
    QVERIFY(window->SaveResult("", TSaveKind::UserSave));
    QCOMPARE(boxes.InfoCBoxRequests().size(), std::size_t(2));
    // The third save added no box: still two.
    QCOMPARE(boxes.Shown().size(), std::size_t(2));
}

void TImageFormTest::OtherSourcesSaveAsJPEGBesideThem()
{
    testing::TEditorScratch scratch;
    WritePreferences(scratch);
    const std::string file = CopySample(scratch, "meadow.png");
    const std::vector<uint8_t> original = FileBytes(file);
    TSettingsStore store(scratch.SettingsFile());
    THeadlessMessageBoxes boxes;
    TMainForm form(store, boxes, {"lumbrisk"});
    TImageForm* window = OpenAndProcess(form, file);
    QVERIFY(window != nullptr);

    // A PNG source is never overwritten: an empty name saves beside it as meadow.jpg, with no
    // question.
    QVERIFY(window->SaveResult("", TSaveKind::UserSave));
    QVERIFY(boxes.Shown().empty());
    QVERIFY(FileBytes(file) == original);
    QVERIFY(FileBytes(scratch.Path() + "/meadow.jpg") == window->Document().Data()->Bytes);
    // The title still starts with the source's name after this save.
    QVERIFY(window->windowTitle().startsWith(QString::fromStdString(file)));

    // A name of its own that is not a JPEG name keeps its folder and all it has and gains ".jpg".
    QVERIFY(window->SaveResult(scratch.Path() + "/new/copy.png", TSaveKind::UserSave));
    QVERIFY(std::filesystem::exists(scratch.Path() + "/new/copy.png.jpg"));
    QVERIFY(!std::filesystem::exists(scratch.Path() + "/new/copy.png"));
    QCOMPARE(window->FileName(), scratch.Path() + "/new/copy.png.jpg");
}

void TImageFormTest::FailedSaveKeepsTheWindowAndSaysWhy_data()
{
    // Each row names a path made impossible by what stands in the scratch folder.
    QTest::addColumn<QString>("target");  // under the scratch folder
    QTest::addColumn<QString>("reason");  // the system's words, on the message's second line
    // A plain file where the target's folder would have to be, as when a folder was removed
    // and a file took its name; a folder where the file would have to be.
    QTest::newRow("file in the folder's place") << "blocker/sub/result.jpg"
                                                << "Not a directory";
    QTest::newRow("folder in the file's place") << "taken.jpg"
                                                << "Is a directory";
}

void TImageFormTest::FailedSaveKeepsTheWindowAndSaysWhy()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);
    testing::TEditorScratch scratch;
    WritePreferences(scratch);
    const std::string file = CopySample(scratch, "meadow.png");
    // blocker is a plain file, so blocker/sub/result.jpg cannot get its folder.
    std::ofstream(scratch.Path() + "/blocker") << "not a folder";
    // taken.jpg is a folder, so no file can be written under that name.
    std::filesystem::create_directory(scratch.Path() + "/taken.jpg");
    TSettingsStore store(scratch.SettingsFile());
    THeadlessMessageBoxes boxes;
    TMainForm form(store, boxes, {"lumbrisk"});
    // A guarded pointer, so a deleted window shows up as null instead of dangling.
    QPointer<TImageForm> window = OpenAndProcess(form, file);
    QVERIFY(window != nullptr);
    // An unsaved change the failure must not lose either.
    window->Document().ChangeSettings()->Profile().LumQuality = 31;
    const std::vector<uint8_t> result = window->Document().Data()->Bytes;
    // A full recursive listing of the scratch folder, to prove the failed save left nothing
    // behind, not even a partly made folder.
    auto listing = [&scratch] {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.Path()))
            names.insert(entry.path().string());
        return names;
    };
    const std::set<std::string> before = listing();

    const std::string name = scratch.Path() + "/" + target.toStdString();
    // Allows replacing whatever stands at the target, so the failure comes from the file system
    // and not from a refusal.
    boxes.QueueAnswer(true);  // replacing what stands there, if asked
    // A fixed name replaces the save dialog, so Save As runs without a user.
    form.ChooseSaveName_ = [&name](QWidget*, const std::string&) { return name; };
    form.Action(TCommand::FileSaveAs)->trigger();
    QCOMPARE(boxes.Shown().back().Kind, THeadlessMessageBoxes::TBoxKind::Warning);
    const std::string message = boxes.Shown().back().Text;
    QVERIFY2(message.starts_with("Cannot save file " + name + "\r\n"), message.c_str());
    // The reason may stand alone or inside parentheses at the end of the message; both forms are
    // accepted.
    QVERIFY2(message.ends_with(reason.toStdString() + ")") || message.ends_with(reason.toStdString()), message.c_str());
    QVERIFY(listing() == before);
    // The window stays with its result and its change, unsaved, and saves elsewhere after.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window.isNull());
    QVERIFY(!window->Saved());
    QVERIFY(window->Document().Data()->Bytes == result);
    QCOMPARE(window->Document().Settings().Profile().LumQuality, 31);
    QCOMPARE(window->FileName(), file);
    // The window still saves normally after the failure, writing the same stream.
    QVERIFY(window->SaveResult(scratch.Path() + "/elsewhere.jpg", TSaveKind::UserSave));
    QVERIFY(FileBytes(scratch.Path() + "/elsewhere.jpg") == result);
}

void TImageFormTest::CloseAsksOnlyForAnUnsavedAppliedResult_data()
{
    // Rows: whether the preferences ask to save on close, whether the last run was stopped, and
    // whether a question is expected.
    QTest::addColumn<bool>("warnToSave");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<bool>("asked");
    QTest::newRow("result, warning on") << true << false << true;
    QTest::newRow("result, warning off") << false << false << false;
    QTest::newRow("stopped, warning on") << true << true << false;
}

void TImageFormTest::CloseAsksOnlyForAnUnsavedAppliedResult()
{
    QFETCH(bool, warnToSave);
    QFETCH(bool, stopped);
    QFETCH(bool, asked);
    testing::TEditorScratch scratch;
    // The warning choice goes into the preferences file before the main window reads it.
    WritePreferences(scratch, warnToSave);
    // The large picture is only needed when the run has to be stopped; the smaller one finishes
    // quickly.
    const std::string file =
        stopped ? WriteBusyJPEG(scratch, "busy.jpg", 6000, 4000) : WriteBusyJPEG(scratch, "busy.jpg", 1200, 900);
    TSettingsStore store(scratch.SettingsFile());
    THeadlessMessageBoxes boxes;
    TMainForm form(store, boxes, {"lumbrisk"});
    QPointer<TImageForm> window = OpenAndProcess(form, file);
    QVERIFY(window != nullptr);
    // A stopped run leaves the edit not applied, so there is no applied result to ask about.
    if (stopped) {
        TStopWhenCompressing stop(*window);
        window->Document().ChangeSettings()->Profile().LumQuality = 40;
        window->MarkChanged(true);
        QTRY_VERIFY_WITH_TIMEOUT(window->NotApplied(), kProcessWait);
    }

    // Cancel is queued so that, if asked, the window refuses to close and survives the deferred
    // deletions.
    boxes.QueueYesNoCancelAnswer(TModalResult::Cancel);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The window survives exactly when the question was asked and cancelled; otherwise it closed
    // with no box.
    QCOMPARE(window.isNull(), !asked);
    if (!asked) {
        QVERIFY(boxes.Shown().empty());
        return;
    }
    QCOMPARE(boxes.Shown().size(), std::size_t(1));
    QCOMPARE(boxes.Shown().back().Kind, THeadlessMessageBoxes::TBoxKind::QuestionCancel);
    QCOMPARE(boxes.Shown().back().Text, std::string("Current compression settings have been applied\r\nto the source "
                                                    "image (busy.jpg)\r\n\r\nSave the result image ?"));
    // No closes without saving; deletion is deferred, so the test waits for the pointer to clear.
    boxes.QueueYesNoCancelAnswer(TModalResult::No);
    window->close();
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), kProcessWait);
    QCOMPARE(boxes.Shown().size(), std::size_t(2));
}

void TImageFormTest::OptionCommandsReachTheNextResult_data()
{
    // Each row runs one option command and checks three properties of the resulting header.
    QTest::addColumn<TCommand>("command");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<bool>("greyscale");
    QTest::addColumn<int>("precision");  // of the written sampling factors; -1 for one component
    QTest::newRow("progressive") << TCommand::OptProg << true << false << 2;
    QTest::newRow("grey scale") << TCommand::OptGray << false << true << -1;
    QTest::newRow("high precision") << TCommand::OptPrecHigh << false << false << 1;
}

void TImageFormTest::OptionCommandsReachTheNextResult()
{
    QFETCH(TCommand, command);
    testing::TEditorScratch scratch;
    WritePreferences(scratch);
    TSettingsStore store(scratch.SettingsFile());
    THeadlessMessageBoxes boxes;
    TMainForm form(store, boxes, {"lumbrisk"});
    TImageForm* window = OpenAndProcess(form, CopySample(scratch, "meadow.png"));
    QVERIFY(window != nullptr);
    // The result before the command, which must differ afterwards.
    const std::vector<uint8_t> before = window->Document().Data()->Bytes;
    // Precision commands are for true colour pictures in the Free mode: low precision first.
    QTRY_VERIFY_WITH_TIMEOUT(form.Action(TCommand::OptPrecLow)->isEnabled(), kProcessWait);
    form.Action(TCommand::OptPrecLow)->trigger();
    // The tested command may also be enabled only later.
    QTRY_VERIFY_WITH_TIMEOUT(form.Action(command)->isEnabled(), kProcessWait);
    form.Action(command)->trigger();
    QVERIFY(form.Action(command)->isChecked());
    QVERIFY(window->HasChanges());
    QTRY_VERIFY_WITH_TIMEOUT(!window->HasChanges() && !window->Busy(), kProcessWait);
    const TJPEGHeader header = ReadJPEGHeader(window->Document().Data()->Bytes);
    QTEST(header.Progressive, "progressive");
    QTEST(header.Greyscale, "greyscale");
    // The precision is read from the first two components' horizontal sampling factors; a
    // one-component stream gives -1. The progressive row keeps the low precision chosen first,
    // written as 2.
    QTEST(header.Sampling.size() < 2
              ? -1
              : int(PrecisionOfSampling(header.Sampling[0].Horizontal, header.Sampling[1].Horizontal)),
          "precision");
    QVERIFY(window->Document().Data()->Bytes != before);
}

void TImageFormTest::FileSizeUnitsRewriteEveryStatusBar()
{
    testing::TEditorScratch scratch;
    WritePreferences(scratch);
    TSettingsStore store(scratch.SettingsFile());
    THeadlessMessageBoxes boxes;
    TMainForm form(store, boxes, {"lumbrisk"});
    TImageForm* first = OpenAndProcess(form, CopySample(scratch, "meadow.png"));
    TImageForm* second = OpenAndProcess(form, CopySample(scratch, "orchard.tif"));
    QVERIFY(first != nullptr && second != nullptr);
    QMenu* units = nullptr;
    // The entry is found by its caption, including the & of its shortcut key.
    for (QAction* entry : form.ImageContextMenu()->actions())
        if (entry->text() == "&File Size Units")
            units = entry->menu();
    QVERIFY(units != nullptr);
    // Returns the submenu action with this caption, or null when none has it.
    auto unit = [units](const QString& caption) {
        for (QAction* action : units->actions())
            if (action->text() == caption)
                return action;
        return static_cast<QAction*>(nullptr);
    };
    // The first source's size in bytes, as the Bytes unit must print it.
    const std::string size = std::to_string(first->SourceInfo().FileSize);

    unit("&Bytes")->trigger();
    QVERIFY(first->StatusPanels().SourceText().startsWith(QString::fromStdString("Source: " + size + " bytes  [")));
    // One unit choice rewrites every window's status bar, source and result alike.
    unit("&KBytes")->trigger();
    QVERIFY(first->StatusPanels().SourceText().contains(" Kbytes  ["));
    QVERIFY(second->StatusPanels().ResultText().contains(" Kbytes  ["));
    // A download time adds its seconds after the size, separated by a comma.
    unit("Download Time at &28.8 Kbit")->trigger();
    QVERIFY(second->StatusPanels().SourceText().contains(" Kbytes, "));
    QVERIFY(second->StatusPanels().SourceText().contains(" sec  ["));
    QVERIFY(unit("Download Time at &28.8 Kbit")->isChecked());
    // The other line replaces it; choosing the checked one again turns the time off.
    unit("Download Time at &56 KBit")->trigger();
    QVERIFY(!unit("Download Time at &28.8 Kbit")->isChecked());
    QVERIFY(unit("Download Time at &56 KBit")->isChecked());
    // Choosing the checked line again turns the time off in every status bar.
    unit("Download Time at &56 KBit")->trigger();
    QVERIFY(!unit("Download Time at &56 KBit")->isChecked());
    QVERIFY(!first->StatusPanels().SourceText().contains(" sec"));
    // The masked preference bits keep the final unit choice.
    QCOMPARE(form.Preferences().ImageInfoOptions & 0x1C, 0x04);
}

void TImageFormTest::DuplicateTakesThePictureAndTheParameters()
{
    testing::TEditorScratch scratch;
    WritePreferences(scratch);
    TSettingsStore store(scratch.SettingsFile());
    THeadlessMessageBoxes boxes;
    TMainForm form(store, boxes, {"lumbrisk"});
    TImageForm* original = OpenAndProcess(form, CopySample(scratch, "harbour.jpg"));
    QVERIFY(original != nullptr);
    // Quality 40 and progressive encoding are set so the duplicate can show it took the edited
    // parameters.
    original->Document().ChangeSettings()->Profile().LumQuality = 40;
    original->Document().ChangeSettings()->Profile().ChromQuality = 40;
    form.Action(TCommand::OptProg)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!original->HasChanges() && !original->Busy(), kProcessWait);
    // The zoom is changed after processing so the duplicate must take it from the window's current
    // state.
    original->Views().SetZoom(50);

    // Duplicating is enabled only once the window is ready, so the test waits for it.
    QTRY_VERIFY_WITH_TIMEOUT(form.Action(TCommand::WindowDupl)->isEnabled(), kProcessWait);
    form.Action(TCommand::WindowDupl)->trigger();
    QCOMPARE(form.ImageForms().size(), std::size_t(2));
    // The duplicate becomes the active window.
    TImageForm* copy = form.ActiveImageForm();
    QVERIFY(copy != original);
    QCOMPARE(copy->FileName(), original->FileName());
    QVERIFY(copy->HasJPEGSource());
    QCOMPARE(copy->SourceInfo().FileSize, original->SourceInfo().FileSize);
    QCOMPARE(copy->Views().Zoom(), 50);
    QCOMPARE(copy->Document().Settings().Profile().LumQuality, uint8_t(40));
    // The duplicate runs its own compression; with the same picture and parameters it must give
    // the same stream.
    QTRY_VERIFY_WITH_TIMEOUT(copy->ResultSize() > 0 && !copy->Busy() && !copy->HasChanges(), kProcessWait);
    QVERIFY(copy->WorkingPicture().Width() == original->WorkingPicture().Width());
    QVERIFY(copy->Document().Data()->Bytes == original->Document().Data()->Bytes);
    QVERIFY(boxes.Shown().empty());
}

void TImageFormTest::LowTargetIsWarnedAboutWhenProcessingStarts()
{
    testing::TEditorScratch scratch;
    WritePreferences(scratch);
    TSettingsStore store(scratch.SettingsFile());
    THeadlessMessageBoxes boxes;
    TMainForm form(store, boxes, {"lumbrisk"});
    TImageForm* window = OpenAndProcess(form, CopySample(scratch, "meadow.png"));
    QVERIFY(window != nullptr);
    QVERIFY(boxes.InfoCBoxRequests().empty());

    TJPEGImage& document = window->Document();
    // A held target given as a ratio of 150 is set directly on the document, then processed.
    document.ChangeSettings()->SetTargetHeld(true);
    document.ChangeSettings()->SetTargetKind(TTargetKind::Ratio);
    document.SetRatio(150);
    window->MarkChanged(true);
    QTRY_VERIFY_WITH_TIMEOUT(!window->HasChanges() && !window->Busy(), kProcessWait);
    // The warning is a checkbox question, asked once when the run starts.
    QCOMPARE(boxes.InfoCBoxRequests().size(), std::size_t(1));
    QCOMPARE(boxes.InfoCBoxRequests().front().Text, LowTargetWarningText());
}

void TImageFormTest::AResizeStepResamplesTheSourceBeforeCompressing()
{
    testing::TEditorScratch scratch;
    WritePreferences(scratch);
    const std::string file = WriteBusyJPEG(scratch, "big.jpg", 1200, 900);
    TSettingsStore store(scratch.SettingsFile());
    THeadlessMessageBoxes boxes;
    TMainForm form(store, boxes, {"lumbrisk"});
    QPointer<TImageForm> window = OpenAndProcess(form, file);
    QVERIFY(window != nullptr);

    // Half size, by percent of the source.
    TJPEGImage& document = window->Document();
    // 50 % in both directions turns the 1200 x 900 source into 600 x 450.
    document.ChangeSettings()->Profile().Resampling.ResamplingWidth = 50;
    document.ChangeSettings()->Profile().Resampling.ResamplingHeight = 50;
    document.ChangeSettings()->Profile().Resampling.ResamplingWUnits = ruPercent;
    document.ChangeSettings()->Profile().Resampling.ResamplingHUnits = ruPercent;
    document.ChangeSettings()->Profile().Resampling.ResamplingFidLevel = 256;
    // The resize step is added to the document's list; its index is kept to check it afterwards.
    const int32_t resize = document.Modifiers().AddModification(mtResize, 0, 0, 0, false, true);
    window->MarkChanged(true);
    window->SetForceProcess();
    // Either the resampling phase is seen or it has already finished, since a fast run can pass
    // the phase between polls.
    QTRY_VERIFY_WITH_TIMEOUT(window->Phase() == TImagePhase::Resampling || window->WorkingPicture().Width() == 600,
                             kProcessWait);
    QTRY_VERIFY_WITH_TIMEOUT(!window->HasChanges() && !window->Busy(), kProcessWait);
    QCOMPARE(window->WorkingPicture().Width(), 600);
    QCOMPARE(window->WorkingPicture().Height(), 450);
    // The step is marked applied once the run has used it.
    QVERIFY(document.Modifiers().Item(resize).Applied);
    const TJPEGHeader header = ReadJPEGHeader(document.Data()->Bytes);
    // The written JPEG carries the resampled size, not the source's.
    QCOMPARE(static_cast<int>(header.Width), 600);
    QCOMPARE(static_cast<int>(header.Height), 450);
    QVERIFY(boxes.Shown().empty());
}

void TImageFormTest::HandStepsLeaveTheListAndTheRestIsCarriedOut()
{
    testing::TEditorScratch scratch;
    WritePreferences(scratch);
    TSettingsStore store(scratch.SettingsFile());
    THeadlessMessageBoxes boxes;
    TMainForm form(store, boxes, {"lumbrisk"});
    QPointer<TImageForm> window = OpenAndProcess(form, CopySample(scratch, "meadow.png"));
    QVERIFY(window != nullptr);
    const TBitmap before = window->WorkingPicture();

    // A red-eye step older than the brightness, a crop newer: both wait for the user's hand.
    TJPEGImage& document = window->Document();
    // Three steps are added: red-eye, brightness, crop; only brightness is carried out by the run.
    document.Modifiers().AddModification(mtRedEyes, 5, 5, 3, false, false);
    document.Modifiers().AddModification(mtBrightness, 40, 0, 0, false, false);
    document.Modifiers().AddModification(mtCrop, 2, 2, 20, false, false);
    window->MarkChanged(true);
    window->SetForceProcess();
    QTRY_VERIFY_WITH_TIMEOUT(!window->HasChanges() && !window->Busy(), kProcessWait);
    // The red-eye and crop steps left the list; only the brightness step remains.
    QCOMPARE(document.Modifiers().Count(), 1);
    QCOMPARE(document.Modifiers().Item(1).ModifyType, uint8_t(mtBrightness));
    QVERIFY(document.Modifiers().Item(1).Applied);
    // The width is unchanged, so the crop did not run; the changed pixels show the brightness did.
    QCOMPARE(window->WorkingPicture().Width(), before.Width());
    QVERIFY(!testing::SamePixels(window->WorkingPicture(), before));
    // A result was still made after the hand steps were dropped.
    QVERIFY(window->ResultSize() > 0);
    QVERIFY(boxes.Shown().empty());
}

}  // namespace lumbrisk

LUMBRISK_QT_TEST(lumbrisk::TImageFormTest)
#include "image_form_test.moc"
