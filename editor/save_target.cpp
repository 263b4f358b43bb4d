/*
 * Picks the file a save writes to, making sure its name ends in a JPEG extension.
 */
#include "editor/save_target.h"

#include "common/path_names.h"
#include "imaging/formats/jpeg_reader.h"
#include "imaging/formats/reader_registry.h"

namespace lumbrisk {

bool HasJPEGExtension(std::string_view fileName)
{
    // An extension counts as JPEG when the reader registered for it is the JPEG reader.
    return dynamic_cast<const TJpegReader*>(FindReaderByExtension(FileNamePart(fileName))) != nullptr;
}

std::string SaveTargetName(const std::string& chosenName, const std::string& ownName, bool jpegSource)
{
    if (chosenName.empty())
        return jpegSource ? ownName : ChangeFileExtension(ownName, ".jpg");
    // A chosen "photo.png" becomes "photo.png.jpg".
    return HasJPEGExtension(chosenName) ? chosenName : chosenName + ".jpg";
}

}  // namespace lumbrisk
