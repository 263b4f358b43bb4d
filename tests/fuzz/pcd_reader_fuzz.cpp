// Photo CD: everything the reader decides on lies in the pack's first sectors (the signature at
// 0x800, the orientation at 0xE02, the overview tag at 0); the Base picture at 0x30000 is a
// fixed-size loop over 768 × 512 pixels whose only branch on the data is the orientation, and a
// full decode costs about a quarter of a second under the sanitizers. So campaigns run with
// -max_len=4096 (without it libFuzzer takes the largest seed's length): every input ends
// before the picture, the reader refuses it at the picture's bounds, and the fuzzer works on
// the head at full speed.
// The full-size seed full_base.pcd still decodes in the corpus replay test.
#include "imaging/formats/pcd_reader.h"
#include "tests/fuzz/picture_reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return lumbrisk::FuzzPictureReader(lumbrisk::PcdReader(), data, size);
}
