// The profile entries of the "&Load Profile" submenu and the load-profile drop-down: order,
// hint, the bold default entry, rebuilding when the drop-down opens, and choosing an entry.
#include <filesystem>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include "batch/preferences.h"
#include "common/headless_message_boxes.h"
#include "common/settings_store.h"
#include "editor/image_form.h"
#include "editor/main_window.h"
#include "editor/profile_loader.h"
#include "editor/profile_menu.h"
#include "engine/jpeg_image.h"
#include "engine/profile_file.h"
#include "tests/common/scratch_folder.h"
#include "tests/editor/editor_test_support.h"
#include "tests/editor/qt_test_registry.h"

namespace lumbrisk {

namespace {

// The machine is shared and loaded: waits are generous, never a measure.
constexpr int kProcessWait = 60000;

// Keys and CRLF line ends as a profile file holds them; the tests below expect this file to give
// luminance quality 71, chrominance quality 66 and progressive encoding.
constexpr char kWebProfile[] =
    "[ Main ]\r\nLumCompressionLevel=30\r\nChromCompressionLevel=35\r\nProgressiveEncoding=1\r\n";

// A submenu as the main window builds it: "Load &From..." alone.
struct TLoadProfileMenu {
    // The same title the main-window test searches for among the form's menus, so both tests see
    // the submenu under one caption.
    QMenu Menu{QStringLiteral("&Load Profile")};
    // The only action before TProfileMenus runs; the tests expect the profile entries to be
    // inserted above it, with a separator between.
    QAction* LoadFrom = Menu.addAction(QStringLiteral("Load &From..."));
};

// Flattens a menu to its action texts, with a separator written as "-", so a whole layout is
// checked in one QCOMPARE; three entries above Load From give {"c.print", "b", "a", "-", "Load
// &From..."}.
QStringList Captions(const QMenu& menu)
{
    QStringList captions;
    for (const QAction* action : menu.actions())
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return captions;
}

// Returns the first action whose text equals the caption exactly, or nullptr; the callers that
// trigger the result assume the entry is there.
QAction* Entry(const QMenu& menu, const QString& caption)
{
    for (QAction* action : menu.actions())
        if (action->text() == caption)
            return action;
    return nullptr;
}

}  // namespace

class TProfileMenuTest : public QObject {
    Q_OBJECT

private slots:
    void EntriesStandInReverseListingOrder();
    void TheDefaultEntryIsBoldWhileWindowsStartFromAProfile();
    void TheDropDownListsTheFolderAgainWhenItOpens();
    void ChoosingAnEntryLoadsItsProfile();
    void EntriesAreThereWhenLoadFromIs();
    void TheMainWindowLoadsEntriesIntoTheActiveWindow();
    void NewWindowsStartFromTheDefaultProfileWhenAskedTo();
    void TheMenuMarksFollowTheActiveDocumentsSettings();
    void OnlyTheLatestReadIsHandedBack();
};

// Four files go in but only the three .vxp files become entries, named without their extension and
// listed in reverse of sorted order (c.print, b, a). The submenu puts them above a separator and
// Load From; the drop-down holds the entries alone, each with the same status tip.
void TProfileMenuTest::EntriesStandInReverseListingOrder()
{
    testing::TScratchFolder folder;
    // Empty contents are enough here, since the menus list entries by file name and these files
    // are never loaded.
    for (const char* name : {"b.vxp", "a.vxp", "c.print.vxp", "readme.txt"})
        folder.WriteFile(name, "");
    TLoadProfileMenu submenu;
    TPrefsRecord preferences;
    TProfileMenus menus(submenu.Menu, *submenu.LoadFrom, preferences, folder.Folder());
    QCOMPARE(Captions(submenu.Menu), (QStringList{"c.print", "b", "a", "-", "Load &From..."}));
    QCOMPARE(Captions(*menus.DropDownMenu()), (QStringList{"c.print", "b", "a"}));
    for (const QAction* entry : menus.DropDownMenu()->actions())
        QCOMPARE(entry->statusTip(), QStringLiteral("Opens this profile"));

    // A rebuild replaces the entries rather than adding to them.
    menus.Rebuild();
    QCOMPARE(Captions(submenu.Menu), (QStringList{"c.print", "b", "a", "-", "Load &From..."}));
}

// Runs for InitComprParams 0, 1 and 2 with "web" named as the default profile, checking the
// submenu and the drop-down alike: with 0 no entry is marked, while 1 and 2 make web bold, give it
// an icon and make it the menu's default action; "print" is never bold.
void TProfileMenuTest::TheDefaultEntryIsBoldWhileWindowsStartFromAProfile()
{
    testing::TScratchFolder folder;
    folder.WriteFile("web.vxp", "");
    folder.WriteFile("print.vxp", "");
    for (const int initComprParams : {0, 1, 2}) {
        TLoadProfileMenu submenu;
        TPrefsRecord preferences;
        preferences.InitComprParams = static_cast<uint8_t>(initComprParams);
        preferences.NameDefProfile = "web";
        TProfileMenus menus(submenu.Menu, *submenu.LoadFrom, preferences, folder.Folder());
        // Only 0 turns the mark off; 1 and 2 both mark the named entry.
        const bool expectDefault = initComprParams != 0;
        for (const QMenu* menu : {&submenu.Menu, menus.DropDownMenu()}) {
            QAction* web = Entry(*menu, "web");
            QAction* print = Entry(*menu, "print");
            QVERIFY(web != nullptr && print != nullptr);
            QCOMPARE(web->font().bold(), expectDefault);
            QCOMPARE(!web->icon().isNull(), expectDefault);
            QVERIFY(!print->font().bold());
            QCOMPARE(menu->defaultAction(), expectDefault ? web : nullptr);
        }
    }
}

// The drop-down is listed at construction and again when it is about to show: adding two.vxp and
// removing one.vxp after construction changes nothing until popup, after which the drop-down and
// the submenu both show only "two".
void TProfileMenuTest::TheDropDownListsTheFolderAgainWhenItOpens()
{
    testing::TScratchFolder folder;
    folder.WriteFile("one.vxp", "");
    TLoadProfileMenu submenu;
    TPrefsRecord preferences;
    TProfileMenus menus(submenu.Menu, *submenu.LoadFrom, preferences, folder.Folder());
    folder.WriteFile("two.vxp", "");
    std::filesystem::remove(folder.Path() / "one.vxp");
    QCOMPARE(Captions(*menus.DropDownMenu()), QStringList{"one"});
    menus.DropDownMenu()->popup(QPoint(0, 0));
    QCOMPARE(Captions(*menus.DropDownMenu()), QStringList{"two"});
    QCOMPARE(Captions(submenu.Menu), (QStringList{"two", "-", "Load &From..."}));
    // Closes the popup so the test ends with no menu left open.
    menus.DropDownMenu()->hide();
}

void TProfileMenuTest::ChoosingAnEntryLoadsItsProfile()
{
    testing::TScratchFolder folder;
    folder.WriteFile("web.vxp", kWebProfile);
    TLoadProfileMenu submenu;
    TPrefsRecord preferences;
    TProfileMenus menus(submenu.Menu, *submenu.LoadFrom, preferences, folder.Folder());
    TJPEGImage document;
    // The spy counts every ProfileChosen emission; argument 0 is the file path handed to
    // LoadProfileFile and argument 1 the entry's name.
    QSignalSpy chosen(&menus, &TProfileMenus::ProfileChosen);
    // Stands in for the main window: the menus only emit, and loading the file is left to whoever
    // receives the signal.
    connect(&menus, &TProfileMenus::ProfileChosen, this,
            [&document](const std::string& file, const std::string&) { LoadProfileFile(document, file); });

    Entry(submenu.Menu, "web")->trigger();
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.front().at(1).value<std::string>(), std::string("web"));
    QCOMPARE(document.Settings().Profile().LumQuality, 71);  // level 30
    QCOMPARE(document.Settings().Profile().ChromQuality, 66);
    QVERIFY(document.Settings().Profile().ProgressiveEncoding);

