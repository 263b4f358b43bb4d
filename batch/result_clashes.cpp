/*
 * Detects batch results that would overwrite another source's result or a source file.
 * TResultClaims records each accepted result's resolved place with the source that claimed it.
 * Unless results may replace sources, it also records the device and inode of every source, for
 * both the entry and its link target. Claim checks a new result against both records and records
 * its place only when neither clashes. FirstExpectedClash feeds it every name that
 * ExpectedResultNames predicts, in source order, and returns the first clash.
 */
#include "batch/result_clashes.h"

#include <sys/stat.h>

#include <filesystem>

#include "common/path_names.h"

namespace lumbrisk {

std::string TResultClash::Text() const
{
    // Replaced equals Source only when a source's own result lands on that same source, which gets
    // the shorter message.
    if (ReplacesSource && Replaced == Source)
        return "The result " + Result + " would replace its source " + Source;
    return "The result " + Result + " of " + Source + " would replace " +
           (ReplacesSource ? "the source " : "the result of ") + Replaced;
}

TResultClaims::TResultClaims(std::span<const std::string> sources, bool resultsMayReplaceSources)
    : Sources_(sources.begin(), sources.end()), ResultsMayReplaceSources_(resultsMayReplaceSources)
{
    if (ResultsMayReplaceSources_)
        return;
    for (std::size_t index = 0; index < Sources_.size(); ++index) {
        // The entry itself, and the file a symbolic link leads to: writing over either loses it.
        struct stat status {};
        if (::lstat(Sources_[index].c_str(), &status) == 0)
            SourceFiles_.try_emplace({status.st_dev, status.st_ino}, index);
        if (::stat(Sources_[index].c_str(), &status) == 0)
            SourceFiles_.try_emplace({status.st_dev, status.st_ino}, index);
    }
}

std::optional<TResultClash> TResultClaims::Claim(std::size_t sourceIndex, const std::string& resultPath)
{
    const std::string place = ResultPlace(resultPath);
    // One source may claim the same place twice, since its two expected names can resolve alike;
    // only a different source clashes.
    if (const auto claimed = Places_.find(place); claimed != Places_.end() && claimed->second != sourceIndex)
        return TResultClash{resultPath, Sources_[sourceIndex], Sources_[claimed->second], false};
    if (!ResultsMayReplaceSources_) {
        struct stat status {};
        // Matches the entry at the result path against the recorded sources. A result path that
        // does not exist yet never clashes here, and a result landing on its own source is
        // reported too.
        if (::lstat(resultPath.c_str(), &status) == 0)
            if (const auto source = SourceFiles_.find({status.st_dev, status.st_ino}); source != SourceFiles_.end())
                return TResultClash{resultPath, Sources_[sourceIndex], Sources_[source->second], true};
    }
    // A clashing result is never recorded, so later sources are compared only with accepted
    // places.
    Places_.emplace(place, sourceIndex);
    return std::nullopt;
}

std::string ResultPlace(const std::string& resultPath)
{
    const std::string_view folder = FolderPart(resultPath);
    const std::filesystem::path folderPath =
        folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder);
    std::error_code error;
    // Only the folder is resolved, following links in its existing part, so two spellings of one
    // folder give one place. The file name is appended as written. On error, the place falls back
    // to a lexically normalized absolute path.
    std::filesystem::path resolved = std::filesystem::weakly_canonical(folderPath, error);
    if (error)
        resolved = std::filesystem::absolute(folderPath, error).lexically_normal();
    return (resolved / std::string(FileNamePart(resultPath))).string();
}

std::optional<TResultClash> FirstExpectedClash(std::span<const std::string> sources, const TBatchProcOptions& options)
{
    TResultClaims claims(sources, false);
    const std::vector<std::vector<std::string>> names = ExpectedResultNames(sources, options);
    for (std::size_t index = 0; index < names.size(); ++index)
        for (const std::string& name : names[index])
            if (auto clash = claims.Claim(index, name))
                return clash;
    return std::nullopt;
}

}  // namespace lumbrisk
