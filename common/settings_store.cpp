/*
 * Keeps the per-user settings as a snapshot of the file's keys plus a list of writes not yet
 * saved. Open rereads the file and lays the pending writes over it; reads look only at the
 * snapshot under the current key path; writes change the snapshot and join the list. Flush rereads
 * the file under the lock, applies the list over it and writes the result back with owner-only
 * permissions. Close and the destructor both call Flush.
 */
#include "common/settings_store.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/atomic_file.h"
#include "common/decimal_text.h"
#include "common/file_lock.h"
#include "common/regular_file.h"

namespace lumbrisk {
namespace {

// The file holds the sharing user identifier, which is a key to the account.
constexpr auto kOwnerOnly = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

enum class TFileState { Missing, Read, Unreadable };

struct TFileContents {
    TFileState State = TFileState::Missing;
    std::string Text;
};

TFileContents ReadSettingsFile(const std::filesystem::path& filePath)
{
    TFileContents contents;
    std::optional<TRegularFile> file;
    try {
        file.emplace(TRegularFile::OpenForReading(filePath.string()));
    } catch (const EFileOpen& error) {
        // Only a missing file counts as empty; any other open failure, including a path that is
        // not a regular file (error 0), is Unreadable, which Flush refuses to overwrite.
        contents.State = error.SystemError() == ENOENT ? TFileState::Missing : TFileState::Unreadable;
        return contents;
    }
    const int descriptor = file->Descriptor();
    contents.State = TFileState::Read;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            contents.State = TFileState::Unreadable;
            break;
        }
        if (count == 0)
            break;
        contents.Text.append(buffer, static_cast<std::size_t>(count));
        // Anything this large is not a settings file; one byte past the limit marks it damaged.
        if (contents.Text.size() > kMaximumSettingsFileSize)
            break;
    }
    return contents;
}

TSettingsKeys KeysOrEmpty(const TFileContents& contents)
{
    if (contents.State != TFileState::Read)
        return {};
    auto keys = ParseSettingsText(contents.Text);
    // A missing, unreadable or damaged file gives no keys, so reads fall back to their defaults.
    return keys ? std::move(*keys) : TSettingsKeys{};
}

std::filesystem::path SiblingPath(const std::filesystem::path& filePath, std::string_view suffix)
{
    // Appends to the whole name, so "Lumbrisk.conf" gets "Lumbrisk.conf.lock" rather than a
    // replaced extension.
    return std::filesystem::path(filePath.string() + std::string(suffix));
}

}  // namespace

std::filesystem::path DefaultSettingsFilePath()
{
    std::filesystem::path configFolder;
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored; with HOME=/home/u the result is
    // /home/u/.config/Quorvane/Lumbrisk.conf.
    if (configHome != nullptr && configHome[0] == '/') {
        configFolder = configHome;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0') {
            const passwd* user = ::getpwuid(::getuid());
            // An unset or empty HOME falls back to the account's passwd entry, and then to "/".
            home = user != nullptr ? user->pw_dir : "/";
        }
        configFolder = std::filesystem::path(home) / ".config";
    }
    return configFolder / "Quorvane" / "Lumbrisk.conf";
}

TSettingsStore::TSettingsStore() : TSettingsStore(DefaultSettingsFilePath()) {}

TSettingsStore::TSettingsStore(std::filesystem::path filePath) : FilePath_(std::move(filePath)) {}

TSettingsStore::~TSettingsStore()
{
    try {
        Flush();
    } catch (const std::exception&) {
        // Settings failures are never reported to the user; the values are simply not kept.
    }
}

void TSettingsStore::Open(std::string_view keyPath)
{
    CurrentKeyPath_ = NormalizeKeyPath(keyPath);
    IsOpen_ = true;
    // Pending writes not yet flushed are laid over the freshly read file, so values written
    // earlier stay visible after reopening.
    Snapshot_ = KeysOrEmpty(ReadSettingsFile(FilePath_));
    ApplyPendingWrites(Snapshot_);
}

void TSettingsStore::Close()
{
    // Cleared first, so reads during and after the flush return defaults.
    IsOpen_ = false;
    Flush();
}

const std::string* TSettingsStore::FindValue(std::string_view name) const
{
    if (!IsOpen_)
        return nullptr;
    const auto key = Snapshot_.find(CurrentKeyPath_);
    if (key == Snapshot_.end())
        return nullptr;
    const auto value = key->second.find(name);
    // The pointer refers into Snapshot_, which Open and Flush replace.
    return value == key->second.end() ? nullptr : &value->second;
}

