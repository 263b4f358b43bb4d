/*
 * Keeps the open and save dialogs' start folders, recent lists and options in the settings store,
 * under numbered value names. Load and Store read and write the program key. ChosenInOpen and
 * ChosenInSave update both dialogs in memory through Chosen, which also keeps both dialogs'
 * options the same after each choice.
 */
#include "editor/recent_folders.h"

#include <algorithm>

#include "common/value_access.h"

namespace lumbrisk {

namespace {

constexpr std::string_view kOpenStem = "RecentOpenDir";
constexpr std::string_view kSaveStem = "RecentSaveDir";

void Chosen(TDialogFolders& chosen, TDialogFolders& other, const std::string& folder)
{
    chosen.StartFolder = folder;
    MoveToTop(chosen.Recent, folder);
    AppendIfAbsent(other.Recent, folder);
    // The chosen dialog's options are copied to the other one, so both hold the same value when
    // Store writes only Open's.
    other.Options = chosen.Options;
}

}  // namespace

std::vector<std::string> ReadRecentFolders(const TSettingsStore& store, std::string_view stem)
{
    std::vector<std::string> folders;
    // Numbering starts at 1 and stops at the first empty value. With entries 1, 2 and 4 stored,
    // only the first two are read.
    for (int64_t number = 1;; ++number) {
        std::string folder = store.ReadString(NumberedName(stem, number));
        if (folder.empty())
            return folders;
        folders.push_back(std::move(folder));
    }
}

void WriteRecentFolders(TSettingsStore& store, std::string_view stem, const std::vector<std::string>& folders)
{
    // Empty entries are skipped without using up a number, so the stored names stay gapless and
    // ReadRecentFolders reads them all back: {"a", "", "b"} is written as 1 "a" and 2 "b".
    int64_t number = 0;
    for (const std::string& folder : folders)
        if (!folder.empty())
            store.WriteString(NumberedName(stem, ++number), folder);
}

void MoveToTop(std::vector<std::string>& folders, const std::string& folder)
{
    const auto found = std::find(folders.begin(), folders.end(), folder);
    // rotate moves the found entry to the front and shifts the entries before it down by one: {A,
    // B, C} with C becomes {C, A, B}.
    if (found != folders.end())
        std::rotate(folders.begin(), found, found + 1);
    else
        folders.insert(folders.begin(), folder);
}

void AppendIfAbsent(std::vector<std::string>& folders, const std::string& folder)
{
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
        folders.push_back(folder);
}

void TPictureDialogFolders::Load(TSettingsStore& store)
{
    store.Open(kLumbriskKeyPath);
    Open.StartFolder = store.ReadString("OpenDir");
    Save.StartFolder = store.ReadString("SaveDir");
    // An absent export folder falls back to the save folder, so the save folder must be read
    // first.
    ExportFolder = store.ReadString("ExportDir", Save.StartFolder);
    Open.Recent = ReadRecentFolders(store, kOpenStem);
    Save.Recent = ReadRecentFolders(store, kSaveStem);
    Open.Options = Save.Options = store.ReadInteger("FileDialogOptions", 0);
}

void TPictureDialogFolders::Store(TSettingsStore& store) const
{
    store.Open(kLumbriskKeyPath);
    store.WriteString("OpenDir", Open.StartFolder);
    store.WriteString("SaveDir", Save.StartFolder);
    store.WriteString("ExportDir", ExportFolder);
    WriteRecentFolders(store, kOpenStem, Open.Recent);
    WriteRecentFolders(store, kSaveStem, Save.Recent);
    store.WriteInteger("FileDialogOptions", Open.Options);
}

void TPictureDialogFolders::ChosenInOpen(const std::string& folder)
{
    Chosen(Open, Save, folder);
}

void TPictureDialogFolders::ChosenInSave(const std::string& folder)
{
    Chosen(Save, Open, folder);
}

}  // namespace lumbrisk
