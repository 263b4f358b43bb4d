/*
 * Tests the mail helpers: Base64 encoding; MailMessageText, which builds a multipart message with
 * the attachment Base64-encoded in 76-character lines; CreateMailMessageFile, which writes that
 * message to a temporary file and starts an opener on it; SendMailMAPI, which hands a file to a
 * mail composer; and the process launcher. The file and send tests use a TRecordingLauncher, whose
 * recorded Starts and Runs argument lists and scriptable failures show what would have been
 * launched, and THeadlessMessageBoxes, whose recorded boxes show what the user would have been
 * told.
 */
#include "common/mail.h"

#include <numeric>

#include <gtest/gtest.h>

#include "common/base64.h"
#include "common/headless_message_boxes.h"
#include "common/process_launch.h"
#include "tests/common/recording_launcher.h"
#include "tests/common/scratch_folder.h"

namespace lumbrisk {
namespace {

using Args = std::vector<std::string>;
using TBoxKind = THeadlessMessageBoxes::TBoxKind;

// Yields the bytes 0, 1, 2 and so on; a uint8_t wraps to 0 after 255, which none of the counts
// used here reach.
std::vector<uint8_t> CountingBytes(std::size_t count)
{
    std::vector<uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), uint8_t{0});
    return bytes;
}

// The exact message for 100 counting bytes attached as "photo.jpg": every line ends in CRLF,
// Reply-To and From are empty, and the subject is the attachment name. The 100 bytes become 136
// Base64 characters, one full 76-character line and a 60-character one, ending in "==" because 100
// leaves one byte over a multiple of three.
const std::string kExpectedMessage = "Reply-To: \r\n"
                                     "From: \r\n"
                                     "Subject: photo.jpg\r\n"
                                     "MIME-Version: 1.0\r\n"
                                     "X-Priority: 3\r\n"
                                     "X-MSMail-Priority: Normal\r\n"
                                     "X-Unsent: 1\r\n"
                                     "Content-Type: multipart/mixed;\r\n"
                                     "\tboundary=\"----=_NextPart_000_0006_01C045C1.B174CB40\"\r\n"
                                     "X-MimeOLE: Produced By Microsoft MimeOLE V4.72.3110.3\r\n"
                                     "\r\n"
                                     "This is a multi-part message in MIME format.\r\n"
                                     "\r\n"
                                     "------=_NextPart_000_0006_01C045C1.B174CB40\r\n"
                                     "Content-Type: text/plain\r\n"
                                     "Content-Transfer-Encoding: 7bit\r\n"
                                     "\r\n"
                                     "\r\n"
                                     "\r\n"
                                     "This e-mail created by Quorvane Lumbrisk, https://maker.example/\r\n"
                                     "\r\n"
                                     "------=_NextPart_000_0006_01C045C1.B174CB40\r\n"
                                     "Content-Type: image/jpeg;\r\n"
                                     "\tname=\"photo.jpg\"\r\n"
                                     "Content-Transfer-Encoding: base64\r\n"
                                     "Content-Disposition: attachment;\r\n"
                                     "\tfilename=\"photo.jpg\"\r\n"
                                     "\r\n"
                                     "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4\r\n"
                                     "OTo7PD0+P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiYw==\r\n"
                                     "\r\n\r\n------=_NextPart_000_0006_01C045C1.B174CB40--\r\n";

TEST(Base64, StandardAlphabetAndPadding)
{
    // One input byte pads with two "=", two bytes with one and three with none; the two NUL bytes
    // need an explicit length, since a plain literal would end at the first NUL.
    const struct {
        std::string Bytes;
        const char* Expected;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foobar", "Zm9vYmFy"},
                 {"\xff\xfe\xfd", "//79"},
                 {std::string("\0\0", 2), "AAA="}};
    for (const auto& testCase : cases) {
        // The encoder is given the string's bytes as a uint8_t pointer and a size.
        const auto* data = reinterpret_cast<const uint8_t*>(testCase.Bytes.data());
        EXPECT_EQ(EncodeBase64({data, testCase.Bytes.size()}), testCase.Expected);
    }
}

TEST(Mail, MessageTextByteForByte)
{
    EXPECT_EQ(MailMessageText(CountingBytes(100), "photo.jpg", "https://maker.example/"), kExpectedMessage);
}

