// Fuzz entry for the picture loader's JPEG reader (header check, decode, greyscale widening).
// The codec's own target covers the decoder options; this one covers the reader around it.
#include "codec/jpeg_decoder.h"
#include "imaging/formats/jpeg_reader.h"
#include "tests/fuzz/picture_reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace lumbrisk;
    // A cut stream decodes as far as it goes and the rest comes out grey, so a few header
    // bytes can ask for the largest picture: keep such inputs out, the fuzzer is after faults.
    try {
        const TJPEGHeader header = ReadJPEGHeader({data, size});
        if (static_cast<int64_t>(header.Width) * header.Height > 4'000'000)
            return 0;
    } catch (const EJPEG&) {
    }
    return FuzzPictureReader(TJpegReader(), data, size);
}
