// A web address as libcurl itself reads it, so that a decision about an address (which host
// it reaches, whether it names a user) is made on what the HTTP client will really do with
// it, not on a reading of the text of our own.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

using CURLU = struct Curl_URL;

namespace lumbrisk {

class TWebAddress {
public:
    // The address parsed by libcurl; nothing when it does not parse, or when it holds user
    // information (a user name, password or login options before "@"), which libcurl would
    // send as credentials and which no address of ours ever needs.
    static std::optional<TWebAddress> Parse(std::string_view text);

    // The scheme in lower case ("https"), and the host the client connects to as libcurl
    // normalises it ("127.0.0.1" for "127.1", "[::1]" for an IPv6 loopback, a name as written).
    const std::string& Scheme() const { return Scheme_; }
    const std::string& Host() const { return Host_; }

    // For CURLOPT_CURLU: valid while this object lives.
    CURLU* Handle() const { return Handle_.get(); }

private:
    struct TRelease {
        void operator()(CURLU* handle) const;
    };
    std::unique_ptr<CURLU, TRelease> Handle_;
    std::string Scheme_;
    std::string Host_;
};

}  // namespace lumbrisk
