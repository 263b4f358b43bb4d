// The main window's preferences and profile commands: "Program Preferences..." with applying
// accepted preferences, the profile entries of the "&Load Profile" submenu and the File
// toolbar's drop-down, and "Load &From...". A chosen profile file is read on a helper thread
// and applied on the GUI thread once read.
#include <QFileDialog>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include "editor/image_form.h"
#include "editor/main_window.h"
#include "editor/preferences_dialog.h"
#include "editor/profile_list.h"
#include "editor/profile_loader.h"
#include "editor/profile_menu.h"
#include "engine/profile_file.h"
#include "sharing/sharing_addresses.h"

namespace lumbrisk {

namespace {

constexpr char kProfileFilter[] = "VTX Compression Profiles (*.vxp);;All files (*)";

}  // namespace

void TMainForm::CreateProfileMenus()
{
    ProfileLoader_ = new TProfileLoader(this);
    ProfileMenus_ = new TProfileMenus(*Menus_.at(TMenu::FileLoadProfile), *Action(TCommand::FileLoadProfile), Prefs_,
                                      ProgramProfilesFolder(), this);
    if (auto* button =
            qobject_cast<QToolButton*>(Toolbar(TToolbar::File)->widgetForAction(Action(TCommand::FileLoadProfile))))
        ProfileMenus_->AttachDropDown(*button);
    connect(ProfileMenus_, &TProfileMenus::ProfileChosen, this,
            [this](const std::string& file, const std::string& name) {
                LoadProfileIntoActive(file, [this, name] {
                    if (Prefs_.InitComprParams == 1)
                        Prefs_.NameDefProfile = FirstCharacters(name, kMaxProfileNameLength);
                });
            });

    SetHandler(TCommand::OptPrefs, [this] { EditPreferences(); });
    SetHandler(TCommand::FileLoadProfile, [this] {
        const QString file = QFileDialog::getOpenFileName(
            this, QStringLiteral("Open Profile"), QString::fromStdString(ProfileMenus_->Folder()),
            QString::fromLatin1(kProfileFilter), nullptr, QFileDialog::DontUseNativeDialog);
        if (!file.isEmpty())
            LoadProfileIntoActive(QFile::encodeName(file).toStdString());
    });
}

void TMainForm::EditPreferences()
{
    Store_.Open(kLumbriskKeyPath);
    TPreferencesDialog dialog(Prefs_, ProfileNames(ProfileMenus_->Folder()), ReadSharingAddresses(Store_), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    Prefs_ = dialog.Preferences();
    // Settings failures are never reported.
    try {
        SavePreferences(Store_, Prefs_, BatchOptions_);
    } catch (const ESettingsStore&) {
    }
    if (!Prefs_.NameDefProfile.empty())
        ProfileMenus_->Rebuild();
    for (TImageForm* form : ImageForms()) {
        // A running search reads these; it starts again with the new ones.
        const bool wasBusy = form->Busy();
        if (wasBusy) {
            form->StopProcessing();
            form->WaitWhileBusy();
        }
        form->Document().ChangeSettings()->SetMaxAttempts(Prefs_.ComprRatioMaxNumAppr);
        form->Document().ChangeSettings()->SetMaxDifference(Prefs_.ComprRatioMaxDiff);
        if (wasBusy) {
            form->MarkChanged(true);
            form->SetForceProcess();
        }
    }
    Action(TCommand::ViewShowTips)->setChecked(Prefs_.ShowTips);
}

void TMainForm::LoadProfileIntoActive(const std::string& file, const std::function<void()>& whenApplied)
{
    TImageForm* form = ActiveImageForm();
    if (form == nullptr)
        return;
    ProfileLoader_->Load(file, [this, target = QPointer<TImageForm>(form),
                                whenApplied](std::shared_ptr<const TProfileFile> profile, const std::string& error) {
        if (!error.empty()) {
            MessageBoxes_.ShowWarning(error);
            return;
        }
        if (target == nullptr)
            return;  // the window closed while the file was read
        bool applied = false;
        ChangeDocument(*target, [&](TJPEGImage& document) {
            try {
                profile->ApplyTo(document);
                applied = true;
            } catch (const EProfileFile& failure) {
                MessageBoxes_.ShowWarning(failure.what());
            }
            return applied;
        });
        if (!applied)
            return;
        target->SetForceProcess();
        if (whenApplied)
            whenApplied();
    });
}

void TMainForm::StartFromDefaultProfile(TImageForm& window)
{
    // A common profile, while it is on, gives the parameters instead.
    if (Action(TCommand::OptCommProfile)->isChecked()) {
        CarryCommonProfile();
        return;
    }
    try {
        if (LoadDefaultProfile(window.Document(), Prefs_, ProfileMenus_->Folder())) {
            window.MarkChanged(true);
            ShowActiveDocumentState();
        }
    } catch (const EProfileFile& error) {
        MessageBoxes_.ShowWarning(error.what());
    }
}

}  // namespace lumbrisk
