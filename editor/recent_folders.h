// The starting folders, recent-folder lists and display options of the picture dialogs, kept
// in the settings store ("OpenDir", "SaveDir", "ExportDir", "RecentOpenDir1", ...,
// "RecentSaveDir1", ..., "FileDialogOptions"). Plain list rules, no widgets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/settings_store.h"

namespace lumbrisk {

// Entries stem + "1", stem + "2", ... of the current key, up to the first empty or absent one.
std::vector<std::string> ReadRecentFolders(const TSettingsStore& store, std::string_view stem);
// The non-empty entries numbered from 1 in list order; entries above that left from an earlier
// run are not removed.
void WriteRecentFolders(TSettingsStore& store, std::string_view stem, const std::vector<std::string>& folders);

// Puts `folder` first, taking it out of its old place when present.
void MoveToTop(std::vector<std::string>& folders, const std::string& folder);
// Adds `folder` at the end unless present.
void AppendIfAbsent(std::vector<std::string>& folders, const std::string& folder);

// One dialog's remembered state.
struct TDialogFolders {
    std::string StartFolder;
    std::vector<std::string> Recent;  // most recent first, no length limit
    int32_t Options = 0;              // bits of picture_info_texts.h
};

struct TPictureDialogFolders {
    TDialogFolders Open;
    TDialogFolders Save;
    std::string ExportFolder;

    // Reads every value from the program key; the export folder defaults to the save folder,
    // and both dialogs get the stored options.
    void Load(TSettingsStore& store);
    // Writes every value into the program key, the options from the open dialog; the caller
    // saves the store.
    void Store(TSettingsStore& store) const;

    // A file was chosen in the open (save) dialog from `folder`: it becomes that dialog's
    // starting folder and the top of its list, joins the other dialog's list at the end, and
    // the other dialog takes over the chosen one's options.
    void ChosenInOpen(const std::string& folder);
    void ChosenInSave(const std::string& folder);
};

}  // namespace lumbrisk
