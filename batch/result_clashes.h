// Where the results of a run would meet its sources or one another. A result written over a
// source destroys a picture the run has not read yet or the only copy of one it has; of two
// results that would be one file only the later one survives. Sources are compared by
// identity on disk (device and inode), so another spelling of a folder, a hard link or a
// symbolic link leading to a source counts as that source; results by the place they take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "batch/output_naming.h"

namespace lumbrisk {

// A result that would replace a source or the result of an earlier source.
struct TResultClash {
    std::string Result;
    std::string Source;           // whose result it is
    std::string Replaced;         // the source it would replace, or the earlier source
    bool ReplacesSource = false;  // else it is the result of `Replaced`

    // One line naming the clash.
    std::string Text() const;
};

// The results of one run, handed out in listing order. The sources' identities are taken when
// it is made, before anything is written.
class TResultClaims {
public:
    // With `resultsMayReplaceSources` only results that would be one file are refused.
    TResultClaims(std::span<const std::string> sources, bool resultsMayReplaceSources);

    // Claims `resultPath` for source `sourceIndex`. Refused, claiming nothing, when the result of
    // another source claimed that place before, or (unless results may replace sources) when
    // what stands there now is a source or the file a source leads to; a symbolic link standing
    // there is not followed, as writing the result replaces the link itself. A source may claim
    // several places, and one place again.
    std::optional<TResultClash> Claim(std::size_t sourceIndex, const std::string& resultPath);

private:
    struct TFileIdentity {
        uint64_t Device = 0;
        uint64_t Inode = 0;
        friend auto operator<=>(const TFileIdentity&, const TFileIdentity&) = default;
    };

    std::vector<std::string> Sources_;
    bool ResultsMayReplaceSources_;
    std::map<TFileIdentity, std::size_t> SourceFiles_;
    std::map<std::string, std::size_t> Places_;
};

// The place a result takes: its folder as the file system resolves it (links followed, folders
// still to be made spelt normally) and its name. Two results with one place are one file.
std::string ResultPlace(const std::string& resultPath);

// Before a run: the first clash, in listing order, among the results the sources are expected
// to get (ExpectedResultNames), results replacing their own sources included.
std::optional<TResultClash> FirstExpectedClash(std::span<const std::string> sources, const TBatchProcOptions& options);

}  // namespace lumbrisk
