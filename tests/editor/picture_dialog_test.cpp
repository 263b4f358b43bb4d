// The picture dialogs: the remembered folders and their store values, the information panel as
// the selection moves (facts, preview, cross-fade, unit options), "Select all", and the main
// window's use of the open dialog.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "common/headless_message_boxes.h"
#include "common/rounding.h"
#include "editor/main_window.h"
#include "editor/picture_dialog.h"
#include "editor/picture_info_panel.h"
#include "editor/recent_folders.h"
#include "tests/common/resident_peak.h"
#include "tests/editor/editor_test_support.h"
#include "tests/imaging/crafted_pictures.h"
#include "tests/editor/qt_test_registry.h"

namespace lumbrisk {

namespace {

using TFolders = std::vector<std::string>;

// A uniform picture written by Qt's own writers (the format follows the name).
void WritePicture(const std::string& path, int width, int height, QColor colour)
{
    // Every pixel gets the same colour. QImage::save takes the format from the file's suffix when
    // none is given.
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(colour);
    QVERIFY(image.save(QString::fromStdString(path)));
}

void WriteText(const std::string& path, const std::string& text)
{
    // Binary mode writes the bytes as given, with no newline translation, so the file size equals
    // the text's length.
    std::ofstream(path, std::ios::binary) << text;
}

// As a click in the file list would: the name goes into the dialog's file name box.
void Select(TPictureDialog& dialog, const std::string& path)
{
    // Setting the name is what makes the information panel start a read; callers that need the
    // result wait for it.
    dialog.selectFile(QString::fromStdString(path));
}

// The panel reads off the user-interface thread; its result arrives through the event loop.
bool ReadComesBack(const TPictureInfoPanel& panel)
{
    // qWaitFor keeps processing events until the panel stops reading, and gives false after 60
    // seconds, so a stuck read fails the check rather than hanging the run.
    return QTest::qWaitFor([&panel] { return !panel.IsReading(); }, 60000);
}

// As a click in the file list, and the read come back.
void SelectAndRead(TPictureDialog& dialog, const std::string& path)
{
    Select(dialog, path);
    QVERIFY(ReadComesBack(*dialog.InfoPanel()));
}

QAction* MenuAction(QMenu* menu, const QString& text)
{
    // Searches depth first through submenus and returns the first action whose text matches
    // exactly, ampersand included; nullptr when there is none.
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
        if (action->menu() != nullptr)
            if (QAction* found = MenuAction(action->menu(), text))
                return found;
    }
    return nullptr;
}

// Blue, green, red of the preview pixel at (x, y).
std::array<uint8_t, 3> PixelAt(const TBitmap& bitmap, int x, int y)
{
    // Takes 3 bytes per pixel with blue first and checks no bounds, so x and y must lie inside the
    // bitmap.
    const uint8_t* pixel = bitmap.ScanLine(y) + 3 * x;
    return {pixel[0], pixel[1], pixel[2]};
}

bool SamePixels(const TBitmap& first, const TBitmap& second)
{
    // Equal stride and height, then a byte compare of the whole buffer, padding at the row ends
    // included.
    return first.BytesPerLine() == second.BytesPerLine() && first.Height() == second.Height() &&
           std::memcmp(first.Memory(), second.Memory(), static_cast<size_t>(first.BytesPerLine()) * first.Height()) ==
               0;
}

}  // namespace

class TPictureDialogTest : public QObject {
    Q_OBJECT

private slots:
    void ReadingRecentFoldersStopsAtTheFirstEmptyValue();
    void ChoosingAFolderMovesItUpAndSharesItWithTheOtherDialog();
    void WritingNumbersOnlyTheNonEmptyEntries();
    void PreviewPlacement_data();
    void PreviewPlacement();
    void TextFileShowsNoneAndOnlyItsFileFacts();
    void PictureShowsItsFactsAndPreview();
    void TheSameNameTwiceDoesNothing();
    void PictureOverTheLimitIsNotDecodedAndSaysSo();
    void NewerSelectionSupersedesTheReadBeforeIt();
    void FastLineUnchecksTheSlowLine();
    void PreviewAppearsAtOnceWithoutSmoothAppearing();
    void PreviewFadesInOverFourteenSteps();
    void SelectAllTakesTheFolderAndItsSubfolders();
    void RecentFoldersListShowsTheFirstEntry();
    void FirstQuotedName_data();
    void FirstQuotedName();
    void SeveralChosenNamesShowTheFirst();
    void MainWindowKeepsTheOpenDialogsFolders();
    void SaveDialogAddsTheDefaultExtension();
};

