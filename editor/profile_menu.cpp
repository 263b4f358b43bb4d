/*
 * Keeps one QAction per profile name in two menus at once. In the "Load Profile" submenu each
 * entry goes before the separator placed above "Load From...", and in the drop-down it is
 * appended. Rebuild deletes the entries and recreates them from a fresh listing, and runs each
 * time the drop-down opens. The entries' enabled state follows the "Load From..." action. Choosing
 * an entry looks its file up again and emits ProfileChosen only if the file is found.
 */
#include "editor/profile_menu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

#include "editor/profile_list.h"

namespace lumbrisk {

TProfileMenus::TProfileMenus(QMenu& loadProfileMenu, QAction& loadFromAction, const TPrefsRecord& preferences,
                             std::string folder, QObject* parent)
    : QObject(parent), LoadProfileMenu_(loadProfileMenu), LoadFromAction_(loadFromAction), Preferences_(preferences),
      Folder_(std::move(folder)), DropDown_(new QMenu(&loadProfileMenu)),
      Separator_(loadProfileMenu.insertSeparator(&loadFromAction))
{
    DropDown_->setObjectName(QStringLiteral("LoadProfileDropDown"));
    connect(DropDown_, &QMenu::aboutToShow, this, &TProfileMenus::Rebuild);
    // The entries load into the active window, so they are there when "Load From..." is.
    connect(&LoadFromAction_, &QAction::changed, this, &TProfileMenus::FollowLoadFromState);
    Rebuild();
}

void TProfileMenus::AttachDropDown(QToolButton& button)
{
    button.setMenu(DropDown_);
    button.setPopupMode(QToolButton::MenuButtonPopup);
}

void TProfileMenus::Rebuild()
{
    // Deleting an action removes it from both menus.
    for (QAction* entry : Entries_)
        delete entry;
    Entries_.clear();
    // Cleared so that neither menu keeps a default when no entry matches the default profile in
    // this build.
    LoadProfileMenu_.setDefaultAction(nullptr);
    DropDown_->setDefaultAction(nullptr);

    // Any nonzero InitComprParams marks the entry named NameDefProfile.
    const bool hasDefault = Preferences_.InitComprParams != 0;
    for (const std::string& name : ProfileMenuOrder(ProfileNames(Folder_))) {
        auto* entry = new QAction(QString::fromStdString(name), this);
        entry->setStatusTip(QString::fromLatin1(kHint));
        // New entries take the current state at once; FollowLoadFromState handles later changes.
        entry->setEnabled(LoadFromAction_.isEnabled());
        if (hasDefault && name == Preferences_.NameDefProfile) {
            QFont font = entry->font();
            font.setBold(true);
            entry->setFont(font);
            entry->setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton));
            LoadProfileMenu_.setDefaultAction(entry);
            DropDown_->setDefaultAction(entry);
        }
        // The entry keeps its name, not its path, so the file is looked up again when the entry is
        // chosen.
        connect(entry, &QAction::triggered, this, [this, name] { Choose(name); });
        LoadProfileMenu_.insertAction(Separator_, entry);
        DropDown_->addAction(entry);
        Entries_.push_back(entry);
    }
}

void TProfileMenus::SetFolder(std::string folder)
{
    Folder_ = std::move(folder);
    Rebuild();
}

void TProfileMenus::Choose(const std::string& name)
{
    const std::string file = FindProfileFile(Folder_, name);
    // A file removed after the menu was built gives an empty path, and the choice is then ignored.
    if (!file.empty())
        emit ProfileChosen(file, name);
}

void TProfileMenus::FollowLoadFromState()
{
    for (QAction* entry : Entries_)
        entry->setEnabled(LoadFromAction_.isEnabled());
}

}  // namespace lumbrisk
