// The per-user settings store: key paths and named text values kept in one file,
// $XDG_CONFIG_HOME/Quorvane/Lumbrisk.conf (~/.config/Quorvane/Lumbrisk.conf by default).
//
// Values are text: integers in decimal with a leading minus when negative, booleans "1" and
// "0", texts as they are. Reads never fail: a missing, unreadable or damaged file, an absent
// value or a value that does not decode gives the caller's default. Writes are collected and
// saved by Flush, Close or the destructor: under an exclusive lock on "<file>.lock" the file
// is read again, the collected writes are applied to what it holds now (so values another
// process saved meanwhile survive), and the result replaces the file through a temporary file
// in the same folder and a rename. A damaged file that would be replaced is kept beside it as
// "<file>.corrupt". Both are readable by their owner alone (0600), since the settings hold the
// sharing user identifier.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/settings_file.h"

namespace lumbrisk {

// The program's key path and its two subkeys.
inline constexpr std::string_view kLumbriskKeyPath = "Software\\Quorvane\\Lumbrisk\\";
inline constexpr std::string_view kToolbarsKeyPath = "Software\\Quorvane\\Lumbrisk\\Toolbars\\";
inline constexpr std::string_view kResamplingKeyPath = "Software\\Quorvane\\Lumbrisk\\Resampling\\";

// The settings file could not be saved, or a write was made with no key open.
class ESettingsStore : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// $XDG_CONFIG_HOME/Quorvane/Lumbrisk.conf when XDG_CONFIG_HOME is an absolute path, otherwise
// $HOME/.config/Quorvane/Lumbrisk.conf (the home folder from the user database when HOME is
// unset).
std::filesystem::path DefaultSettingsFilePath();

// One handle on the store. A handle is used by one thread at a time; any number of handles,
// in this process or others, may work on the same file.
class TSettingsStore {
public:
    // A handle on the per-user file, DefaultSettingsFilePath().
    TSettingsStore();
    // A handle on another file of the same layout.
    explicit TSettingsStore(std::filesystem::path filePath);
    // Saves collected writes; a failure is silent here (call Close to see it).
    ~TSettingsStore();
    TSettingsStore(const TSettingsStore&) = delete;
    TSettingsStore& operator=(const TSettingsStore&) = delete;

    const std::filesystem::path& FilePath() const { return FilePath_; }

    // Makes the key path (relative to the per-user root; leading and trailing "\" do not
    // matter) the current key and reads the file again. Never fails: with no readable file
    // all reads give their defaults. The key is created by the first write into it.
    void Open(std::string_view keyPath);
    // Saves the collected writes and closes the key. Throws ESettingsStore when the file
    // cannot be saved; the writes then stay collected for a later Flush.
    void Close();
    bool IsOpen() const { return IsOpen_; }
    // The current key path without leading and trailing "\".
    const std::string& CurrentKeyPath() const { return CurrentKeyPath_; }

    bool ValueExists(std::string_view name) const;
    // The value as a 32-bit decimal integer; the default when there is no open key, the value
    // is absent or its text is not a decimal integer ("12ab", " 5", "" are not).
    int32_t ReadInteger(std::string_view name, int32_t defaultValue) const;
    // The value read as an integer, true for any non-zero number; the default when absent or
    // not an integer.
    bool ReadBool(std::string_view name, bool defaultValue) const;
    // The value's text; the default when absent.
    std::string ReadString(std::string_view name, std::string_view defaultValue = {}) const;

    // Set the value in the current key (created when needed). Throw ESettingsStore with no
    // open key or a key path holding a line break.
    void WriteInteger(std::string_view name, int32_t value);
    void WriteBool(std::string_view name, bool value);
    void WriteString(std::string_view name, std::string_view value);

    // Saves the collected writes now (see the file comment). Throws ESettingsStore on failure.
    void Flush();

private:
    struct TPendingWrite {
        std::string KeyPath;
        std::string Name;
        std::string Value;
    };

    const std::string* FindValue(std::string_view name) const;
    void ApplyPendingWrites(TSettingsKeys& keys) const;

    std::filesystem::path FilePath_;
    bool IsOpen_ = false;
    std::string CurrentKeyPath_;
    TSettingsKeys Snapshot_;
    std::vector<TPendingWrite> PendingWrites_;
};

}  // namespace lumbrisk
