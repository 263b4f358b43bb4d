// Profile file text of any shape: the reader must either give a profile or throw its own
// error, and the profile it gives must apply to a document without harm.
#include <cstdint>
#include <string_view>

#include "common/text_encoding.h"
#include "engine/jpeg_image.h"
#include "engine/profile_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace lumbrisk;
    const std::string text = TextAsUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    TJPEGImage document;
    TJPEGProfile current;
    document.GetProfile(current);
    try {
        const TJPEGProfile profile = ParseProfileText(text, current, "fuzz");
        document.ApplyProfile(profile);
        document.GetProfile(current);
        (void)FormatProfileText(current);
    } catch (const EProfileFile&) {
    }
    return 0;
}