// The open list reads nothing because its first value is empty, even though a second one is
// stored; the save list reads both of its values.
void TPictureDialogTest::ReadingRecentFoldersStopsAtTheFirstEmptyValue()
{
    testing::TEditorScratch scratch;
    {
        TSettingsStore store(scratch.SettingsFile());
        store.Open(kLumbriskKeyPath);
        // The empty first value is what stops the read of the open list.
        store.WriteString("RecentOpenDir1", "");
        store.WriteString("RecentOpenDir2", "/photos/second");
        store.WriteString("RecentSaveDir1", "/results/one");
        store.WriteString("RecentSaveDir2", "/results/two");
        store.WriteString("SaveDir", "/results/one");
        store.WriteInteger("FileDialogOptions", 6);
        // The writing store is closed in its own scope before a second store opens the file for
        // reading.
        store.Close();
    }
    TSettingsStore store(scratch.SettingsFile());
    TPictureDialogFolders folders;
    folders.Load(store);
    QVERIFY(folders.Open.Recent.empty());
    QCOMPARE(folders.Save.Recent, (TFolders{"/results/one", "/results/two"}));
    QCOMPARE(folders.Open.StartFolder, std::string());
    // The start folder of the open dialog stays empty because no OpenDir value was written.
    QCOMPARE(folders.ExportFolder, std::string("/results/one"));  // the save folder when none is stored
    // One stored options value serves both dialogs.
    QCOMPARE(folders.Open.Options, 6);
    QCOMPARE(folders.Save.Options, 6);
}

// A folder chosen in one dialog goes to the front of that dialog's list and is added at the end of
// the other's list when absent; that dialog's start folder is set, and its options are copied to
// the other dialog.
void TPictureDialogTest::ChoosingAFolderMovesItUpAndSharesItWithTheOtherDialog()
{
    TPictureDialogFolders folders;
    folders.Open.Recent = {"/a", "/b", "/c"};
    folders.Save.Recent = {"/x", "/b"};
    folders.Open.Options = kSizeInKBytesOption;

    folders.ChosenInOpen("/c");
    // /c moves up from third place, and /a and /b keep their order behind it.
    QCOMPARE(folders.Open.Recent, (TFolders{"/c", "/a", "/b"}));
    // /b is already in the save list, so only /c is appended.
    QCOMPARE(folders.Save.Recent, (TFolders{"/x", "/b", "/c"}));
    QCOMPARE(folders.Open.StartFolder, std::string("/c"));
    QCOMPARE(folders.Save.Options, kSizeInKBytesOption);

    folders.Save.Options = kRatioAsBppOption;
    folders.ChosenInSave("/new");
    QCOMPARE(folders.Save.Recent, (TFolders{"/new", "/x", "/b", "/c"}));
    QCOMPARE(folders.Open.Recent, (TFolders{"/c", "/a", "/b", "/new"}));
    QCOMPARE(folders.Save.StartFolder, std::string("/new"));
    // Choosing in the save dialog leaves the open dialog's start folder where it was.
    QCOMPARE(folders.Open.StartFolder, std::string("/c"));
    QCOMPARE(folders.Open.Options, kRatioAsBppOption);
}

// The empty middle entry is skipped, so "/a" and "/c" become the first and second values and no
// third is written. A fourth value left from before is not removed.
void TPictureDialogTest::WritingNumbersOnlyTheNonEmptyEntries()
{
    testing::TEditorScratch scratch;
    {
        TSettingsStore store(scratch.SettingsFile());
        store.Open(kLumbriskKeyPath);
        store.WriteString("RecentOpenDir4", "/left/from/an/earlier/run");
        store.Close();
    }
    TPictureDialogFolders folders;
    folders.Open.Recent = {"/a", "", "/c"};
    folders.Open.Options = kHidePreviewOption;
    folders.Save.Options = kRatioAsBppOption;
    {
        TSettingsStore store(scratch.SettingsFile());
        folders.Store(store);
        store.Close();
    }
    TSettingsStore store(scratch.SettingsFile());
    store.Open(kLumbriskKeyPath);
    QCOMPARE(store.ReadString("RecentOpenDir1"), std::string("/a"));
    QCOMPARE(store.ReadString("RecentOpenDir2"), std::string("/c"));
    QVERIFY(!store.ValueExists("RecentOpenDir3"));
    QCOMPARE(store.ReadString("RecentOpenDir4"), std::string("/left/from/an/earlier/run"));
    // Only the open dialog's options are written, so the save dialog's different value never
    // reaches the store.
    QCOMPARE(store.ReadInteger("FileDialogOptions", -1), kHidePreviewOption);  // the open dialog's
}

