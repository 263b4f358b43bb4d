// The editor's frame: a multiple-document window whose children are image windows, the
// command set built from the command table into menus, toolbars and the image context menu,
// the idle loop that opens queued files one at a time and keeps every command's enabled state
// current, the four-panel status bar, file drops and the hand-over mailbox of a running copy.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <QMainWindow>
#include <QPointer>

#include "batch/preferences.h"
#include "common/message_boxes.h"
#include "common/settings_store.h"
#include "editor/command_table.h"
#include "editor/qt_main_thread_calls.h"
#include "editor/recent_folders.h"
#include "editor/source_read_ahead.h"
#include "engine/profile.h"

class QAction;
class QMdiArea;
class QMenu;
class QTimer;
class QToolBar;

namespace lumbrisk {

class THandOverServer;
class TProfileLoader;
class TImageForm;
class TJPEGImage;
class TMainStatusBar;
class TProfileMenus;
class TCompressionPanel;
class TPrefilterPanel;
enum class TImageEvent : int;

class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    // `store` and `messageBoxes` outlive the window. `arguments` are the program's own (index 0
    // is the program); the files they name open at the first idle moment. The preferences are
    // read from the store here and written back when the window closes.
    TMainForm(TSettingsStore& store, TMessageBoxes& messageBoxes, std::vector<std::string> arguments,
              QWidget* parent = nullptr);
    ~TMainForm() override;

    // A start-up splash the first idle moment closes; the window does not own it.
    void SetSplash(QWidget* splash);

    // Queues each entry that resolves to an existing file (see ResolveDocumentList).
    void OpenDocumentList(std::span<const std::string> entries);
    // A text another copy handed over: its lines go to OpenDocumentList, then the window comes
    // to the front. Failures are swallowed; the program keeps running.
    void AcceptHandedOverText(const std::string& text);
    // Whether this window holds the user's hand-over mailbox (another copy may hold it).
    bool IsReceivingHandOvers() const;

    const std::deque<std::string>& QueuedFiles() const { return QueuedFiles_; }
    // The files of the open image windows, in the order they were opened.
    std::vector<std::string> OpenedFileNames() const;

