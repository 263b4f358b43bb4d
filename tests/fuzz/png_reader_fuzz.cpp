/*
 * Runs any bytes through the shared picture reader fuzz body with a TPngReader.
 */
#include "imaging/formats/png_reader.h"
#include "tests/fuzz/picture_reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return lumbrisk::FuzzPictureReader(lumbrisk::TPngReader(), data, size);
}
