// Handing a result to the user's mail program: as a MIME message file that the desktop opens
// (the mail program shows it as a draft), or through the desktop's mail composer with the file
// attached.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/message_boxes.h"
#include "common/process_launch.h"

namespace lumbrisk {

// The maker's web address in the note line of mail messages; callers may pass their own.
inline constexpr std::string_view kDefaultMakerWebAddress = "https://www.quorvane.example/";

inline constexpr std::string_view kUnableToSendMail = "Unable to send mail";
inline constexpr std::string_view kCannotCreateTemporaryFile = "Cannot create a temporary file";

// The MIME message text: the header block (subject, part name and file name all
// `attachmentName`), a plain-text part with the note line naming `makerWebAddress`, and the
// JPEG bytes in Base64, lines of 76 characters each ended by CR LF, then the closing boundary.
// Control characters and '"' in the attachment name become "_", so a file name cannot add
// header lines or end the quoted names early.
std::string MailMessageText(std::span<const uint8_t> jpegBytes, std::string_view attachmentName,
                            std::string_view makerWebAddress = kDefaultMakerWebAddress);

// Writes MailMessageText into a new temporary file whose name ends with `extension` (".eml" or
// ".msg") and opens it with "xdg-open <path>" (started, not awaited; a failure to start it is
// not reported). Returns the path, which the caller deletes later. With no compressed bytes
// nothing happens and the path is empty; when the file cannot be written the warning "Cannot
// create a temporary file" is shown, no file is left behind and the path is empty.
std::string CreateMailMessageFile(TMessageBoxes& messageBoxes, TProcessLauncher& launcher,
                                  std::span<const uint8_t> compressedBytes, std::string_view extension,
                                  std::string_view attachmentName,
                                  std::string_view makerWebAddress = kDefaultMakerWebAddress);

// Opens the desktop's mail composer through "xdg-email" with the subject and note text (each
// left out when empty), the file at `attachmentPath` attached and the recipient (left out when
// empty) as "to", and waits until it has taken over. Shows the warning "Unable to send mail"
// when the composer cannot be started or reports a failure, and for a recipient starting
// with "-", which the composer would take for an option.
void SendMailMAPI(TMessageBoxes& messageBoxes, TProcessLauncher& launcher, std::string_view recipient,
                  std::string_view subject, std::string_view attachmentPath, std::string_view noteText);

}  // namespace lumbrisk
