// The profile entries of the "&Load Profile" submenu (above its separator and "Load &From...")
// and of the File toolbar's load-profile drop-down menu: one entry per profile file, the last
// listed at the top, the default profile bold while new windows start from a profile.
#pragma once

#include <string>
#include <vector>

#include <QObject>

#include "batch/preferences.h"

class QAction;
class QMenu;
class QToolButton;

namespace lumbrisk {

class TProfileMenus : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kHint = "Opens this profile";

    // `loadProfileMenu` holds `loadFromAction`; `preferences` and `folder` (the profiles folder)
    // are read at each rebuild, the record outliving this object. Builds the entries once.
    TProfileMenus(QMenu& loadProfileMenu, QAction& loadFromAction, const TPrefsRecord& preferences, std::string folder,
                  QObject* parent = nullptr);

    // The drop-down menu (profile entries only); it rebuilds the entries each time it opens.
    QMenu* DropDownMenu() const { return DropDown_; }
    // Gives `button` the drop-down menu beside its own action.
    void AttachDropDown(QToolButton& button);

    // Lists the folder again and recreates the entries of both menus.
    void Rebuild();
    // Takes the profiles from another folder from now on, and rebuilds.
    void SetFolder(std::string folder);
    const std::string& Folder() const { return Folder_; }

signals:
    // An entry was chosen and its file is still there: `file` is its path, `name` the entry.
    void ProfileChosen(const std::string& file, const std::string& name);

private:
    void Choose(const std::string& name);
    void FollowLoadFromState();

    QMenu& LoadProfileMenu_;
    QAction& LoadFromAction_;
    const TPrefsRecord& Preferences_;
    std::string Folder_;
    QMenu* DropDown_;
    QAction* Separator_;
    std::vector<QAction*> Entries_;
};

}  // namespace lumbrisk
