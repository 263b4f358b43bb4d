// What the two image services say and how it is read: user identifiers, character references
// in gallery names, the error codes and their messages, the upload answer and the gallery
// list. Pure functions over the response text; a failed request is an empty text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumbrisk {

// Length of a Snapcellar user identifier.
inline constexpr std::size_t kSharingIDLength = 8;

// The user identifier in `input`, lower-cased: either the identifier itself (exactly 8
// characters) or the address of the user's control page, where it is the 8 characters right
// before the first "_ctr", preceded by a "/" that is not the first character. Empty when
// neither is found.
std::string ParseSharingID(std::string_view input);

// Whether a text taken from a service's answer may be kept as an identifier and sent in later
// requests: a user identifier is exactly 8 ASCII letters or digits, a gallery identifier 1 to
// 8 (the gallery list's identifier field is 8 characters wide). An answer may hold anything
// where an identifier should be, of any length and with control characters.
bool IsSharingUserID(std::string_view text);
bool IsGalleryID(std::string_view text);

// The text with each "&#" + decimal number + ";" replaced by the character of that UTF-16
// code (1..65535; 0, a surrogate, a larger value or no number gives nothing), as UTF-8. An
// "&#" that no ";" follows ends the decoding: the rest is copied as it is. Bytes outside the
// references are kept when they are UTF-8 and read as Windows-1252 otherwise.
std::string DecodeCharReferences(std::string_view text);

// The service's error code: in the lower-cased body, the decimal number between "err=" and
// the next carriage return; 0 when there is none, it is no number or it lies outside 0..8.
int ResponseErrorCode(std::string_view body);
// The message of ResponseErrorCode(body).
std::string ResponseErrorText(std::string_view body);

struct TUploadResponse {
    bool Success = false;
    std::string Link;       // the control page (Snapcellar) or the image's address (Glimmerbay)
    std::string UserID;     // ParseSharingID of the link; empty when that is no IsSharingUserID
    std::string GalleryID;  // empty when the answer's is no IsGalleryID
    std::string Message;    // on failure: what went wrong
};

// Reads an upload answer. Success when it holds "OK!"; the link runs from right after the
// first "URL=" through the first ".jpg" of the body, or the first ".htm" when there is no
// ".jpg"; the gallery identifier is the text between "pid=" and the next carriage return of
// the lower-cased body.
TUploadResponse ParseUploadResponse(std::string_view body);

// Shown for a gallery without a name.
inline constexpr std::string_view kUnnamedGallery = "(no name)";

struct TGallery {
    std::string ID;
    std::string Name;  // UTF-8, references decoded; "(no name)" when empty
};

struct TGalleryList {
    bool Success = false;
    std::vector<TGallery> Galleries;
    std::string ErrorMessage;  // when not successful
};

// Reads a gallery list answer: after "OK!" and the one character following it, one gallery a
// line (lines end with CR, LF or both; empty lines are skipped): 8 characters of identifier,
// a separator, the name. A line whose identifier is no IsGalleryID is left out.
TGalleryList ParseGalleryList(std::string_view body);

// One part of a multipart form: a plain field, or a file when ContentType is set.
struct TFormField {
    std::string Name;
    std::string Value;     // the text, or the file's bytes
    std::string FileName;  // file parts only
    std::string ContentType;
};

// The upload form in the services' order: "UPLD" (empty), for Snapcellar "UID" and "PID"
// (empty ones ask for a new account or gallery), then "upfile" with the JPEG bytes.
std::vector<TFormField> UploadFormFields(bool snapcellar, std::string_view userID, std::string_view galleryID,
                                         std::string_view fileName, std::string jpegBytes);

}  // namespace lumbrisk
