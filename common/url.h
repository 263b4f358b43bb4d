// Web addresses: decoding percent-escaped text and the local web-cache lookup.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace lumbrisk {

class EURLDecode : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text with "%%" replaced by "%", "%" and two hexadecimal digits by the byte of that
// value, and "+" by a space. Throws EURLDecode for a "%" followed by anything else.
std::string DecodeURL(std::string_view text);

// The local file a web cache holds for the address. This system keeps no such cache the
// program could ask, so the answer is always empty.
std::string WebCacheFileOf(std::string_view address);

}  // namespace lumbrisk
