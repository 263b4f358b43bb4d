/*
 * Reads the services' plain-text answers. Identifiers must pass a length and ASCII letter-or-digit
 * rule before they are kept. Error codes index a fixed table of nine messages. Upload answers
 * yield a link and identifiers, and gallery lists are split into lines of identifier and name.
 * Keys such as "err=" and "pid=" are searched in a lower-cased copy, so they match in any case,
 * but the values found come back lower-cased. UploadFormFields builds the fields that the
 * multipart builder turns into the request.
 */
#include "sharing/sharing_protocol.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>

#include "common/text_case.h"
#include "common/text_encoding.h"

namespace lumbrisk {
namespace {

// Indexed by ResponseErrorCode, which returns only 0 to 8, so every code has an entry; codes 0 and
// 4 share one message.
constexpr std::array<std::string_view, 9> kErrorMessages = {
    "Time-out or unknown error. Please check your Internet connection.",
    "No file.",
    "File size exceeds the allowed maximum. To learn more, read Terms of Service.",
    "Not supported file format.",
    "Time-out or unknown error. Please check your Internet connection.",
    "Cannot save uploaded file. Request support.",
    "Unknown error. Request support.",
    "Invalid Snapcellar user ID. Enter a new ID or clear the entered value from Options > Preferences > Online "
    "Services.",
    "Invalid gallery ID. Create a new gallery, or select form existing ones.",
};

// The text of the lower-cased body between `key` and the next carriage return; nothing when
// either is missing.
std::optional<std::string> ValueBeforeReturn(std::string_view body, std::string_view key)
{
    // Because only the body is lower-cased, the key passed in must be lower case to match.
    const std::string lower = AsciiLowerCase(body);
    const std::size_t start = lower.find(key);
    if (start == std::string::npos)
        return std::nullopt;
    const std::size_t end = lower.find('\r', start + key.size());
    if (end == std::string::npos)
        return std::nullopt;
    // Example: for "OK!\r\nPID=AB12\r\n" and key "pid=" this returns "ab12".
    return lower.substr(start + key.size(), end - start - key.size());
}

bool IsLetterOrDigit(char character)
{
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
           (character >= '0' && character <= '9');
}

bool IsIdentifier(std::string_view text, std::size_t shortest, std::size_t longest)
{
    // Bytes above 127 fail IsLetterOrDigit, so no non-ASCII text passes.
    return text.size() >= shortest && text.size() <= longest && std::all_of(text.begin(), text.end(), IsLetterOrDigit);
}

}  // namespace

bool IsSharingUserID(std::string_view text)
{
    return IsIdentifier(text, kSharingIDLength, kSharingIDLength);
}

bool IsGalleryID(std::string_view text)
{
    return IsIdentifier(text, 1, kSharingIDLength);
}

std::string ParseSharingID(std::string_view input)
{
    const std::string lower = AsciiLowerCase(input);
    // Any eight characters are returned here unchecked; ParseUploadResponse tests the result with
    // IsSharingUserID.
    if (lower.size() == kSharingIDLength)
        return lower;
    if (lower.size() < kSharingIDLength)
        return {};
    const std::size_t marker = lower.find("_ctr");
    // The slash sits right before the identifier and is not the first character.
    if (marker == std::string::npos || marker < kSharingIDLength + 2 || lower[marker - kSharingIDLength - 1] != '/')
        return {};
    return lower.substr(marker - kSharingIDLength, kSharingIDLength);
}

std::string DecodeCharReferences(std::string_view text)
{
    const std::string source = TextAsUtf8(text);
    std::string decoded;
    std::size_t position = 0;
    while (true) {
        const std::size_t start = source.find("&#", position);
        if (start == std::string::npos)
            break;
        const std::size_t end = source.find(';', start + 2);
        if (end == std::string::npos)
            break;
        // Copies the text between the previous reference and this "&#" before the reference itself
        // is handled.
        decoded.append(source, position, start - position);
        const std::string_view digits = std::string_view(source).substr(start + 2, end - start - 2);
        uint32_t code = 0;
        const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
        // from_chars reads only decimal digits, so "&#x41;" is no number and is dropped; a value
        // too large for 32 bits reports an error and is dropped too.
        const bool isNumber = !digits.empty() && error == std::errc{} && stop == digits.data() + digits.size();
        const bool isSurrogate = code >= 0xD800 && code <= 0xDFFF;
        // Example: "&#233;" appends U+00E9 as the two UTF-8 bytes C3 A9, while "&#0;" and
        // "&#55296;" (a surrogate) append nothing but are still consumed.
        if (isNumber && code >= 1 && code <= 0xFFFF && !isSurrogate)
            AppendUtf8(decoded, code);
        position = end + 1;
    }
    // Whatever follows the last reference, or an "&#" with no ";" after it, is copied unchanged.
    decoded.append(source, position);
    return decoded;
}

int ResponseErrorCode(std::string_view body)
{
    const std::optional<std::string> text = ValueBeforeReturn(body, "err=");
    if (!text || text->empty())
        return 0;
    int code = 0;
    // from_chars accepts a leading minus, so "err=-1" parses and is mapped to 0 below; a "+" sign
    // or trailing text makes it 0 here.
    const auto [stop, error] = std::from_chars(text->data(), text->data() + text->size(), code);
    if (error != std::errc{} || stop != text->data() + text->size())
        return 0;
    // Example: "ERR=3\r" gives 3, the unsupported-format message, while "err=12\r" gives 0.
    return code >= 0 && code < static_cast<int>(kErrorMessages.size()) ? code : 0;
}

std::string ResponseErrorText(std::string_view body)
{
    return std::string(kErrorMessages[static_cast<std::size_t>(ResponseErrorCode(body))]);
}

TUploadResponse ParseUploadResponse(std::string_view body)
{
    TUploadResponse response;
    if (body.find("OK!") == std::string_view::npos) {
        response.Message = "Error uploading photo. " + ResponseErrorText(body);
        return response;
    }
    response.Success = true;
    const std::size_t key = body.find("URL=");
    // The end is searched from the start of the body; when it lies before "URL=", no link is set.
    std::size_t end = body.find(".jpg");
    if (end == std::string_view::npos)
        end = body.find(".htm");
    if (key != std::string_view::npos && end != std::string_view::npos && end > key)
        response.Link = std::string(body.substr(key + 4, end - key));
    if (std::string userID = ParseSharingID(response.Link); IsSharingUserID(userID))
        response.UserID = std::move(userID);
    // A missing "pid=" gives an empty text, which IsGalleryID refuses, so GalleryID stays empty.
    if (std::string galleryID = ValueBeforeReturn(body, "pid=").value_or(""); IsGalleryID(galleryID))
        response.GalleryID = std::move(galleryID);
    return response;
}

TGalleryList ParseGalleryList(std::string_view body)
{
    TGalleryList list;
    const std::size_t marker = body.find("OK!");
    if (marker == std::string_view::npos) {
        list.ErrorMessage = ResponseErrorText(body);
        return list;
    }
    list.Success = true;
    // Skips "OK!" and one more character, normally the CR of "OK!\r\n"; the LF left behind makes
    // an empty first line that the loop skips. The min keeps the offset inside the body when "OK!"
    // ends it.
    std::string_view rest = body.substr(std::min(body.size(), marker + 4));
    while (!rest.empty()) {
        const std::size_t lineEnd = rest.find_first_of("\r\n");
        const std::string_view line = rest.substr(0, lineEnd);
        // Cuts off the line, then one line end: CR LF counts as one, as does a lone CR or LF, so
        // "\n\r" leaves an empty line in between.
        rest.remove_prefix(lineEnd == std::string_view::npos ? rest.size() : lineEnd);
        if (rest.starts_with("\r\n"))
            rest.remove_prefix(2);
        else if (!rest.empty())
            rest.remove_prefix(1);
        // A line shorter than eight characters is kept whole as the identifier when it is all
        // letters or digits, so "abc" gives the ID "abc" with the name "(no name)".
        if (line.empty() || !IsGalleryID(line.substr(0, kSharingIDLength)))
            continue;
        TGallery gallery{std::string(line.substr(0, kSharingIDLength)), {}};
        // The ninth character is taken as the separator without a check, and a line of exactly
        // nine characters gets no name.
        if (line.size() > kSharingIDLength + 1)
            gallery.Name = DecodeCharReferences(line.substr(kSharingIDLength + 1));
        if (gallery.Name.empty())
            gallery.Name = kUnnamedGallery;
        list.Galleries.push_back(std::move(gallery));
    }
    return list;
}

std::vector<TFormField> UploadFormFields(bool snapcellar, std::string_view userID, std::string_view galleryID,
                                         std::string_view fileName, std::string jpegBytes)
{
    std::vector<TFormField> fields;
    // "UPLD" goes in every form; "UID" and "PID" are added only for Snapcellar.
    fields.push_back({"UPLD", "", "", ""});
    if (snapcellar) {
        fields.push_back({"UID", std::string(userID), "", ""});
        fields.push_back({"PID", std::string(galleryID), "", ""});
    }
    // This is the only field with a content type, so the multipart builder writes it as a file
    // part carrying fileName.
    fields.push_back({"upfile", std::move(jpegBytes), std::string(fileName), "IMAGE/JPEG"});
    return fields;
}

}  // namespace lumbrisk
