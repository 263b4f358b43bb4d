// The picture open and save dialogs: Qt's own (non-native) file dialog with the information
// panel beside the file list and the recently used folders above the panel. In the
// multiple-selection mode a "Select all" panel below the file list takes every matching file of
// the current folder, optionally with its subfolders, and the Open button reads "Select".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <QFileDialog>

#include "editor/recent_folders.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace lumbrisk {

class TPictureInfoPanel;

// The first file a name box text names when it lists several: the text before the first double
// quote followed by the text between the first pair of them ('"a.jpg" "b.jpg"' names a.jpg).
std::string FirstQuotedName(std::string_view text);

enum class TPictureDialogMode { Open, SelectMultiple, Save };

class TPictureDialog : public QFileDialog {
    Q_OBJECT

public:
    // Open modes list every picture format the readers know (PictureOpenFilter); the save mode
    // gets its filter from SetSaveFilter.
    explicit TPictureDialog(TPictureDialogMode mode, QWidget* parent = nullptr);

    // The starting folder, the recent-folders list (its first entry shown) and the options.
    void SetFolders(const TDialogFolders& folders);
    int32_t Options() const;
    // The working-memory limit the preview reads pictures with.
    void SetMemoryLimit(uint64_t memoryLimit);

    // `description` with its one pattern ("*.jpg"); names typed without an extension get
    // `defaultSuffix` (without the dot). Replacing an existing file is confirmed first.
    void SetSaveFilter(const std::string& description, const std::string& pattern, const std::string& defaultSuffix);

    // Shows the dialog modally; true when files were chosen (Files, Folder).
    bool Execute();
    // The chosen files: those selected, or after "Select all" the files collected.
    const std::vector<std::string>& Files() const { return Files_; }
    // The folder of the first chosen file, or the folder "Select all" took.
    const std::string& Folder() const { return Folder_; }
    bool SelectedAll() const { return SelectedAll_; }

    TPictureInfoPanel* InfoPanel() const { return Panel_; }
    QComboBox* RecentFoldersList() const { return RecentFolders_; }
    // The "Select all" panel's controls; none outside the multiple-selection mode.
    QCheckBox* ThisFolderBox() const { return ThisFolderBox_; }
    QCheckBox* SubfoldersBox() const { return SubfoldersBox_; }
    QPushButton* SelectAllButton() const { return SelectAllButton_; }

    void done(int result) override;

private:
    void ShowNamedFile(const QString& text);
    void AttachSidePanel();
    void AttachSelectAllPanel();
    void SelectAll();
    void CollectChosenFiles();

    TPictureDialogMode Mode_;
    std::string FilterText_;  // the open-dialog filter text of the name filters shown
    TPictureInfoPanel* Panel_;
    QComboBox* RecentFolders_;
    QCheckBox* ThisFolderBox_ = nullptr;
    QCheckBox* SubfoldersBox_ = nullptr;
    QPushButton* SelectAllButton_ = nullptr;

    bool SelectedAll_ = false;
    std::string SelectAllFolder_;
    std::vector<std::string> Files_;
    std::string Folder_;
};

}  // namespace lumbrisk
