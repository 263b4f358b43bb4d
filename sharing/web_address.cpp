/*
 * Parses a web address with libcurl, refusing user information, and keeps the libcurl handle with
 * copies of its scheme and host. The handle is freed by curl_url_cleanup through the owner's
 * deleter.
 */
#include "sharing/web_address.h"

#include <curl/curl.h>

namespace lumbrisk {
namespace {

// One part of a parsed address; empty when it has none.
std::string AddressPart(CURLU* handle, CURLUPart part)
{
    char* text = nullptr;
    // A part libcurl reports as missing or cannot give comes back empty, and Parse still succeeds.
    if (curl_url_get(handle, part, &text, 0) != CURLUE_OK || text == nullptr)
        return {};
    std::string copy(text);
    curl_free(text);
    return copy;
}

}  // namespace

void TWebAddress::TRelease::operator()(CURLU* handle) const
{
    curl_url_cleanup(handle);
}

std::optional<TWebAddress> TWebAddress::Parse(std::string_view text)
{
    TWebAddress address;
    address.Handle_.reset(curl_url());
    if (!address.Handle_ ||
        curl_url_set(address.Handle_.get(), CURLUPART_URL, std::string(text).c_str(), CURLU_DISALLOW_USER) != CURLUE_OK)
        return std::nullopt;
    address.Scheme_ = AddressPart(address.Handle(), CURLUPART_SCHEME);
    address.Host_ = AddressPart(address.Handle(), CURLUPART_HOST);
    return address;
}

}  // namespace lumbrisk
