// The document's EXIF segment (metadata slot 1) and its comments: resolution and orientation
// read when a stream is opened, the segment brought up to date before it is written again,
// and the texts the metadata dialogs show.
#pragma once

#include <string>
#include <vector>

#include "engine/exif_payload.h"
#include "engine/metadata_markers.h"

namespace lumbrisk {

class TJPEGImage;

// When slot 1 holds an EXIF payload: its resolution and unit become the document's density,
// its Orientation tag the orientation code. A payload that does not parse changes nothing.
void ReadEXIFResolution(TJPEGImage& document);

// When slot 1 of `slots` (a run's copy of the document's) holds an EXIF payload: rewrites it
// to state the document's density, the given size and the orientation of the result (by the
// first rotation modifier and the remaining orientation code). When the rewrite does not fit
// one segment, the payload loses its thumbnail, or stays as it was with only its orientation
// set or taken out, or is left out of the slot, as FitEXIFPayload decides, and a warning in
// the document's list says which. A payload that does not parse stays as it was. Further
// EXIF payloads in the slot are left out, with a warning. Exiv2's log goes to the warnings.
// The document's own slots are not touched, so every run starts from the source's payload and
// reports what it had to give up.
void UpdateEXIF(TJPEGImage& document, TMetadataSlots& slots, uint32_t width, uint32_t height);

// The EXIF tags of slot 1 for display; empty when there are none or they do not parse.
std::vector<TEXIFTag> ListEXIFTags(const TJPEGImage& document);

// The source's comments (slot 16), joined by CR LF.
const std::string& ExistingComments(const TJPEGImage& document);

}  // namespace lumbrisk
