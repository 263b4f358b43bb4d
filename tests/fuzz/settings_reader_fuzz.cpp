// Fuzz target for the settings-file reader: any bytes either parse or are rejected, and what
// parses is written back and read again to the same keys and values.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto keys = lumbrisk::ParseSettingsText(text);
    if (!keys)
        return 0;
    const auto again = lumbrisk::ParseSettingsText(lumbrisk::SettingsText(*keys));
    if (!again || *again != *keys)
        std::abort();
    return 0;
}
