// What the picture dialogs' preview shows of one file, read by the picture loader with the
// working-memory limit and fitted to the 160 × 174 preview box. Reading needs no widget, so it
// runs off the user-interface thread (preview_read_worker.h).
#pragma once

#include <cstdint>
#include <string>

#include <QImage>

#include "common/geometry.h"
#include "imaging/picture_info.h"

namespace lumbrisk {

inline constexpr int32_t kPreviewBoxWidth = 160;
inline constexpr int32_t kPreviewBoxHeight = 174;

// Where a width × height picture is drawn in the preview box: at its own size, centred, when
// it fits and was read at full scale; otherwise scaled to the box's width when wider than high,
// else to its height, keeping the aspect (multiply-then-divide, halves to even) and centred
// with the smaller half of the leftover before it (a square picture overhangs the narrower box).
TRect PreviewRect(int32_t width, int32_t height, bool fullScale);

struct TPreviewRequest {
    std::string FileName;
    bool ShowPreview = true;  // false: only the facts are wanted
    uint64_t MemoryLimit = 0;
};

struct TPreviewRead {
    // The picture's facts; of a file without a readable picture only its name, size and times,
    // of a name that is no regular file only the name.
    TPictureInfo Info;
    bool HasPicture = false;
    // With the preview shown: the picture already scaled to Place's size, to be drawn at Place.
    QImage Picture;
    TRect Place;
    // Why a picture was not read because of the limit; empty otherwise.
    std::string OverLimit;
};

// Reads `request.FileName` for the preview: a picture (a preview-sized decode of a JPEG) within
// the limit, else only the file's facts. A raw exchange file is not read, since reading deletes
// it. Never throws for a file that cannot be read.
TPreviewRead ReadPreview(const TPreviewRequest& request);

}  // namespace lumbrisk
