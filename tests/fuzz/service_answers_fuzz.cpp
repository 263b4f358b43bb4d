// Fuzz target for the image services' answers: any bytes read as an upload answer, a gallery
// list, an error code and character references, with results that keep their promises
// (codes 0..8, identifiers that may be kept and sent or none, names as non-empty UTF-8).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/text_encoding.h"
#include "sharing/sharing_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int code = lumbrisk::ResponseErrorCode(text);
    if (code < 0 || code > 8)
        std::abort();
    const lumbrisk::TUploadResponse upload = lumbrisk::ParseUploadResponse(text);
    if (!upload.UserID.empty() && !lumbrisk::IsSharingUserID(upload.UserID))
        std::abort();
    if (!upload.GalleryID.empty() && !lumbrisk::IsGalleryID(upload.GalleryID))
        std::abort();
    if (upload.Success != upload.Message.empty())
        std::abort();  // a failure always says why, a success never
    const lumbrisk::TGalleryList list = lumbrisk::ParseGalleryList(text);
    for (const lumbrisk::TGallery& gallery : list.Galleries)
        if (!lumbrisk::IsGalleryID(gallery.ID) || gallery.Name.empty() || !lumbrisk::IsValidUtf8(gallery.Name))
            std::abort();
    if (!lumbrisk::IsValidUtf8(lumbrisk::DecodeCharReferences(text)))
        std::abort();
    const std::string identifier = lumbrisk::ParseSharingID(text);
    if (!identifier.empty() && identifier.size() != lumbrisk::kSharingIDLength)
        std::abort();
    return 0;
}
