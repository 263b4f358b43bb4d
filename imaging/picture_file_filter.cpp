/*
 * Builds the picture open-dialog filter text from the registered readers' extensions: one combined
 * "All pictures" entry, one entry per reader, then "All files".
 */
#include "imaging/picture_file_filter.h"

#include "imaging/formats/reader_registry.h"

namespace lumbrisk {

namespace {

std::string PatternsOf(const TPictureReader& reader)
{
    std::string patterns;
    for (std::string_view extension : reader.Extensions()) {
        if (!patterns.empty())
            patterns += ';';
        // Example: extensions jpg and jpeg give "*.jpg;*.jpeg".
        patterns += "*.";
        patterns += extension;
    }
    return patterns;
}

}  // namespace

std::string PictureOpenFilter()
{
    std::string allPatterns;
    std::string readerPairs;
    for (const TPictureReader* reader : PictureReaders()) {
        const std::string patterns = PatternsOf(*reader);
        // The separator is added only after the first reader, so the list neither starts nor ends
        // with ";".
        allPatterns += (allPatterns.empty() ? "" : ";") + patterns;
        readerPairs += "|";
        readerPairs += reader->FormatName();
        readerPairs += "|" + patterns;
    }
    return "All pictures|" + allPatterns + readerPairs + "|All files|*";
}

}  // namespace lumbrisk
