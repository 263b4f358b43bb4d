// EXIF orientation: the tag value read from a camera file, the document's orientation code it
// becomes, the turn that makes such a picture upright, and the tag written with a result.
//
// Codes: 0 upright, 1 turned by a half turn, 2 needing a clockwise quarter turn, 3 needing a
// counter-clockwise quarter turn. Rotation values are those of a Rotate modification:
// 0 none, 1 clockwise, 2 counter-clockwise, 3 half turn.
#pragma once

#include <cstdint>

namespace lumbrisk {

// (t + 1) div 3 for tag values 1..8; anything else (a missing or invalid tag) is upright.
// Mirrored values fall in with their nearest turn: 2 and 4 give 1, 5 and 7 give 2.
uint8_t OrientationCodeOfTag(int64_t tagValue);

// The rotation value that turns a picture with the orientation code upright (0 for code 0).
int32_t RotationForOrientationCode(uint8_t code);

// The tag value written with a result: by the rotation the document applied to its pixels and
// the orientation code that remains. The tag tells how to turn the stored pixels back to the
// camera's upright view.
uint16_t OrientationTagToWrite(int32_t rotation, uint8_t code);

}  // namespace lumbrisk