bool TSettingsStore::ValueExists(std::string_view name) const
{
    return FindValue(name) != nullptr;
}

int32_t TSettingsStore::ReadInteger(std::string_view name, int32_t defaultValue) const
{
    const std::string* text = FindValue(name);
    if (text == nullptr)
        return defaultValue;
    // Text that ParseDecimalInteger does not accept yields the default.
    return ParseDecimalInteger(*text).value_or(defaultValue);
}

bool TSettingsStore::ReadBool(std::string_view name, bool defaultValue) const
{
    const std::string* text = FindValue(name);
    if (text == nullptr)
        return defaultValue;
    const auto number = ParseDecimalInteger(*text);
    // Any accepted nonzero number is true; other text yields the default.
    return number ? *number != 0 : defaultValue;
}

std::string TSettingsStore::ReadString(std::string_view name, std::string_view defaultValue) const
{
    const std::string* text = FindValue(name);
    return text != nullptr ? *text : std::string(defaultValue);
}

void TSettingsStore::WriteInteger(std::string_view name, int32_t value)
{
    WriteString(name, DecimalText(value));
}

void TSettingsStore::WriteBool(std::string_view name, bool value)
{
    WriteString(name, value ? "1" : "0");
}

void TSettingsStore::WriteString(std::string_view name, std::string_view value)
{
    if (!IsOpen_)
        throw ESettingsStore("No settings key is open");
    // Both checks come before any change, so a throw leaves the snapshot and the pending list as
    // they were.
    if (!IsStorableKeyPath(CurrentKeyPath_))
        throw ESettingsStore("The settings key path holds a line break");
    // The snapshot serves reads at once; the pending entry is what Flush merges into the file, in
    // order, so a later write to the same name wins.
    Snapshot_[CurrentKeyPath_][std::string(name)] = std::string(value);
    PendingWrites_.push_back({CurrentKeyPath_, std::string(name), std::string(value)});
}

void TSettingsStore::ApplyPendingWrites(TSettingsKeys& keys) const
{
    for (const TPendingWrite& write : PendingWrites_)
        keys[write.KeyPath][write.Name] = write.Value;
}

void TSettingsStore::Flush()
{
    // With nothing pending, no folder, lock or file is touched.
    if (PendingWrites_.empty())
        return;
    try {
        if (FilePath_.has_parent_path())
            std::filesystem::create_directories(FilePath_.parent_path());
        // Rereading after taking the lock keeps any values saved to the file since Open; only the
        // pending names are overwritten.
        TFileLock lock(SiblingPath(FilePath_, ".lock"));
        const TFileContents current = ReadSettingsFile(FilePath_);
        // Replacing a file we could not read would throw away whatever it holds.
        if (current.State == TFileState::Unreadable)
            throw ESettingsStore("Cannot read the settings file " + FilePath_.string());
        std::optional<TSettingsKeys> keys;
        if (current.State == TFileState::Read) {
            keys = ParseSettingsText(current.Text);
            if (!keys) {
                std::error_code ignored;
                // A damaged file is copied beside itself as ".corrupt", with any copy error
                // ignored, and is then replaced by the pending writes alone.
                std::filesystem::copy_file(FilePath_, SiblingPath(FilePath_, ".corrupt"),
                                           std::filesystem::copy_options::overwrite_existing, ignored);
                std::filesystem::permissions(SiblingPath(FilePath_, ".corrupt"), kOwnerOnly, ignored);
            }
        }
        TSettingsKeys merged = keys ? std::move(*keys) : TSettingsKeys{};
        ApplyPendingWrites(merged);
        WriteFileAtomically(FilePath_, SettingsText(merged), kOwnerOnly);
        // Cleared only after the write succeeds; a throw leaves the list for a later Flush.
        PendingWrites_.clear();
        // The snapshot now also holds the values the file had gained since Open.
        Snapshot_ = std::move(merged);
    } catch (const std::filesystem::filesystem_error& error) {
        throw ESettingsStore(error.what());
    } catch (const EFileLock& error) {
        throw ESettingsStore(error.what());
    } catch (const EFileWrite& error) {
        throw ESettingsStore(error.what());
    }
}

}  // namespace lumbrisk
