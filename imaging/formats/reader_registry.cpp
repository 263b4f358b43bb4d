/*
 * Holds every picture reader in one fixed table and answers three lookups over it: by format
 * index, by file-name extension and by the first bytes of a file. Some readers are file-scope
 * constant objects defined here; the rest come from functions that return a reference, and the
 * table keeps only pointers to either kind. Content detection walks its own list of format indices
 * and turns each into a reader through the index lookup, so table order and test order can differ.
 */
#include "imaging/formats/reader_registry.h"

#include <algorithm>

#include "common/text_case.h"

#include "imaging/formats/autodesk_reader.h"
#include "imaging/formats/bmp_reader.h"
#include "imaging/formats/cut_reader.h"
#include "imaging/formats/eps_reader.h"
#include "imaging/formats/gif_reader.h"
#include "imaging/formats/jpeg_reader.h"
#include "imaging/formats/pcd_reader.h"
#include "imaging/formats/pcx_reader.h"
#include "imaging/formats/png_reader.h"
#include "imaging/formats/pnm_reader.h"
#include "imaging/formats/psd_reader.h"
#include "imaging/formats/psp_reader.h"
#include "imaging/formats/rla_reader.h"
#include "imaging/formats/sgi_reader.h"
#include "imaging/formats/targa_reader.h"
#include "imaging/formats/tiff_reader.h"

namespace lumbrisk {

namespace {

// These readers are built here as file-scope constants, while the others in the table are reached
// through their accessor functions.
const TBmpReader kBmpReader;
const TTiffReader kTiffReader;
const TEpsReader kEpsReader;
const TGifReader kGifReader;
const TJpegReader kJpegReader;
const TPngReader kPngReader;
const TPnmReader kPnmReader;

// In FormatIndex order; a new reader is one more line here.
const TPictureReader* const kReaders[] = {
    &kBmpReader,        // 1
    &kJpegReader,       // 2
    &kTiffReader,       // 3
    &kEpsReader,        // 4
    &PcxReader(),       // 5
    &PsdReader(),       // 6
    &kGifReader,        // 7
    &kPngReader,        // 8
    &PcdReader(),       // 9
    &TargaReader(),     // 10
    &PspReader(),       // 11
    &CutReader(),       // 12
    &kPnmReader,        // 13
    &SgiReader(),       // 14
    &RlaReader(),       // 15
    &AutodeskReader(),  // 16
};

// Content tests run in this order of format indices: fixed magic numbers first, then the
// weaker structural tests, Targa last. Dr. Halo CUT (12) has no signature.
constexpr uint8_t kContentTestOrder[] = {1, 2, 8, 7, 3, 4, 6, 11, 9, 14, 16, 5, 13, 15, 10};

}  // namespace

// The span views a static array, so it stays valid for the whole run of the program.
std::span<const TPictureReader* const> PictureReaders()
{
    return kReaders;
}

// A linear scan over the table that returns the first reader reporting this index; an index no
// reader reports gives nullptr.
const TPictureReader* FindReaderByFormatIndex(uint8_t formatIndex)
{
    for (const TPictureReader* reader : kReaders)
        if (reader->FormatIndex() == formatIndex)
            return reader;
    return nullptr;
}

const TPictureReader* FindReaderByExtension(std::string_view fileName)
{
    // Only '/' counts as a separator, and the dot must come after it, so "dir.v2/picture" has no
    // extension and gives nullptr.
    const size_t dot = fileName.find_last_of('.');
    const size_t separator = fileName.find_last_of('/');
    if (dot == std::string_view::npos || (separator != std::string_view::npos && dot < separator))
        return nullptr;
    const std::string_view extension = fileName.substr(dot + 1);
    // Readers are tried in table order, so if two list the same extension the one earlier in the
    // table wins.
    for (const TPictureReader* reader : kReaders)
        for (std::string_view candidate : reader->Extensions())
            if (EqualsIgnoringCase(candidate, extension))
                return reader;
    return nullptr;
}

const TPictureReader* FindReaderByContent(std::span<const uint8_t> head)
{
    // A longer head is cut to kContentHeadSize (4096) bytes and a shorter one passes unchanged, so
    // each content test must check the length itself.
    head = head.first(std::min(head.size(), kContentHeadSize));
    // Index 12 is absent from this list, so a CUT file is found only by extension or by format
    // index, never by content.
    for (uint8_t formatIndex : kContentTestOrder) {
        const TPictureReader* reader = FindReaderByFormatIndex(formatIndex);
        if (reader && reader->MatchesContent(head))
            return reader;
    }
    return nullptr;
}

}  // namespace lumbrisk