// Each expected rectangle is the picture's size after scaling, centred in a box 160 wide and 174
// high, as the rows bear out. At its own size, 100 × 50 sits at (160 − 100) / 2 = 30 and (174 −
// 50) / 2 = 62.
void TPictureDialogTest::PreviewPlacement_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("fullScale");
    QTest::addColumn<QRect>("expected");  // left, top, width, height
    QTest::newRow("small picture at its own size") << 100 << 50 << true << QRect(30, 62, 100, 50);
    // Without full scale the 100 × 50 picture is scaled up to the box's width: 160 × 80, top (174
    // − 80) / 2 = 47.
    QTest::newRow("small preview decode fills the width") << 100 << 50 << false << QRect(0, 47, 160, 80);
    // 400 × 100 scaled to width 160 gives height 40, top (174 − 40) / 2 = 67.
    QTest::newRow("wide picture") << 400 << 100 << true << QRect(0, 67, 160, 40);
    // 50 × 300 scaled to height 174 gives width 50 × 174 / 300 = 29, left (160 − 29) / 2 = 65
    // after truncation.
    QTest::newRow("tall picture") << 50 << 300 << true << QRect(65, 0, 29, 174);
    // A square is fitted to the height, 174 × 174, which is wider than the box, so centring gives
    // a left of (160 − 174) / 2 = −7.
    QTest::newRow("square overhangs the narrow box") << 348 << 348 << true << QRect(-7, 0, 174, 174);
}

void TPictureDialogTest::PreviewPlacement()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, fullScale);
    QFETCH(QRect, expected);
    // PreviewRect returns a TRect, turned into a QRect here so that QCOMPARE can print both sides
    // when they differ.
    const TRect place = PreviewRect(width, height, fullScale);
    QCOMPARE(QRect(place.Left, place.Top, place.Width(), place.Height()), expected);
}

// A file that is not a picture shows no preview, and only its name, size and date lines are
// enabled; the panel's Open action stays disabled.
void TPictureDialogTest::TextFileShowsNoneAndOnlyItsFileFacts()
{
    testing::TEditorScratch scratch;
    const std::string notes = scratch.Path() + "/notes.txt";
    // "not a picture at all\n" is 21 bytes, the size checked below.
    WriteText(notes, "not a picture at all\n");
    TPictureDialog dialog(TPictureDialogMode::Open);
    SelectAndRead(dialog, notes);

    const TPictureInfoPanel& panel = *dialog.InfoPanel();
    QVERIFY(!panel.ShowsPicture());
    const TPictureInfoTexts& texts = panel.Texts();
    QCOMPARE(texts.FileName.Value, std::string("notes.txt"));
    QCOMPARE(texts.FileSize.Value, std::string("21"));
    QVERIFY(texts.Modified.Enabled);
    for (const TInfoLine* line : {&texts.Ratio, &texts.Width, &texts.Height, &texts.PixelFormat, &texts.FormatName})
        QVERIFY2(!line->Enabled, line->Caption.c_str());
    // "(None)" on the button face: nothing but the face and the text colours in the box.
    const auto face = PixelAt(panel.NewPreview(), 2, 2);
    QCOMPARE(PixelAt(panel.NewPreview(), kPreviewBoxWidth / 2 - 60, kPreviewBoxHeight - 3), face);
    // MenuAction is dereferenced directly, so a renamed action fails this test by crashing it.
    QVERIFY(!MenuAction(panel.OptionsMenu(), QStringLiteral("&Open"))->isEnabled());
}

