/*
 * Turns batch options into result paths and derives the naming checks from that one rule.
 * MakeResultName builds the path. ResultReplacesSource, ExpectedResultNames and ExampleResultName
 * each call it on a modified copy of the options. ExpectedResultNames also moves the running
 * numbers on through AdvanceNumbers between sources, so each source gets the numbers it would be
 * named with.
 */
#include "batch/output_naming.h"

#include <algorithm>
#include <limits>

#include "common/path_names.h"

namespace lumbrisk {

// Example: 7 with zeroes on and 4 digits gives "0007". -7 gives "00-7", because the zeros go in
// front of the whole text, sign included. A text already as long as the minimum is kept whole.
std::string NumberText(int64_t number, bool leadingZeroes, int32_t minimumDigits)
{
    std::string text = std::to_string(number);
    // The command line does not range-check the digit count; no file name can hold more than
    // kMaxNumberTextLength characters, so padding beyond that would only exhaust memory.
    const std::size_t wanted = static_cast<std::size_t>(std::clamp<int32_t>(minimumDigits, 0, kMaxNumberTextLength));
    if (leadingZeroes && text.size() < wanted)
        text.insert(0, wanted - text.size(), '0');
    return text;
}

std::string MakeResultName(std::string_view sourcePath, const TBatchProcOptions& options)
{
    const std::string_view fileName = FileNamePart(sourcePath);
    const std::size_t lastDot = fileName.rfind('.');
    // A name without a dot gets ".jpg". A leading dot counts as the extension start, so ".profile"
    // keeps ".profile" as its extension.
    const std::string extension =
        lastDot == std::string_view::npos ? std::string(".jpg") : std::string(fileName.substr(lastDot));
    const std::string_view folder = FolderPart(sourcePath);

    // The prefix is inserted at position 0, so it always precedes the base name. With FNContOrig
    // off and no prefix or suffix, the name is empty and the path ends in just the extension.
    std::string name = options.FNContOrig ? BaseName(sourcePath) : std::string();
    if (options.FNPrefType == nkText)
        name.insert(0, options.FNPrefix);
    else if (options.FNPrefType == nkNumber)
        name.insert(0, NumberText(options.FNPrefInitN, options.FNLeadZeroes, options.FNLeadZeroesN));
    if (options.FNSufType == nkText)
        name += options.FNSuffix;
    else if (options.FNSufType == nkNumber)
        name += NumberText(options.FNSufInitN, options.FNLeadZeroes, options.FNLeadZeroesN);

    std::string result;
    if (!options.DestFolder.empty()) {
        // The source root is taken to be a prefix of the folder; only its length and the
        // separator after it count.
        const std::string_view root = options.SrcFolder;
        // Example: with a folder part of "/a/b/", SrcFolder "/a" skips 2 + 1 bytes and so does
        // "/a/", leaving "b/". A folder no longer than the skip, the root itself, adds no
        // subfolder.
        const std::size_t skipped = root.size() + (!root.empty() && root.back() == kPathSeparator ? 0 : 1);
        const std::string_view relative = folder.size() > skipped ? folder.substr(skipped) : std::string_view();
        result = options.DestFolder + std::string(relative) + name + extension;
    } else {
        result = std::string(folder) + name + extension;
    }
    // The extension change runs on the full path, after the destination and the relative folder
    // are joined.
    return options.ForceJpgExt ? ChangeFileExtension(result, ".jpg") : result;
}

std::string StripAllExtensions(std::string_view path)
{
    const std::string_view fileName = FileNamePart(path);
    const std::size_t firstDot = fileName.find('.');
    if (firstDot == std::string_view::npos)
        return std::string(path);
    // Example: "dir/x.tar.gz" has the file part "x.tar.gz" with its first dot at 1, so the cut
    // keeps "dir/x". Dots in the folder part are never looked at.
    return std::string(path.substr(0, path.size() - fileName.size() + firstDot));
}

bool ResultNamesWillNotDiffer(const TBatchProcOptions& options)
{
    // nkNone and nkText both sort below nkNumber, so only a numeral part or the base name can make
    // the names differ.
    return !options.FNContOrig && options.FNPrefType < nkNumber && options.FNSufType < nkNumber;
}

bool ResultReplacesSource(std::string_view sourcePath, const TBatchProcOptions& options)
{
    // ForceJpgExt is cleared on a copy because the comparison strips extensions anyway; the
    // caller's options are not touched.
    TBatchProcOptions keepExtension = options;
    keepExtension.ForceJpgExt = false;
    return StripAllExtensions(MakeResultName(sourcePath, keepExtension)) == StripAllExtensions(sourcePath);
}

void AdvanceNumbers(TBatchProcOptions& options)
{
    constexpr int64_t kLargest = std::numeric_limits<int64_t>::max();
    // Both numbers are checked before either is incremented, so a throw leaves both unchanged.
    // Both advance even when their kind is not nkNumber.
    if (options.FNPrefInitN == kLargest || options.FNSufInitN == kLargest)
        throw ENumberRange("The running number of the file names cannot go beyond " + std::to_string(kLargest));
    ++options.FNPrefInitN;
    ++options.FNSufInitN;
}

std::vector<std::vector<std::string>> ExpectedResultNames(std::span<const std::string> sources,
                                                          TBatchProcOptions options)
{
    std::vector<std::vector<std::string>> names(sources.size());
    for (std::size_t index = 0; index < sources.size(); ++index) {
        std::vector<std::string>& forSource = names[index];
        // The false case is added first. The forced ".jpg" name is added only when it differs, so
        // a source already ending in ".jpg" gets one name.
        for (const bool forceJpgExt : {false, true}) {
            options.ForceJpgExt = forceJpgExt;
            std::string name = MakeResultName(sources[index], options);
            if (std::find(forSource.begin(), forSource.end(), name) == forSource.end())
                forSource.push_back(std::move(name));
        }
        // Numbers move on after each source's names are built. On a throw, this source's list is
        // cleared and the loop stops, leaving the empty lists that later sources were given at
        // construction.
        try {
            AdvanceNumbers(options);
        } catch (const ENumberRange&) {
            forSource.clear();
            break;
        }
    }
    return names;
}

std::string ExampleResultName(const TBatchProcOptions& options)
{
    TBatchProcOptions example = options;
    example.ForceJpgExt = false;
    // Only the file part is kept: the example has no folder, and a DestFolder would otherwise
    // prefix it.
    return std::string(FileNamePart(MakeResultName("filename.jpg", example)));
}

}  // namespace lumbrisk