TEST(Mail, Base64LinesAreSeventySixCharacters)
{
    // 114 bytes give exactly two full lines, with nothing shorter after them.
    const std::string text = MailMessageText(CountingBytes(114), "a.jpg");
    // The body starts after the blank line that ends the attachment headers, found by searching
    // onwards from "filename=".
    const std::string body = text.substr(text.find("\r\n\r\n", text.find("filename=")) + 4);
    const std::string expected = EncodeBase64(CountingBytes(114));
    // 114 bytes are 38 groups of three, so 152 characters with no padding.
    ASSERT_EQ(expected.size(), 152u);
    EXPECT_EQ(body, expected.substr(0, 76) + "\r\n" + expected.substr(76) + "\r\n" +
                        "\r\n\r\n------=_NextPart_000_0006_01C045C1.B174CB40--\r\n");
    // Without a third argument the message names kDefaultMakerWebAddress.
    EXPECT_NE(text.find("Quorvane Lumbrisk, " + std::string(kDefaultMakerWebAddress) + "\r\n"), std::string::npos);
}

TEST(Mail, AttachmentNameCannotAddHeaderLines)
{
    // The name holds CR, LF and a double quote, any of which could end a header line or the quoted
    // filename.
    const std::string text = MailMessageText(CountingBytes(3), "a\r\nBcc: x@y\".jpg");
    // Each of the three becomes "_", in the subject and in the filename parameter alike, so "Bcc"
    // never begins a line of its own.
    EXPECT_NE(text.find("Subject: a__Bcc: x@y_.jpg\r\n"), std::string::npos);
    EXPECT_NE(text.find("\tfilename=\"a__Bcc: x@y_.jpg\"\r\n"), std::string::npos);
    EXPECT_EQ(text.find("\r\nBcc"), std::string::npos);
}

class MailFileTest : public ::testing::Test {
protected:
    // TMPDIR is pointed at the scratch folder so the temporary message file lands there and can be
    // counted; the old value is kept as an optional so that a variable that was unset is unset
    // again, not set to empty.
    void SetUp() override
    {
        const char* saved = std::getenv("TMPDIR");
        SavedTmpDir = saved != nullptr ? std::optional<std::string>(saved) : std::nullopt;
        ::setenv("TMPDIR", Folder.Path().c_str(), 1);
    }
    void TearDown() override
    {
        if (SavedTmpDir)
            ::setenv("TMPDIR", SavedTmpDir->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    // Counts every entry in the scratch folder, so a leftover helper file would also raise the
    // count.
    std::size_t FilesInTempFolder() const
    {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(Folder.Path()), {}));
    }

    testing::TScratchFolder Folder;
    std::optional<std::string> SavedTmpDir;
    THeadlessMessageBoxes Boxes;
    testing::TRecordingLauncher Launcher;
};

TEST_F(MailFileTest, WritesTheMessageAndOpensItWithoutAShell)
{
    const std::string path =
        CreateMailMessageFile(Boxes, Launcher, CountingBytes(100), ".eml", "photo.jpg", "https://maker.example/");
    ASSERT_FALSE(path.empty());
    // The name is the temporary folder followed by "KTX", and it ends with the requested
    // extension.
    EXPECT_EQ(path.rfind(Folder.Folder() + "KTX", 0), 0u);
    EXPECT_EQ(path.substr(path.size() - 4), ".eml");
    EXPECT_EQ(testing::ReadWholeFile(path), kExpectedMessage);
    // The opener gets an argument list, xdg-open then the path, and is recorded under Starts, not
    // Runs.
    EXPECT_EQ(Launcher.Starts, (std::vector<Args>{{"xdg-open", path}}));
    EXPECT_TRUE(Boxes.Shown().empty());
    // Exactly one file, the message itself, with nothing else left over from making its name.
    EXPECT_EQ(FilesInTempFolder(), 1u);
}

TEST_F(MailFileTest, NoCompressedResultDoesNothing)
{
    // Empty bytes return an empty path before any file is made, anything is started or a box is
    // shown.
    EXPECT_EQ(CreateMailMessageFile(Boxes, Launcher, {}, ".eml", "photo.jpg"), "");
    EXPECT_TRUE(Launcher.Starts.empty());
    EXPECT_TRUE(Boxes.Shown().empty());
    EXPECT_EQ(FilesInTempFolder(), 0u);
}

