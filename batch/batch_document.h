// The document of one batch file. Every file gets a new one, so nothing a file sets while it
// is read, decoded or encoded (greyscale, source tables, density, restart interval, overlays,
// selections, the last result and its warnings) can reach the next file; only the encoder's
// big buffers are kept warm, lent by the worker that owns them.
#pragma once

#include <memory>

#include "batch/preferences.h"

namespace lumbrisk {

class TJPEGEncoder;
class TJPEGImage;

// The preferences every new document takes: the target search's limits, coding optimisation
// and the metadata keep mask.
void ApplyDocumentPreferences(TJPEGImage& document, const TPrefsRecord& preferences);

// A fresh document with the run's preferences applied, encoding with `encoder`'s buffers.
std::unique_ptr<TJPEGImage> MakeBatchDocument(const TPrefsRecord& preferences, TJPEGEncoder& encoder);

}  // namespace lumbrisk
