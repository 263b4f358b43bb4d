// Where the two image services live: their base addresses (scheme and host, no trailing "/"),
// kept as settings with HTTPS defaults, and every address built from them.
#pragma once

#include <string>
#include <string_view>

namespace lumbrisk {

class TSettingsStore;

// The settings holding the base addresses, in the program's key.
inline constexpr std::string_view kSnapcellarAddressName = "SnapcellarAddress";
inline constexpr std::string_view kGlimmerbayAddressName = "GlimmerbayAddress";

struct TSharingAddresses {
    std::string Snapcellar = "https://snapcellar.quorvane.com";
    std::string Glimmerbay = "https://glimmerbay.quorvane.com";
};

// The base address as stored ("/" at the end removed), or empty when it cannot serve: only
// "https://" with a host, or plain "http://" to this machine itself (127.0.0.1, [::1],
// localhost), where nothing travels over a network; no user information, query, fragment,
// space or control character. The host is the one the HTTP client's own parser finds, so
// "http://localhost@example.com" is example.com (and refused for its user name). The user
// identifier goes into requests, so it never leaves the machine unencrypted.
std::string AcceptedBaseAddress(std::string_view text);

// The base addresses from the store's current key (the caller opens the program's key); a
// value that is absent or not accepted gives the default.
TSharingAddresses ReadSharingAddresses(const TSettingsStore& store);

// Snapcellar's upload script, or Glimmerbay's.
std::string UploadAddress(const TSharingAddresses& addresses, bool snapcellar);
// The gallery list of one user (the identifier percent-escaped where it needs to be).
std::string GalleryListAddress(const TSharingAddresses& addresses, std::string_view userID);
// The user's control page, opened in the browser.
std::string ControlPageAddress(const TSharingAddresses& addresses, std::string_view userID);
// The terms of service, opened in the browser.
std::string TermsAddress(const TSharingAddresses& addresses);

}  // namespace lumbrisk
