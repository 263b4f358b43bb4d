// Base64 with the standard alphabet and "=" padding. Pure function.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace lumbrisk {

std::string EncodeBase64(std::span<const uint8_t> bytes);

}  // namespace lumbrisk
