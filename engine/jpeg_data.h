// One compressed JPEG stream, shared by reference between documents. A document that must
// change its stream takes a fresh holder and leaves the other holders untouched.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace lumbrisk {

class TJPEGData {
public:
    std::vector<uint8_t> Bytes;
    int32_t Width = 0;
    int32_t Height = 0;
    bool Grayscale = false;

    bool Empty() const { return Bytes.empty(); }
};

using TJPEGDataRef = std::shared_ptr<TJPEGData>;

}  // namespace lumbrisk