    // The file went away after the menu was built: the entry does nothing.
    std::filesystem::remove(folder.Path() / "web.vxp");
    // A marker value that any load would overwrite, so reading 12 afterward shows nothing was
    // applied.
    document.ChangeSettings()->Profile().LumQuality = 12;
    Entry(*menus.DropDownMenu(), "web")->trigger();
    // Triggering an entry whose file has gone emits nothing, so the count stays at the one earlier
    // emission.
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(document.Settings().Profile().LumQuality, 12);
}

// Profile entries copy the enabled state of Load From, at construction and whenever Load From
// changes later, and a rebuild keeps that state.
void TProfileMenuTest::EntriesAreThereWhenLoadFromIs()
{
    testing::TScratchFolder folder;
    folder.WriteFile("web.vxp", "");
    TLoadProfileMenu submenu;
    submenu.LoadFrom->setEnabled(false);
    TPrefsRecord preferences;
    TProfileMenus menus(submenu.Menu, *submenu.LoadFrom, preferences, folder.Folder());
    QVERIFY(!Entry(submenu.Menu, "web")->isEnabled());
    // Changed after the menus exist, so the entry must follow Load From live, not only when it was
    // built.
    submenu.LoadFrom->setEnabled(true);
    QVERIFY(Entry(submenu.Menu, "web")->isEnabled());
    menus.Rebuild();
    QVERIFY(Entry(submenu.Menu, "web")->isEnabled());
}

