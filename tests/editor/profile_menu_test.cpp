// The profile entries of the "&Load Profile" submenu and the load-profile drop-down: order,
// hint, the bold default entry, rebuilding when the drop-down opens, and choosing an entry.
#include <filesystem>

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

#include "batch/preferences.h"
#include "editor/profile_menu.h"
#include "engine/jpeg_image.h"
#include "engine/profile_file.h"
#include "tests/common/scratch_folder.h"

namespace lumbrisk {

namespace {

// A submenu as the main window builds it: "Load &From..." alone.
struct TLoadProfileMenu {
    QMenu Menu{QStringLiteral("&Load Profile")};
    QAction* LoadFrom = Menu.addAction(QStringLiteral("Load &From..."));
};

QStringList Captions(const QMenu& menu)
{
    QStringList captions;
    for (const QAction* action : menu.actions())
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return captions;
}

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
};

void TProfileMenuTest::EntriesStandInReverseListingOrder()
{
    testing::TScratchFolder folder;
    for (const char* name : {"b.vxp", "a.vxp", "c.print.vxp", "readme.txt"})
        folder.WriteFile(name, "");
    TLoadProfileMenu submenu;
    TPrefsRecord preferences;
    TProfileMenus menus(submenu.Menu, *submenu.LoadFrom, preferences, folder.Folder());
    QCOMPARE(Captions(submenu.Menu), (QStringList{"c.print", "b", "a", "-", "Load &From..."}));
    QCOMPARE(Captions(*menus.DropDownMenu()), (QStringList{"c.print", "b", "a"}));
    for (const QAction* entry : menus.DropDownMenu()->actions())
        QCOMPARE(entry->statusTip(), QStringLiteral("Opens this profile"));
    QCOMPARE(menus.Names(), (std::vector<std::string>{"a", "b", "c.print"}));

    // A rebuild replaces the entries rather than adding to them.
    menus.Rebuild();
    QCOMPARE(Captions(submenu.Menu), (QStringList{"c.print", "b", "a", "-", "Load &From..."}));
}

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
    menus.DropDownMenu()->hide();
}

void TProfileMenuTest::ChoosingAnEntryLoadsItsProfile()
{
    testing::TScratchFolder folder;
    folder.WriteFile("web.vxp", "[ Main ]\r\nLumCompressionLevel=30\r\nChromCompressionLevel=35\r\nProgressiveEncoding=1\r\n");
    TLoadProfileMenu submenu;
    TPrefsRecord preferences;
    TProfileMenus menus(submenu.Menu, *submenu.LoadFrom, preferences, folder.Folder());
    TJPEGImage document;
    QSignalSpy chosen(&menus, &TProfileMenus::ProfileChosen);
    connect(&menus, &TProfileMenus::ProfileChosen, this,
            [&document](const std::string& file, const std::string&) { LoadProfileFile(document, file); });

    Entry(submenu.Menu, "web")->trigger();
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.front().at(1).value<std::string>(), std::string("web"));
    QCOMPARE(document.Params.LumQuality, 71);  // level 30
    QCOMPARE(document.Params.ChromQuality, 66);
    QVERIFY(document.Params.ProgressiveEncoding);

    // The file went away after the menu was built: the entry does nothing.
    std::filesystem::remove(folder.Path() / "web.vxp");
    document.Params.LumQuality = 12;
    Entry(*menus.DropDownMenu(), "web")->trigger();
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(document.Params.LumQuality, 12);
}

void TProfileMenuTest::EntriesAreThereWhenLoadFromIs()
{
    testing::TScratchFolder folder;
    folder.WriteFile("web.vxp", "");
    TLoadProfileMenu submenu;
    submenu.LoadFrom->setEnabled(false);
    TPrefsRecord preferences;
    TProfileMenus menus(submenu.Menu, *submenu.LoadFrom, preferences, folder.Folder());
    QVERIFY(!Entry(submenu.Menu, "web")->isEnabled());
    submenu.LoadFrom->setEnabled(true);
    QVERIFY(Entry(submenu.Menu, "web")->isEnabled());
    menus.Rebuild();
    QVERIFY(Entry(submenu.Menu, "web")->isEnabled());
}

}  // namespace lumbrisk

QTEST_MAIN(lumbrisk::TProfileMenuTest)
#include "profile_menu_test.moc"
