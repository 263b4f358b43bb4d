// The document of one batch file. Every file gets a new one, so nothing a file sets while it
// is read, decoded or encoded (greyscale, source tables, density, restart interval, overlays,
// selections, the last result and its warnings) can reach the next file; only the encoder's
// big buffers are kept warm, lent by the worker that owns them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "batch/preferences.h"

namespace lumbrisk {

class TJPEGEncoder;
class TJPEGImage;
struct TPictureInfo;

// The preferences every new document takes: the target search's limits, coding optimisation
// and the metadata keep mask.
void ApplyDocumentPreferences(TJPEGImage& document, const TPrefsRecord& preferences);

// Reads a source file into `document`. A JPEG is kept as its stream (true): the document decodes
// it later and takes its metadata and tables, and its header tells the size before anything is
// decoded. Any other picture is decoded into the document's picture (false), its facts into
// `info` when given. The file and the picture both count against `memoryLimit`; a file that
// cannot be read, or passes the limit, throws.
bool ReadSourceFile(const std::string& path, TJPEGImage& document, uint64_t memoryLimit, TPictureInfo* info = nullptr);

// A fresh document with the run's preferences applied, encoding with `encoder`'s buffers.
std::unique_ptr<TJPEGImage> MakeBatchDocument(const TPrefsRecord& preferences, TJPEGEncoder& encoder);

}  // namespace lumbrisk