// A 200 × 100 red PNG enables its size and ratio lines, draws a red preview and enables the
// panel's Open action.
void TPictureDialogTest::PictureShowsItsFactsAndPreview()
{
    testing::TEditorScratch scratch;
    const std::string picture = scratch.Path() + "/red.png";
    WritePicture(picture, 200, 100, QColor(255, 0, 0));
    TPictureDialog dialog(TPictureDialogMode::Open);
    SelectAndRead(dialog, picture);

    const TPictureInfoPanel& panel = *dialog.InfoPanel();
    QVERIFY(panel.ShowsPicture());
    QCOMPARE(panel.Texts().Width.Value, std::string("200"));
    QCOMPARE(panel.Texts().Height.Value, std::string("100"));
    QVERIFY(panel.Texts().Ratio.Enabled);
    QCOMPARE(panel.Info().FormatIndex, uint8_t{8});
    // Scaled to the box's width: 160 × 80 from row 47; red inside, the button face above.
    using TBgr = std::array<uint8_t, 3>;
    // PixelAt returns blue, green, red, so {0, 0, 255} is pure red.
    QCOMPARE(PixelAt(panel.NewPreview(), 80, 87), (TBgr{0, 0, 255}));
    // Column 1 lies near the preview's left edge, which holds red because the scaled picture fills
    // the box's width.
    QCOMPARE(PixelAt(panel.NewPreview(), 1, 48), (TBgr{0, 0, 255}));
    QVERIFY(PixelAt(panel.NewPreview(), 80, 20) != (TBgr{0, 0, 255}));
    QVERIFY(MenuAction(panel.OptionsMenu(), QStringLiteral("&Open"))->isEnabled());
}

// Selecting the name already shown starts no read, even after the file changed on disk; only
// selecting another file and then coming back reads it again.
void TPictureDialogTest::TheSameNameTwiceDoesNothing()
{
    testing::TEditorScratch scratch;
    const std::string first = scratch.Path() + "/first.png";
    const std::string second = scratch.Path() + "/second.png";
    WritePicture(first, 40, 30, Qt::blue);
    WritePicture(second, 20, 10, Qt::green);
    TPictureDialog dialog(TPictureDialogMode::Open);
    SelectAndRead(dialog, first);
    QCOMPARE(dialog.InfoPanel()->Info().PixelWidth, 40);

    // The file is rewritten at a new size, so a read at this point would show up as width 60.
    WritePicture(first, 60, 50, Qt::blue);
    Select(dialog, first);
    QVERIFY(!dialog.InfoPanel()->IsReading());
    QCOMPARE(dialog.InfoPanel()->Info().PixelWidth, 40);

    // This selection is not waited for, and the next one replaces it.
    Select(dialog, second);
    SelectAndRead(dialog, first);
    QCOMPARE(dialog.InfoPanel()->Info().PixelWidth, 60);
}

