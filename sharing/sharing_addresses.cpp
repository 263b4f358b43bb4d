/*
 * Checks and reads the two services' base addresses and builds each request or page address by
 * appending a fixed path to one of them. ReadSharingAddresses passes each stored value through
 * AcceptedBaseAddress and falls back to the struct's defaults. Because a base never ends in "/",
 * each builder can append a path starting with "/" without doubling a slash.
 */
#include "sharing/sharing_addresses.h"

#include "common/settings_store.h"
#include "common/text_case.h"
#include "sharing/web_address.h"

namespace lumbrisk {
namespace {

bool IsLoopbackHost(std::string_view host)
{
    // Compared with the host as the parser returns it, so the IPv6 loopback keeps its brackets;
    // only the name is compared without regard to case.
    return host == "127.0.0.1" || host == "[::1]" || EqualsIgnoringCase(host, "localhost");
}

std::string EscapedQueryValue(std::string_view value)
{
    // Keeps only letters, digits, "-", "_", "." and "~". Every other byte becomes "%" and two
    // upper-case hex digits, so a space gives "%20", and each byte of a multibyte UTF-8 character
    // is escaped on its own.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (const char character : value) {
        const auto byte = static_cast<unsigned char>(character);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '.' || byte == '~';
        if (plain) {
            escaped += character;
        } else {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 15];
        }
    }
    return escaped;
}

std::string ReadAddress(const TSettingsStore& store, std::string_view name, const std::string& fallback)
{
    const std::string accepted = AcceptedBaseAddress(store.ReadString(name));
    // Any stored text that AcceptedBaseAddress refuses, an empty one included, gives the default.
    return accepted.empty() ? fallback : accepted;
}

}  // namespace

std::string AcceptedBaseAddress(std::string_view text)
{
    while (!text.empty() && text.back() == '/')
        text.remove_suffix(1);
    for (const char character : text)
        if (static_cast<unsigned char>(character) <= ' ' || character == '\x7f' || character == '?' || character == '#')
            return {};
    // Decided on the host the client will connect to, as its own parser reads the text.
    const std::optional<TWebAddress> address = TWebAddress::Parse(text);
    if (!address || address->Host().empty())
        return {};
    const bool secure = address->Scheme() == "https";
    if (!secure && !(address->Scheme() == "http" && IsLoopbackHost(address->Host())))
        return {};
    return std::string(text);
}

TSharingAddresses ReadSharingAddresses(const TSettingsStore& store)
{
    const TSharingAddresses defaults;
    return {ReadAddress(store, kSnapcellarAddressName, defaults.Snapcellar),
            ReadAddress(store, kGlimmerbayAddressName, defaults.Glimmerbay)};
}

std::string UploadAddress(const TSharingAddresses& addresses, bool snapcellar)
{
    return snapcellar ? addresses.Snapcellar + "/cgi-bin/share.exe" : addresses.Glimmerbay + "/cgi-bin/upload.exe";
}

std::string GalleryListAddress(const TSharingAddresses& addresses, std::string_view userID)
{
    return addresses.Snapcellar + "/cgi-bin/share.exe?cmd=gl&upld=1&uid=" + EscapedQueryValue(userID);
}

std::string ControlPageAddress(const TSharingAddresses& addresses, std::string_view userID)
{
    return addresses.Snapcellar + "/1/" + std::string(userID) + "_ctr.htm";
}

std::string TermsAddress(const TSharingAddresses& addresses)
{
    return addresses.Glimmerbay + "/terms.htm";
}

}  // namespace lumbrisk
