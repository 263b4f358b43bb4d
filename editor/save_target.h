// Which file a result is written to: a name chosen in the save dialog is kept as chosen when
// it names a JPEG file, so the file the dialog asked about is the file written.
#pragma once

#include <string>
#include <string_view>

namespace lumbrisk {

// Whether the file name ends in an extension the JPEG reader registers (.jpg, .jpeg, .jpe,
// .jfif), in any letter case.
bool HasJPEGExtension(std::string_view fileName);

// The file a save writes. An empty `chosenName` saves to the window's own file: a JPEG source's
// own name, any other source's name with ".jpg" in place of its extension. A chosen name is
// kept when HasJPEGExtension, otherwise ".jpg" is added to it (nothing of it is dropped).
std::string SaveTargetName(const std::string& chosenName, const std::string& ownName, bool jpegSource);

}  // namespace lumbrisk
