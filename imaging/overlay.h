// A watermark overlay of a document: its parameters and the state the encoder and the image
// window read. Drawing into the rows being encoded belongs to the overlay renderer.
#pragma once

#include <cstdint>

#include "imaging/overlay_record.h"

namespace lumbrisk {

class TOverlay {
public:
    TOverlay(int32_t pictureWidth, int32_t pictureHeight)
        : PictureWidth_(pictureWidth), PictureHeight_(pictureHeight) {}

    TOverlayRecord Record;
    bool Changed = false;        // parameters changed since the overlay was last laid out
    bool ReloadPicture = false;  // a picture overlay must read its picture file again

    // Lays the overlay out again for a picture of the given size.
    void SizeTo(int32_t pictureWidth, int32_t pictureHeight)
    {
        PictureWidth_ = pictureWidth;
        PictureHeight_ = pictureHeight;
        Changed = true;
    }
    int32_t PictureWidth() const { return PictureWidth_; }
    int32_t PictureHeight() const { return PictureHeight_; }

private:
    int32_t PictureWidth_;
    int32_t PictureHeight_;
};

}  // namespace lumbrisk
