// Naming of batch results: the batch options record and the one rule that turns a source
// path into its result path (prefix, optional base name, suffix, extension, and the source's
// subfolder layout repeated below the destination folder). Paths use "/" as the only
// separator; ":" is an ordinary character. Pure functions: nothing here looks at the disk.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lumbrisk {

// Kinds of the prefix and the suffix (FNPrefType, FNSufType).
enum TNamePartKind : uint8_t { nkNone = 0, nkText = 1, nkNumber = 2 };

// The choices of one batch run. A value type: the dialog, the main window and each run hold
// their own copies.
struct TBatchProcOptions {
    std::string SrcFolder;        // source root, with or without a trailing "/"
    std::string DestFolder;       // with a trailing "/"; empty: each result beside its source
    std::string DestFoldersList;  // recently used destinations, one per line; not used for naming
    std::string ProfileFile;      // compression profile applied to every image
    bool Upload = false;          // results go to the sharing service instead of files
    std::string SharingUserID;
    std::string GalleryID;    // empty: the first upload creates a gallery
    bool FNContOrig = false;  // the result name holds the source's base name
    uint8_t FNPrefType = nkNone;
    uint8_t FNSufType = nkNone;
    std::string FNPrefix;
    std::string FNSuffix;
    // The running numbers are 64-bit so that a run started near the top of the 32-bit range
    // (the command line takes any 32-bit start) goes on counting instead of wrapping.
    int64_t FNPrefInitN = 0;  // number of the next file's numeral prefix
    int64_t FNSufInitN = 0;   // number of the next file's numeral suffix
    bool FNLeadZeroes = false;
    int32_t FNLeadZeroesN = 0;  // minimum digit count when padding
    uint8_t UIMode = 0;         // interface mode of the run, 0..3; not used for naming
    bool ForceJpgExt = false;   // the result's extension becomes ".jpg"

    friend bool operator==(const TBatchProcOptions&, const TBatchProcOptions&) = default;
};

// Longest number text: the longest file name the file systems allow.
inline constexpr int32_t kMaxNumberTextLength = 255;

// The decimal text of a running number; with leading zeros on, "0" characters go in front
// (before a minus sign too) until it has `minimumDigits` characters, at most
// kMaxNumberTextLength. Never cut.
std::string NumberText(int64_t number, bool leadingZeroes, int32_t minimumDigits);

// The result path of `sourcePath` under `options`.
std::string MakeResultName(std::string_view sourcePath, const TBatchProcOptions& options);

// The path without everything from the first "." of its file-name part on.
std::string StripAllExtensions(std::string_view path);

// True when every source would get the same result name: no base name and no numeral part.
bool ResultNamesWillNotDiffer(const TBatchProcOptions& options);

// True when the result of `sourcePath` (computed with ForceJpgExt off) and the source are the
// same path once both lose all their extensions. Case-sensitive, as the file system is.
bool ResultReplacesSource(std::string_view sourcePath, const TBatchProcOptions& options);

// A running number cannot move on: it is already the largest 64-bit number.
class ENumberRange : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Both running numbers move on by one, whatever the kinds. Throws ENumberRange, leaving both
// as they were, when either is at the top of its range (only a hand-edited store gets there).
void AdvanceNumbers(TBatchProcOptions& options);

// The result paths a run over `sources` (in listing order) gives them when every source is
// read: the running numbers move on once per source. A run learns only on reading whether a
// source is a JPEG file (it keeps its extension) or another picture (".jpg"), so each source
// has both names, once when they are equal. A source whose numbers cannot move on has none,
// as the run fails it, and so has every source after it.
std::vector<std::vector<std::string>> ExpectedResultNames(std::span<const std::string> sources,
                                                          TBatchProcOptions options);

// The file-name part of the example source "filename.jpg" named by the options, as the batch
// dialog shows it.
std::string ExampleResultName(const TBatchProcOptions& options);

}  // namespace lumbrisk