// A 300 KB PNG of 16384 x 16383 pixels (about 3.7 GB to process) under the default limit of
// 2 GB: the selection returns before anything is read, the read comes back through the event
// loop, the picture is never decoded and a line says why, as accessible text too. A sparse
// file of 3 GB gets the same line for its size.
void TPictureDialogTest::PictureOverTheLimitIsNotDecodedAndSaysSo()
{
    testing::TEditorScratch scratch;
    const std::string bomb = scratch.Path() + "/bomb.png";
    // A PNG that declares 16384 × 16383 pixels in a small file.
    const test::TBytes bytes = test::GreyPngBomb(16384, 16383);
    std::ofstream(bomb, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    TPictureDialog dialog(TPictureDialogMode::Open);
    const TPictureInfoPanel& panel = *dialog.InfoPanel();
    // Starts true, so the check below can pass only if the value was measured inside the lambda.
    bool readBeforeReturn = true;
    bool cameBack = false;
    // PeakResidentGrowth reports how much the process's peak resident memory grew while the lambda
    // ran; a decoded picture of this size would go far past the bound below.
    const int64_t growth = testing::PeakResidentGrowth([&] {
        Select(dialog, bomb);
        // Right after Select returns, the panel must still be reading and must not yet show the
        // file name; otherwise the read ran before the return.
        readBeforeReturn = !panel.IsReading() || panel.Texts().FileName.Enabled;
        cameBack = ReadComesBack(panel);
    });
    QVERIFY(!readBeforeReturn);
    QVERIFY(cameBack);
    // 64 << 20 is 64 MiB.
    QVERIFY2(growth < (64 << 20), std::to_string(growth).c_str());

    QVERIFY2(panel.LimitLine().startsWith(QStringLiteral("The picture is too large to process (16384 x 16383 pixels")),
             qPrintable(panel.LimitLine()));
    const auto* line = panel.findChild<QLabel*>(QStringLiteral("PreviewLimitLine"));
    QVERIFY(line != nullptr && !line->isHidden());
    // The accessible name carries the same text, so screen readers get the reason as well.
    QCOMPARE(line->accessibleName(), panel.LimitLine());
    QVERIFY(!panel.ShowsPicture());
    QCOMPARE(panel.Texts().FileName.Value, std::string("bomb.png"));
    // The size line shows the raw byte count of the file.
    QCOMPARE(panel.Texts().FileSize.Value, std::to_string(bytes.size()));
    QVERIFY(!panel.Texts().Width.Enabled);

    // A sparse file of 3 GB is refused by its size before a byte of it is read.
    const std::string sparse = scratch.Path() + "/sparse.png";
    // Only the first 64 bytes of the PNG are written; resize_file then extends the file to 3 GiB
    // (3 << 30 bytes) with zeros.
    std::ofstream(sparse, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 64);
    std::filesystem::resize_file(sparse, uintmax_t{3} << 30);
    SelectAndRead(dialog, sparse);
    // The message for an oversized file names its full path.
    QVERIFY2(panel.LimitLine().startsWith(QStringLiteral("The file ") + QString::fromStdString(sparse) +
                                          QStringLiteral(" is too large to process")),
             qPrintable(panel.LimitLine()));

    const std::string small = scratch.Path() + "/small.png";
    WritePicture(small, 20, 10, Qt::green);
    SelectAndRead(dialog, small);
    // A normal picture afterwards clears the message and hides the same label found above.
    QVERIFY(panel.LimitLine().isEmpty());
    QVERIFY(line->isHidden());
}

// The read of a file chosen before is not shown once another file is chosen, whichever read
// comes back first.
void TPictureDialogTest::NewerSelectionSupersedesTheReadBeforeIt()
{
    testing::TEditorScratch scratch;
    const std::string large = scratch.Path() + "/large.png";
    const std::string small = scratch.Path() + "/small.png";
    WritePicture(large, 3000, 2000, Qt::blue);
    WritePicture(small, 30, 20, Qt::red);
    TPictureDialog dialog(TPictureDialogMode::Open);
    // Selected without waiting, so its read may still be running when the next selection is made.
    Select(dialog, large);
    SelectAndRead(dialog, small);
    // One read runs at a time and its result is posted before the next read starts, so a result
    // of the first read came through the event loop before the second's: dropped, then replaced.
    const TPictureInfoPanel& panel = *dialog.InfoPanel();
    QCOMPARE(panel.Info().PixelWidth, 30);
    QCOMPARE(panel.Texts().FileName.Value, std::string("small.png"));
}

// The two download-time options exclude each other, triggering a checked one clears it, the size
// caption follows the option, and each trigger emits OptionsChanged once.
void TPictureDialogTest::FastLineUnchecksTheSlowLine()
{
    testing::TEditorScratch scratch;
    const std::string picture = scratch.Path() + "/photo.png";
    WritePicture(picture, 64, 64, Qt::gray);
    TPictureDialog dialog(TPictureDialogMode::Open);
    SelectAndRead(dialog, picture);
    TPictureInfoPanel& panel = *dialog.InfoPanel();
    QSignalSpy changes(&panel, &TPictureInfoPanel::OptionsChanged);
    QAction* slow = MenuAction(panel.OptionsMenu(), QStringLiteral("Download Time at &28.8 Kbit"));
    QAction* fast = MenuAction(panel.OptionsMenu(), QStringLiteral("Download Time at &56 KBit"));
    QVERIFY(slow != nullptr && fast != nullptr);

    slow->trigger();
    // The options equal the slow flag alone, so the menu set no other bit.
    QCOMPARE(panel.Options(), kDownloadTimeSlowOption);
    QVERIFY(slow->isChecked());
    fast->trigger();
    QCOMPARE(panel.Options(), kDownloadTimeFastOption);
    QVERIFY(fast->isChecked());
    QVERIFY(!slow->isChecked());
    // With a download-time option on, the size line's caption ends with ", sec):".
    QVERIFY(QString::fromStdString(panel.Texts().FileSize.Caption).endsWith(QStringLiteral(", sec):")));
    fast->trigger();  // a checked one clears itself
    QCOMPARE(panel.Options(), 0);
    QCOMPARE(panel.Texts().FileSize.Caption, std::string("File Size (bytes):"));
    // Three triggers, three signals: no change is silent or reported twice.
    QCOMPARE(changes.count(), 3);
}

// With smooth appearing off, the new preview is on screen as soon as the read comes back, with no
// fade under way.
void TPictureDialogTest::PreviewAppearsAtOnceWithoutSmoothAppearing()
{
    testing::TEditorScratch scratch;
    const std::string picture = scratch.Path() + "/photo.jpg";
    WritePicture(picture, 120, 90, QColor(20, 200, 40));
    TPictureDialog dialog(TPictureDialogMode::Open);
    TDialogFolders folders;
    folders.Options = kSmoothAppearingOffOption;
    dialog.SetFolders(folders);
    SelectAndRead(dialog, picture);
    const TPictureInfoPanel& panel = *dialog.InfoPanel();
    QVERIFY(panel.ShowsPicture());
    QVERIFY(!panel.IsFading());
    QCOMPARE(panel.FadePercent(), 0);
    QVERIFY(SamePixels(panel.PreviewOnScreen(), panel.NewPreview()));
}

// A new preview starts a fade at 100 percent with the old box still on screen; each step lowers
// the percentage by 7, and a final step ends it at 0 with the new preview in place.
void TPictureDialogTest::PreviewFadesInOverFourteenSteps()
{
    testing::TEditorScratch scratch;
    const std::string picture = scratch.Path() + "/white.png";
    WritePicture(picture, 160, 100, Qt::white);
    TPictureDialog dialog(TPictureDialogMode::Open);
    TPictureInfoPanel& panel = *dialog.InfoPanel();
    // At construction there is nothing to fade from, so the empty box is shown without a fade.
    QVERIFY(!panel.IsFading());  // the empty box is shown at once
    const TBitmap before = panel.PreviewOnScreen();
    SelectAndRead(dialog, picture);
    QVERIFY(panel.IsFading());
    QCOMPARE(panel.FadePercent(), 100);
    QVERIFY(SamePixels(panel.PreviewOnScreen(), before));

    // The steps are driven here rather than by the 30 ms timer, so no timing is involved.
    std::vector<int> percents;
    // The bound of 20 ends the loop if the fade never stops, so a fault shows as a wrong list
    // instead of a hang.
    while (panel.IsFading() && percents.size() < 20) {
        panel.StepFade();
        percents.push_back(panel.FadePercent());
        // The percentage is the weight of what was shown before: at 51 the green channel is 255 +
        // (face − 255) × 0.51, rounded half to even. For a face of 240 that is 247.35, giving 247.
        if (panel.FadePercent() == 51) {
            // About halfway from the white picture back to the face shown before.
            const int face = PixelAt(before, 5, 87)[1];
            QCOMPARE(int(PixelAt(panel.PreviewOnScreen(), 5, 87)[1]),
                     int(RoundHalfEven(255 + (face - 255) * 51 / 100.0L)));
        }
    }
    // Fourteen steps of 7 take 100 down to 2, and the fifteenth stops at 0 instead of going below
    // it.
    QCOMPARE(percents, (std::vector<int>{93, 86, 79, 72, 65, 58, 51, 44, 37, 30, 23, 16, 9, 2, 0}));
    QVERIFY(SamePixels(panel.PreviewOnScreen(), panel.NewPreview()));
}

// Select all accepts the dialog with its folder and every picture in it and in its subfolders; the
// text file is not among them.
void TPictureDialogTest::SelectAllTakesTheFolderAndItsSubfolders()
{
    testing::TEditorScratch scratch;
    const std::string folder = scratch.Path() + "/shots";
    std::filesystem::create_directories(folder + "/sub");
    WritePicture(folder + "/a.jpg", 8, 8, Qt::red);
    WritePicture(folder + "/b.jpg", 8, 8, Qt::green);
    WritePicture(folder + "/sub/c.png", 8, 8, Qt::blue);
    WriteText(folder + "/notes.txt", "text");

    TPictureDialog dialog(TPictureDialogMode::SelectMultiple);
    TDialogFolders folders;
    folders.StartFolder = folder;
    dialog.SetFolders(folders);
    QCOMPARE(dialog.labelText(QFileDialog::Accept), QStringLiteral("Select"));
    // Select all stays disabled until the subfolders box is checked.
    QVERIFY(!dialog.SelectAllButton()->isEnabled());
    dialog.SubfoldersBox()->setChecked(true);
    QVERIFY(dialog.SelectAllButton()->isEnabled());

    // open() shows the dialog and returns at once, so the click below can be made from the test
    // itself.
    dialog.open();
    QTest::mouseClick(dialog.SelectAllButton(), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(dialog.SelectedAll());
    QCOMPARE(dialog.Folder(), folder);
    const std::vector<std::string>& files = dialog.Files();
    QCOMPARE(files.size(), size_t{3});
    // Files of the folder itself may come in either order, so they are compared as a set; the
    // subfolder's file comes after them.
    QCOMPARE((std::set<std::string>{files[0], files[1]}),
             (std::set<std::string>{folder + "/a.jpg", folder + "/b.jpg"}));
    QCOMPARE(files[2], folder + "/sub/c.png");
}

// In the save dialog the recent list shows its first entry, there is no this-folder box, and
// picking an entry moves the dialog to that folder.
void TPictureDialogTest::RecentFoldersListShowsTheFirstEntry()
{
    testing::TEditorScratch scratch;
    TPictureDialog dialog(TPictureDialogMode::Save);
    TDialogFolders folders;
    folders.Recent = {scratch.Path(), "/somewhere/else"};
    dialog.SetFolders(folders);
    QCOMPARE(dialog.RecentFoldersList()->count(), 2);
    QCOMPARE(dialog.RecentFoldersList()->currentText(), QString::fromStdString(scratch.Path()));
    QVERIFY(dialog.ThisFolderBox() == nullptr);

    // The signal is emitted directly, as a pick in the list would emit it.
    emit dialog.RecentFoldersList()->activated(0);
    QCOMPARE(dialog.directory().absolutePath(), QString::fromStdString(scratch.Path()));
}

// Plain text is returned unchanged; otherwise the first quoted name comes back without its quotes,
// joined to any text before it, and an unclosed quote gives the rest of the text.
void TPictureDialogTest::FirstQuotedName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("first");
    QTest::newRow("plain name") << "photo.jpg"
                                << "photo.jpg";
    QTest::newRow("two quoted names") << "\"a.jpg\" \"b.jpg\""
                                      << "a.jpg";
    QTest::newRow("text before the quote") << "/shots/\"a b.jpg\" \"c.jpg\""
                                           << "/shots/a b.jpg";
    QTest::newRow("unclosed quote") << "\"half.jpg"
                                    << "half.jpg";
}

void TPictureDialogTest::FirstQuotedName()
{
    QFETCH(QString, text);
    QFETCH(QString, first);
    QCOMPARE(QString::fromStdString(lumbrisk::FirstQuotedName(text.toStdString())), first);
}

// Typing several quoted names shows the first one, resolved against the dialog's folder; clearing
// the box leaves the name line disabled.
void TPictureDialogTest::SeveralChosenNamesShowTheFirst()
{
    testing::TEditorScratch scratch;
    WritePicture(scratch.Path() + "/one.png", 30, 20, Qt::yellow);
    WritePicture(scratch.Path() + "/two.png", 50, 20, Qt::yellow);
    TPictureDialog dialog(TPictureDialogMode::SelectMultiple);
    dialog.setDirectory(QString::fromStdString(scratch.Path()));
    auto* nameEdit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(nameEdit != nullptr);
    // Text typed into the dialog's name box starts a read with no selectFile call.
    nameEdit->setText(QStringLiteral("\"one.png\" \"two.png\""));
    QVERIFY(ReadComesBack(*dialog.InfoPanel()));
    QCOMPARE(dialog.InfoPanel()->Info().FileName, scratch.Path() + "/one.png");
    QCOMPARE(dialog.InfoPanel()->Info().PixelWidth, 30);
    nameEdit->clear();
    QVERIFY(ReadComesBack(*dialog.InfoPanel()));
    QVERIFY(!dialog.InfoPanel()->Texts().FileName.Enabled);
}

// "&Open..." shows the open dialog with the stored folder, recent list and options; the chosen
// file is queued and its folder heads the open list, joins the save list and is stored at exit.
void TPictureDialogTest::MainWindowKeepsTheOpenDialogsFolders()
{
    testing::TEditorScratch scratch;
    const std::string folder = scratch.Path() + "/photos";
    std::filesystem::create_directories(folder);
    const std::string picture = folder + "/pick.png";
    WritePicture(picture, 20, 20, Qt::red);
    {
        TSettingsStore store(scratch.SettingsFile());
        store.Open(kLumbriskKeyPath);
        store.WriteString("OpenDir", folder);
        store.WriteString("RecentOpenDir1", "/earlier");
        store.WriteString("RecentSaveDir1", "/results");
        store.WriteInteger("FileDialogOptions", kSizeInKBytesOption);
        store.Close();
    }
    TSettingsStore store(scratch.SettingsFile());
    THeadlessMessageBoxes boxes;
    {
        // The window's scope ends before the store is read back below, so what it stores at exit
        // is on file by then.
        TMainForm window(store, boxes, {"lumbrisk"});
        QString shownFolder;
        QString firstRecent;
        int32_t shownOptions = -1;
        // The dialog runs its own event loop; the file is chosen from inside it.
        std::function<void()> choose = [&] {
            TPictureDialog* dialog = nullptr;
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<TPictureDialog*>(widget); found != nullptr && found->isVisible())
                    dialog = found;
            if (dialog == nullptr) {
                // No visible dialog yet: schedule another try 20 ms later. The callback captures
                // the test's locals by reference; they stay valid because trigger does not return
                // until the dialog closes.
                QTimer::singleShot(20, choose);
                return;
            }
            shownFolder = dialog->directory().absolutePath();
            firstRecent = dialog->RecentFoldersList()->itemText(0);
            shownOptions = dialog->Options();
            dialog->selectFile(QString::fromStdString(picture));
            QVERIFY(ReadComesBack(*dialog->InfoPanel()));  // "&Open" waits for a picture
            // Triggering the panel's Open closes the dialog, which lets trigger return.
            MenuAction(dialog->InfoPanel()->OptionsMenu(), QStringLiteral("&Open"))->trigger();
        };
        // Scheduled before trigger, since trigger returns only after the dialog has closed.
        QTimer::singleShot(0, choose);
        window.Action(TCommand::FileOpen)->trigger();
        QCOMPARE(shownFolder, QString::fromStdString(folder));
        QCOMPARE(firstRecent, QStringLiteral("/earlier"));
        QCOMPARE(shownOptions, kSizeInKBytesOption);
        QCOMPARE(std::vector<std::string>(window.QueuedFiles().begin(), window.QueuedFiles().end()),
                 std::vector<std::string>{picture});
    }
    TSettingsStore stored(scratch.SettingsFile());
    stored.Open(kLumbriskKeyPath);
    QCOMPARE(stored.ReadString("OpenDir"), folder);
    // The chosen folder heads the open list, and the stored earlier entry moves down to second
    // place.
    QCOMPARE(stored.ReadString("RecentOpenDir1"), folder);
    QCOMPARE(stored.ReadString("RecentOpenDir2"), std::string("/earlier"));
    QCOMPARE(stored.ReadString("RecentSaveDir1"), std::string("/results"));
    // The chosen folder is also appended to the save list, behind its earlier entry.
    QCOMPARE(stored.ReadString("RecentSaveDir2"), folder);
    QCOMPARE(stored.ReadInteger("FileDialogOptions", -1), kSizeInKBytesOption);
}