TEST_F(MailFileTest, AnUnwritableTempFolderWarns)
{
    ::setenv("TMPDIR", (Folder.Path() / "missing").c_str(), 1);
    EXPECT_EQ(CreateMailMessageFile(Boxes, Launcher, CountingBytes(10), ".msg", "photo.jpg"), "");
    EXPECT_EQ(Boxes.Shown(),
              (std::vector<THeadlessMessageBoxes::TShownBox>{{TBoxKind::Warning, "Cannot create a temporary file"}}));
    EXPECT_TRUE(Launcher.Starts.empty());
}

TEST_F(MailFileTest, AnOpenerThatCannotStartStillLeavesTheFile)
{
    // An opener that cannot start is not reported: the path is still returned and the file stays
    // for the user.
    Launcher.FailToStart = true;
    const std::string path = CreateMailMessageFile(Boxes, Launcher, CountingBytes(10), ".eml", "photo.jpg");
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_TRUE(Boxes.Shown().empty());
}

TEST(SendMail, HandsTheFileToTheComposerAsSeparateArguments)
{
    THeadlessMessageBoxes boxes;
    testing::TRecordingLauncher launcher;
    // The path holds a space, ";" and "$(...)" and must arrive as one unchanged argument; subject
    // and body go before --attach and the recipient comes last.
    SendMailMAPI(boxes, launcher, "friend@example.org", "My photo", "/tmp/a b; $(rm).jpg", "Look!");
    // An empty recipient, subject and body leave their options out altogether.
    SendMailMAPI(boxes, launcher, "", "", "/tmp/c.jpg", "");
    EXPECT_EQ(launcher.Runs, (std::vector<Args>{{"xdg-email", "--subject", "My photo", "--body", "Look!", "--attach",
                                                 "/tmp/a b; $(rm).jpg", "friend@example.org"},
                                                {"xdg-email", "--attach", "/tmp/c.jpg"}}));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(SendMail, FailuresWarn)
{
    const std::vector<THeadlessMessageBoxes::TShownBox> warned{{TBoxKind::Warning, "Unable to send mail"}};
    {
        THeadlessMessageBoxes boxes;
        testing::TRecordingLauncher launcher;
        // A composer that exits with a non-zero status leads to the warning.
        launcher.ExitStatus = 3;
        SendMailMAPI(boxes, launcher, "", "s", "/tmp/a.jpg", "");
        EXPECT_EQ(boxes.Shown(), warned);
    }
    {
        THeadlessMessageBoxes boxes;
        testing::TRecordingLauncher launcher;
        // So does a composer that cannot be started at all.
        launcher.FailToStart = true;
        SendMailMAPI(boxes, launcher, "", "s", "/tmp/a.jpg", "");
        EXPECT_EQ(boxes.Shown(), warned);
    }
    {
        THeadlessMessageBoxes boxes;
        testing::TRecordingLauncher launcher;
        // A recipient starting with "--" would be taken for an option by the composer, so it is
        // refused before anything runs, with the same warning.
        SendMailMAPI(boxes, launcher, "--attach=/etc/passwd", "s", "/tmp/a.jpg", "");
        EXPECT_EQ(boxes.Shown(), warned);
        EXPECT_TRUE(launcher.Runs.empty());
    }
}

TEST(ProcessLaunch, ArgumentsReachTheProgramUnchanged)
{
    TSpawnProcessLauncher launcher;
    // The shell here is only the program under test: it checks the argument it was given.
    EXPECT_EQ(launcher.Run({"sh", "-c", "test \"$1\" = 'a b;$(x)\"'", "sh", "a b;$(x)\""}), 0);
    EXPECT_EQ(launcher.Run({"sh", "-c", "exit 3"}), 3);
    // A child ended by SIGTERM (signal 15) is reported as 128 plus the signal number, the way
    // shells report it.
    EXPECT_EQ(launcher.Run({"sh", "-c", "kill -TERM $$"}), 128 + 15);
    // A missing program and an empty argument list both throw EProcessLaunch rather than returning
    // a status.
    EXPECT_THROW(launcher.Run({"lumbrisk-no-such-program"}), EProcessLaunch);
    EXPECT_THROW(launcher.Run({}), EProcessLaunch);
    EXPECT_NO_THROW(launcher.Start({"true"}));
}

}  // namespace
}  // namespace lumbrisk
