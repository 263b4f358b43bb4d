// The one table of picture readers, ordered by FormatIndex, with lookup by extension, by
// content and by format index.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "imaging/formats/picture_reader.h"

namespace lumbrisk {

// Every reader, in FormatIndex order.
std::span<const TPictureReader* const> PictureReaders();

// The reader registered for a file name's extension (compared in lower case), or nullptr.
const TPictureReader* FindReaderByExtension(std::string_view fileName);

// The reader whose content test accepts the first bytes of a file, tried most specific
// signature first (Targa, which has none, last), or nullptr.
const TPictureReader* FindReaderByContent(std::span<const uint8_t> head);

const TPictureReader* FindReaderByFormatIndex(uint8_t formatIndex);

// How many first bytes of a file the content tests look at.
constexpr size_t kContentHeadSize = 4096;

}  // namespace lumbrisk