// Runs the whole main window: the profile entries are listed in both menus, choosing one loads it
// into the opened window and remembers its name, and a bad file shows its reader's message and
// changes nothing.
void TProfileMenuTest::TheMainWindowLoadsEntriesIntoTheActiveWindow()
{
    testing::TEditorScratch scratch;
    testing::TScratchFolder profiles;
    profiles.WriteFile("web.vxp", kWebProfile);
    profiles.WriteFile("bad.vxp", "[ Main ]\r\nLumCompressionLevel=lots\r\n");
    // A small solid-colour image written to disk for the main window to open.
    const std::string picture = scratch.Path() + "/picture.png";
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QVERIFY(image.save(QString::fromStdString(picture)));
    {
        // New windows start from the most recent profile, so a chosen entry is remembered.
        TSettingsStore store(scratch.SettingsFile());
        TPrefsRecord preferences;
        preferences.InitComprParams = 1;
        SavePreferences(store, preferences, DefaultStoredBatchOptions());
    }
    THeadlessMessageBoxes boxes;
    TSettingsStore store(scratch.SettingsFile());
    TMainForm form(store, boxes, {"lumbrisk"});
    // Points the menus at the scratch profiles in place of the program's own folder; the checks
    // below expect the submenu listed again at once.
    form.ProfileMenus()->SetFolder(profiles.Folder());

    QMenu* submenu = nullptr;
    // Finds the submenu by title; if more than one matched, the last one found would be used.
    for (QMenu* menu : form.findChildren<QMenu*>())
        if (menu->title() == QStringLiteral("&Load Profile"))
            submenu = menu;
    QVERIFY(submenu != nullptr);
    // "web" before "bad" because entries stand in reverse of sorted order.
    QCOMPARE(Captions(*submenu), (QStringList{"web", "bad", "-", "Load &From..."}));
    auto* button = qobject_cast<QToolButton*>(
        form.Toolbar(TToolbar::File)->widgetForAction(form.Action(TCommand::FileLoadProfile)));
    QVERIFY(button != nullptr);
    // The File toolbar's Load Profile button carries the same drop-down as its menu.
    QCOMPARE(button->menu(), form.ProfileMenus()->DropDownMenu());
    QCOMPARE(Captions(*form.ProfileMenus()->DropDownMenu()), (QStringList{"web", "bad"}));

    form.OpenDocumentList(std::vector<std::string>{picture});
    QTRY_VERIFY_WITH_TIMEOUT(form.ActiveImageForm() != nullptr, kProcessWait);
    QAction* web = Entry(*form.ProfileMenus()->DropDownMenu(), "web");
    // The entry is enabled only once the opened window can take a profile; a disabled action
    // ignores trigger, so the test waits for it.
    QTRY_VERIFY_WITH_TIMEOUT(web->isEnabled(), kProcessWait);
    web->trigger();
    // The file is read on a helper thread: the command returns at once, and the profile is
    // applied when the window's event loop gets the file back.
    const TJPEGImage& document = form.ActiveImageForm()->Document();
    // Just after trigger the program's default 50 is still there, which shows the load has not
    // been applied yet.
    QCOMPARE(document.Settings().Profile().LumQuality, 50);
    QTRY_COMPARE_WITH_TIMEOUT(document.Settings().Profile().LumQuality, 71, kProcessWait);
    QVERIFY(document.Settings().Profile().ProgressiveEncoding);
    // The chosen name is stored as the default profile for new windows.
    QCOMPARE(form.Preferences().NameDefProfile, std::string("web"));

    // A profile file that does not read says why and leaves the document as it was.
    Entry(*form.ProfileMenus()->DropDownMenu(), "bad")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!boxes.Shown().empty(), kProcessWait);
    // The message comes from the reader's complaint about the value of LumCompressionLevel in
    // bad.vxp.
    QCOMPARE(boxes.Shown().back().Text, std::string("'lots' is not a valid integer value"));
    QCOMPARE(document.Settings().Profile().LumQuality, 71);
    // A failed load leaves the remembered name at the last good choice.
    QCOMPARE(form.Preferences().NameDefProfile, std::string("web"));
    // Waits for the window's work to end so the form is not destroyed while it runs.
    form.ActiveImageForm()->WaitWhileBusy();
}

