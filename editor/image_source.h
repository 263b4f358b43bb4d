// What opening a picture file gives an image window: the picture to compress, its facts, and for
// a JPEG the file's own document (its stream, tables and metadata serve the Original and
// Lossless modes). Reading needs no window, so it can run on any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "batch/preferences.h"
#include "engine/document_progress.h"
#include "engine/jpeg_image.h"
#include "bitmap/bitmap.h"
#include "imaging/picture_info.h"

namespace lumbrisk {

// The preferences a read depends on.
struct TImageSourceOptions {
    bool AutoRotate = false;
    uint64_t MemoryLimit = 0;
    bool operator==(const TImageSourceOptions&) const = default;
};

TImageSourceOptions ImageSourceOptions(const TPrefsRecord& preferences);

struct TImageSource {
    TBitmap Picture;  // 24-bit
    TPictureInfo Info;
    std::unique_ptr<TJPEGImage> Document;  // a JPEG file's document, else nullptr
    // The codec's first warning that decoding lost data (a cut or corrupt JPEG, whose missing
    // parts decode grey); empty when nothing was lost.
    std::string DataLoss;
};

// A JPEG is decoded through its own document in one pass (turned first when `AutoRotate` is on
// and the file says so), any other picture through the picture loader. `progress` (may be
// nullptr) hears the JPEG decode on the calling thread. Throws when the file cannot be read or
// the picture would pass the working-memory limit.
TImageSource ReadImageSource(const std::string& fileName, const TImageSourceOptions& options,
                             TDocumentProgressObserver* progress = nullptr);

}  // namespace lumbrisk
