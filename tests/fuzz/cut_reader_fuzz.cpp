// Fuzz target: a CUT picture and its palette file. The first two bytes (little-endian) give
// the length of the palette file's bytes that follow; the rest is the picture. The palette is
// written beside a picture name in a scratch folder, so the reader finds and parses it as it
// would a user's file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "imaging/formats/cut_reader.h"
#include "tests/common/scratch_folder.h"
#include "tests/fuzz/picture_reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const lumbrisk::testing::TScratchFolder folder;
    const size_t paletteSize = size < 2 ? 0 : std::min<size_t>(size - 2, data[0] | size_t{data[1]} << 8);
    const size_t header = std::min<size_t>(size, 2);
    folder.WriteFile("picture.pal", std::string_view(reinterpret_cast<const char*>(data) + header, paletteSize));
    return lumbrisk::FuzzPictureReader(lumbrisk::CutReader(), data + header + paletteSize, size - header - paletteSize,
                                       (folder.Path() / "picture.cut").string());
}