// Each case stores preferences and opens a window: 0 leaves the default 50; 1 and 2 with "web"
// apply the file, giving 71; 2 with a name that has no file falls back to 50 and shows no message
// box.
void TProfileMenuTest::NewWindowsStartFromTheDefaultProfileWhenAskedTo()
{
    const struct {
        int InitComprParams;
        const char* Name;
        int LumQuality;  // 50: the program's default, level 51
    } cases[] = {{0, "web", 50}, {1, "web", 71}, {2, "web", 71}, {2, "absent", 50}};
    for (const auto& c : cases) {
        testing::TEditorScratch scratch;
        testing::TScratchFolder profiles;
        profiles.WriteFile("web.vxp", kWebProfile);
        const std::string picture = scratch.Touch("picture.bmp");
        {
            TSettingsStore store(scratch.SettingsFile());
            TPrefsRecord preferences;
            preferences.InitComprParams = static_cast<uint8_t>(c.InitComprParams);
            preferences.NameDefProfile = c.Name;
            SavePreferences(store, preferences, DefaultStoredBatchOptions());
        }
        THeadlessMessageBoxes boxes;
        TSettingsStore store(scratch.SettingsFile());
        TMainForm form(store, boxes, {"lumbrisk"});
        form.ProfileMenus()->SetFolder(profiles.Folder());
        form.OpenDocumentList(std::vector<std::string>{picture});
        QTRY_VERIFY_WITH_TIMEOUT(form.ActiveImageForm() != nullptr, kProcessWait);
        QCOMPARE(form.ActiveImageForm()->Document().Settings().Profile().LumQuality, c.LumQuality);
        // No case shows a box, the missing profile included.
        QVERIFY(boxes.Shown().empty());
        form.ActiveImageForm()->WaitWhileBusy();
    }
}