    QAction* Action(TCommand command) const;
    // Whether the program carries the command out at all; those it does not stay disabled.
    bool CanCarryOut(TCommand command) const;
    // What the enable rules see now.
    TCommandState CommandState() const;
    TMainStatusBar* MainStatusBar() const { return StatusBar_; }
    QMenu* ImageContextMenu() const { return ContextMenu_; }
    // The active image window (nullptr when none) and every open one, in creation order.
    TImageForm* ActiveImageForm() const;
    std::vector<TImageForm*> ImageForms() const;
    TMainThreadCalls& MainThreadCalls() { return MainThreadCalls_; }
    QToolBar* Toolbar(TToolbar toolbar) const;
    const TPrefsRecord& Preferences() const { return Prefs_; }
    // The profile entries of the "&Load Profile" submenu and the File toolbar's drop-down.
    TProfileMenus* ProfileMenus() const { return ProfileMenus_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateCommands();
    void CreateMenus();
    void CreateToolbars();
    void CreateContextMenu();
    void SetHandler(TCommand command, std::function<void()> handler);
    void InstallHandlers();
    void FillWindowMenu();
    std::vector<QToolBar*> ToolbarList() const;

    void OnIdle();
    void OpenNextQueuedFile();
    void UpdateCommandStates();
    void UpdateStatusBar();
    void SetInterfaceMode(TInterfaceMode mode);
    void SetLargeButtons(bool large);
    void SetButtonBorders(bool borders);
    void TileWindows(Qt::Orientation orientation);
    void ArrangeMinimizedWindows();
    void OpenFromDialog();
    // The save dialog for "Save &As...": the chosen name, its folder kept as the open one is.
    std::optional<std::string> ChooseSaveNameInDialog(QWidget* parent, const std::string& proposedName);
    void BringToFront();
    void SaveSettings();

    // Preferences and profiles (main_window_profiles.cpp).
    void CreateProfileMenus();
    void EditPreferences();
    // Reads the profile file on a helper thread and applies it to the document of the window
    // active now, once read, then calls `whenApplied`; a file that does not read is reported.
    void LoadProfileIntoActive(const std::string& file, const std::function<void()>& whenApplied = {});
    // A newly loaded window's document takes the default profile the preferences name.
    void StartFromDefaultProfile(TImageForm& window);

    // Common Profile (main_window_common_profile.cpp): while it is on, the window that becomes
    // active takes the parameters last edited in the window that held the profile before.
    void InstallCommonProfile();
    void CarryCommonProfile();
    // The holder's current parameters become the common profile; `form` must be idle.
    void KeepCommonProfileFrom(TImageForm& form);

    // Image windows (main_window_images.cpp).
    void InstallImageHandlers();
    // A new image window, shown and active, before its picture is loaded.
    TImageForm* AddImageWindow(std::string fileName);
    void CreateFileSizeUnitsMenu();
    void OnProcessTimer();
    void OnImageEvent(TImageForm& window, TImageEvent event);
    void SaveActive();
    void SaveActiveAs();
    void SetCompressionMode(int mode);
    // Runs `change` on the active document; when it reports a change the window is marked changed.
    void ChangeActiveDocument(const std::function<bool(TJPEGImage&)>& change);
    // The same for the document of `form`.
    void ChangeDocument(TImageForm& form, const std::function<bool(TJPEGImage&)>& change);
    // A panel's edit of `form`: it reaches the common profile and the commands' states as a
    // command's does.
    void OnPanelEdit(TImageForm* form);
    // The check marks of the active document's options, compression mode and arrangement.
    void ShowActiveDocumentState();
    void SetFileSizeUnits(uint8_t bits, uint8_t mask);
    void UpdateFileSizeUnitMarks();

public:
    // Asks for the name a result is saved under, proposing `proposedName`; nothing when cancelled.
    std::function<std::optional<std::string>(QWidget* parent, const std::string& proposedName)> ChooseSaveName_;

private:
    TSettingsStore& Store_;
    TMessageBoxes& MessageBoxes_;
    std::vector<std::string> Arguments_;
    TPrefsRecord Prefs_;
    TBatchProcOptions BatchOptions_;
    TPictureDialogFolders DialogFolders_;

    QMdiArea* MdiArea_;
    TMainStatusBar* StatusBar_;
    QMenu* ContextMenu_ = nullptr;
    QMenu* WindowMenu_ = nullptr;
    QTimer* IdleTimer_;
    QTimer* ProcessTimer_;
    TQtMainThreadCalls MainThreadCalls_;
    QMenu* FileSizeUnitsMenu_ = nullptr;
    std::array<QAction*, 4> FileSizeUnitActions_{};
    THandOverServer* HandOver_;
    QWidget* Splash_ = nullptr;
    TProfileMenus* ProfileMenus_ = nullptr;
    TCompressionPanel* CompressionPanel_ = nullptr;  // on the "Compression" toolbar
    TPrefilterPanel* PrefilterPanel_ = nullptr;      // on the "Image Prefiltering" toolbar
    TProfileLoader* ProfileLoader_ = nullptr;
    TJPEGProfile CommonProfile_;
    QPointer<TImageForm> CommonHolder_;

    std::array<QAction*, kCommandCount> Actions_{};
    std::array<std::function<void()>, kCommandCount> Handlers_{};
    std::map<TMenu, QMenu*> Menus_;
    std::map<TToolbar, QToolBar*> Toolbars_;

    std::deque<std::string> QueuedFiles_;
    // The queued file about to open, read on a helper thread meanwhile.
    TSourceReadAhead ReadAhead_;
    bool FirstIdle_ = true;
    bool ClipboardHasBitmap_ = false;
    TInterfaceMode InterfaceMode_ = TInterfaceMode::Compression;
    bool AutoCompress_ = true;
    bool SettingsSaved_ = false;
};

}  // namespace lumbrisk
