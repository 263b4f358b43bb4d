/*
 * Builds a MIME message with one base64 JPEG attachment and hands it to the desktop.
 * CreateMailMessageFile writes the message to a temporary file and opens it with xdg-open.
 * SendMailMAPI passes an attachment path to xdg-email. Both report failure through warning boxes,
 * catching the temporary-file, write and launch exceptions here.
 */
#include "common/mail.h"

#include <vector>

#include <unistd.h>

#include "common/atomic_file.h"
#include "common/base64.h"
#include "common/temp_files.h"

namespace lumbrisk {
namespace {

// Two dashes plus the boundary declared in the Content-Type header, as multipart delimiter lines
// require.
constexpr std::string_view kBoundaryLine = "------=_NextPart_000_0006_01C045C1.B174CB40";
// The longest encoded line MIME allows.
constexpr std::size_t kBase64LineLength = 76;

std::string SafeHeaderText(std::string_view text)
{
    std::string safe(text);
    for (char& character : safe)
        if (static_cast<unsigned char>(character) < 0x20 || character == 0x7F || character == '"')
            character = '_';
    return safe;
}

}  // namespace

std::string MailMessageText(std::span<const uint8_t> jpegBytes, std::string_view attachmentName,
                            std::string_view makerWebAddress)
{
    const std::string name = SafeHeaderText(attachmentName);
    const std::string address = SafeHeaderText(makerWebAddress);
    std::string text;
    const auto line = [&text](std::string_view content) {
        text += content;
        text += "\r\n";
    };
    line("Reply-To: ");
    line("From: ");
    line("Subject: " + name);
    line("MIME-Version: 1.0");
    line("X-Priority: 3");
    line("X-MSMail-Priority: Normal");
    line("X-Unsent: 1");
    line("Content-Type: multipart/mixed;");
    line("\tboundary=\"----=_NextPart_000_0006_01C045C1.B174CB40\"");
    line("X-MimeOLE: Produced By Microsoft MimeOLE V4.72.3110.3");
    line("");
    line("This is a multi-part message in MIME format.");
    line("");
    line(kBoundaryLine);
    line("Content-Type: text/plain");
    line("Content-Transfer-Encoding: 7bit");
    line("");
    line("");
    line("");
    line("This e-mail created by Quorvane Lumbrisk, " + address);
    line("");
    line(kBoundaryLine);
    line("Content-Type: image/jpeg;");
    line("\tname=\"" + name + "\"");
    line("Content-Transfer-Encoding: base64");
    line("Content-Disposition: attachment;");
    line("\tfilename=\"" + name + "\"");
    line("");
    const std::string encoded = EncodeBase64(jpegBytes);
    // Splits the encoded text into 76-character lines, each ending in CRLF; the last line may be
    // shorter.
    for (std::size_t start = 0; start < encoded.size(); start += kBase64LineLength)
        line(std::string_view(encoded).substr(start, kBase64LineLength));
    text += "\r\n\r\n";
    text += kBoundaryLine;
    // The closing delimiter is the delimiter line followed by "--".
    text += "--\r\n";
    return text;
}

std::string CreateMailMessageFile(TMessageBoxes& messageBoxes, TProcessLauncher& launcher,
                                  std::span<const uint8_t> compressedBytes, std::string_view extension,
                                  std::string_view attachmentName, std::string_view makerWebAddress)
{
    // An empty image gives an empty path and no warning.
    if (compressedBytes.empty())
        return {};
    std::string path;
    try {
        path = NewTempFileNameWithExt(extension);
        WriteFileAtomically(path, MailMessageText(compressedBytes, attachmentName, makerWebAddress));
    } catch (const ETempFile&) {
        messageBoxes.ShowWarning(kCannotCreateTemporaryFile);
        return {};
    } catch (const EFileWrite&) {
        ::unlink(path.c_str());
        messageBoxes.ShowWarning(kCannotCreateTemporaryFile);
        return {};
    }
    try {
        // A failure to launch is ignored, and the path is still returned.
        launcher.Start({"xdg-open", path});
    } catch (const EProcessLaunch&) {
        // The message file is there for the caller; opening it is a convenience.
    }
    return path;
}

void SendMailMAPI(TMessageBoxes& messageBoxes, TProcessLauncher& launcher, std::string_view recipient,
                  std::string_view subject, std::string_view attachmentPath, std::string_view noteText)
{
    // A recipient starting with "-" would be read by xdg-email as an option, so it is refused.
    if (!recipient.empty() && recipient.front() == '-') {
        messageBoxes.ShowWarning(kUnableToSendMail);
        return;
    }
    std::vector<std::string> arguments{"xdg-email"};
    if (!subject.empty())
        arguments.insert(arguments.end(), {"--subject", std::string(subject)});
    if (!noteText.empty())
        arguments.insert(arguments.end(), {"--body", std::string(noteText)});
    arguments.insert(arguments.end(), {"--attach", std::string(attachmentPath)});
    // The recipient goes last, after every option and its value.
    if (!recipient.empty())
        arguments.emplace_back(recipient);
    bool sent = false;
    try {
        // The mail counts as sent only when xdg-email exits with 0; a launch failure counts as not
        // sent.
        sent = launcher.Run(arguments) == 0;
    } catch (const EProcessLaunch&) {
        sent = false;
    }
    if (!sent)
        messageBoxes.ShowWarning(kUnableToSendMail);
}

}  // namespace lumbrisk