// A change made to the document directly, not through a menu command, still moves the marks:
// the main window hears of it through the document's change notification.
void TProfileMenuTest::TheMenuMarksFollowTheActiveDocumentsSettings()
{
    testing::TEditorScratch scratch;
    const std::string picture = scratch.Touch("picture.bmp");
    THeadlessMessageBoxes boxes;
    TSettingsStore store(scratch.SettingsFile());
    TMainForm form(store, boxes, {"lumbrisk"});
    form.OpenDocumentList(std::vector<std::string>{picture});
    QTRY_VERIFY_WITH_TIMEOUT(form.ActiveImageForm() != nullptr, kProcessWait);
    TImageForm& window = *form.ActiveImageForm();
    // Waits for the first processing to end before any settings change.
    QTRY_VERIFY_WITH_TIMEOUT(!window.Busy(), kProcessWait);
    // Each case changes the document directly and names the command whose check mark must follow:
    // precision 1 marks OptPrecHigh and 2 OptPrecLow, progressive on and off move the mark between
    // OptProg and OptOpt, and an applied profile in original compression mode marks
    // ModeOriginalCompr.
    const struct {
        void (*Change)(TJPEGImage&);
        TCommand Marked;
    } cases[] = {
        {[](TJPEGImage& d) { d.ChangeSettings()->SetPrecision(1); }, TCommand::OptPrecHigh},
        {[](TJPEGImage& d) { d.ChangeSettings()->SetPrecision(2); }, TCommand::OptPrecLow},
        {[](TJPEGImage& d) { d.ChangeSettings()->Profile().ProgressiveEncoding = true; }, TCommand::OptProg},
        {[](TJPEGImage& d) { d.ChangeSettings()->Profile().ProgressiveEncoding = false; }, TCommand::OptOpt},
        {[](TJPEGImage& d) {
             // Reads the whole profile, changes one field and applies it back, so the notification
             // comes from ApplyProfile rather than from editing the settings in place.
             TJPEGProfile profile;
             d.GetProfile(profile);
             profile.CompressionMode = cmOriginal;
             d.ApplyProfile(profile);
         },
         TCommand::ModeOriginalCompr},
    };
    for (const auto& c : cases) {
        // Each change waits for the window to be idle first, so it is not made while processing
        // runs.
        window.WaitWhileBusy();
        c.Change(window.Document());
        QTRY_VERIFY_WITH_TIMEOUT(form.Action(c.Marked)->isChecked(), kProcessWait);
    }
    window.WaitWhileBusy();
}

// Two profiles chosen one after the other: the second is applied, the first never arrives after
// it, and a file that cannot be read comes back with the reason.
void TProfileMenuTest::OnlyTheLatestReadIsHandedBack()
{
    testing::TScratchFolder folder;
    // The returned paths are handed to the loader; the names give the applied profile's
    // ProfileName checked below.
    const std::string first = folder.WriteFile("first.vxp", kWebProfile).string();
    const std::string second = folder.WriteFile("second.vxp", "[ Main ]\r\nLumCompressionLevel=80\r\n").string();
    std::vector<std::string> answered;
    std::string error;
    {
        // Scoped so the loader is destroyed before the last check, which shows no answer arrives
        // after it is gone.
        TProfileLoader loader;
        // Applies any returned profile to a fresh document and records its ProfileName, so
        // "second" shows which file came back; a null profile leaves the fresh document's own
        // name, and why carries the reason on failure.
        const auto answer = [&](std::shared_ptr<const TProfileFile> profile, const std::string& why) {
            TJPEGImage document;
            if (profile != nullptr)
                profile->ApplyTo(document);
            answered.push_back(document.Settings().Profile().ProfileName);
            error = why;
        };
        loader.Load(first, answer);
        // Asked at once after the first load, which is then superseded, so only the second answer
        // arrives.
        loader.Load(second, answer);
        // Nothing is answered inside Load: answers come later through the event loop.
        QVERIFY(answered.empty());
        QTRY_COMPARE_WITH_TIMEOUT(answered, std::vector<std::string>{"second"}, kProcessWait);
        QVERIFY(error.empty());
        // A path with no file behind it: the answer carries no profile and a reason that names the
        // file.
        loader.Load(folder.Folder() + "missing.vxp", answer);
        QTRY_COMPARE_WITH_TIMEOUT(answered.size(), std::size_t(2), kProcessWait);
        QVERIFY(error.find("missing.vxp") != std::string::npos);
    }
    // Still two after the loader's destruction, so no late answer was delivered.
    QCOMPARE(answered.size(), std::size_t(2));
}

}  // namespace lumbrisk

// Registers the class by name in the shared test program, run with a QApplication.
LUMBRISK_QT_TEST(lumbrisk::TProfileMenuTest)
#include "profile_menu_test.moc"