// Saving under a bare name adds the filter's default extension and resolves the name in the start
// folder; no picture has to be read first.
void TPictureDialogTest::SaveDialogAddsTheDefaultExtension()
{
    testing::TEditorScratch scratch;
    TPictureDialog dialog(TPictureDialogMode::Save);
    dialog.SetSaveFilter("JPEG Image File", "*.jpg", "jpg");
    TDialogFolders folders;
    folders.StartFolder = scratch.Path();
    dialog.SetFolders(folders);
    // The filter's description and pattern become a single name filter of the form "description
    // (pattern)".
    QCOMPARE(dialog.nameFilters(), QStringList{QStringLiteral("JPEG Image File (*.jpg)")});

    dialog.open();
    dialog.selectFile(QStringLiteral("result"));
    QAction* save = MenuAction(dialog.InfoPanel()->OptionsMenu(), QStringLiteral("&Save"));
    QVERIFY(save != nullptr && save->isEnabled());  // no picture needed to save under a name
    save->trigger();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.Files(), std::vector<std::string>{scratch.Path() + "/result.jpg"});
    QCOMPARE(dialog.Folder(), scratch.Path());
}

}  // namespace lumbrisk

LUMBRISK_QT_TEST(lumbrisk::TPictureDialogTest)
#include "picture_dialog_test.moc"
