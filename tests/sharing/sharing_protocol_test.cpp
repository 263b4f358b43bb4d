// The services' words: identifiers, character references, error codes, the upload answer,
// the gallery list, the upload form and the accepted base addresses.
#include <gtest/gtest.h>

#include "sharing/multipart_body.h"
#include "sharing/sharing_addresses.h"
#include "sharing/sharing_protocol.h"

namespace lumbrisk {
namespace {

// The identifier is the eight characters just before the first "_ctr", with a "/" right before
// them that is not the first character; a bare input of exactly eight characters is taken whole.
// Results are lowercased, and "xyabcd1234_ctr" gives "" because "y" stands before the eight.
TEST(SharingProtocolTest, ParseSharingIDTakesTheIdentifierOrTheControlPageAddress)
{
    const struct {
        const char* Input;
        const char* Expected;
    } cases[] = {
        {"https://snapcellar.quorvane.com/1/abcd1234_ctr.htm", "abcd1234"},
        {"HTTPS://SNAPCELLAR.QUORVANE.COM/1/ABCD1234_CTR.HTM", "abcd1234"},
        {"ABCD1234", "abcd1234"},
        {"abcd123", ""},
        {"", ""},
        {"https://snapcellar.quorvane.com/1/abcd1234.htm", ""},  // no "_ctr"
        {"https://x/1/abcd1234_ctr.htm?first_ctr", "abcd1234"},  // the first "_ctr" counts
        {"x/abcd1234_ctr", "abcd1234"},
        {"/abcd1234_ctr", ""},   // the "/" may not come first
        {"xyabcd1234_ctr", ""},  // no "/" before the identifier
        {"x/abc_ctr.htm", ""},   // fewer than 8 characters before
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(ParseSharingID(testCase.Input), testCase.Expected) << testCase.Input;
}

// Only decimal references are decoded, and one that cannot be decoded is dropped whole, so
// "a&#x41;b" gives "ab". Decoding stops at a reference with no ";", so "x&#65;y&#66" becomes
// "xAy&#66". Bytes outside references become UTF-8, so 0xDF becomes 0xC3 0x9F.
TEST(SharingProtocolTest, DecodeCharReferencesGivesUtf8)
{
    const struct {
        const char* Input;
        const char* Expected;
    } cases[] = {
        {"Caf&#233;", "Caf\xC3\xA9"},  // e with acute accent
        {"&#65;&#0;&#66;", "AB"},      // 0 gives nothing
        {"a&#x41;b", "ab"},            // no decimal number
        {"a&#;b", "ab"},
        {"a&#65536;b&#8364;", "ab\xE2\x82\xAC"},  // above 65535 nothing; the euro sign
        {"a&#55357;b", "ab"},                     // a lone surrogate
        {"x&#65;y&#66", "xAy&#66"},               // no ";": the rest as it is
        {"plain & text;", "plain & text;"},
        {"Stra\xDF"
         "e &#38;",
         "Stra\xC3\x9F"
         "e &"},  // Windows-1252 bytes read as such
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(DecodeCharReferences(testCase.Input), testCase.Expected) << testCase.Input;
}

// A code counts only when "err=", in either case, is followed by digits and a carriage return.
// "err=7" without it, "err=1\n", "err=7x\r\n" and an empty number all read as 0, as do 15 and -1.
// Markup around the code is allowed, as "<b>ERR=2\r\n</b>" shows.
TEST(SharingProtocolTest, ErrorCodesOutsideTheTableAndUnreadableOnesReadAsZero)
{
    const struct {
        const char* Body;
        int Code;
    } cases[] = {
        {"err=7\r\n", 7}, {"<b>ERR=2\r\n</b>", 2}, {"err=8\r", 8}, {"err=15\r\n", 0}, {"err=-1\r\n", 0}, {"err=7", 0},
        {"err=\r\n", 0},  {"err=7x\r\n", 0},       {"", 0},        {"OK!", 0},        {"err=1\n", 0},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(ResponseErrorCode(testCase.Body), testCase.Code) << testCase.Body;
    EXPECT_EQ(ResponseErrorText("err=15\r\n"), "Time-out or unknown error. Please check your Internet connection.");
    EXPECT_EQ(ResponseErrorText("err=3\r\n"), "Not supported file format.");
}

// On success the link ends with its ".htm", the user identifier is read from that control-page
// link, and the gallery identifier is the pid value up to its carriage return.
TEST(SharingProtocolTest, UploadAnswerWithAControlPageLink)
{
    const TUploadResponse response =
        ParseUploadResponse("<html>OK!\r\nURL=https://s.example/1/abcd1234_ctr.htm\r\npid=12\r\n</html>");
    EXPECT_TRUE(response.Success);
    EXPECT_EQ(response.Link, "https://s.example/1/abcd1234_ctr.htm");
    EXPECT_EQ(response.UserID, "abcd1234");
    EXPECT_EQ(response.GalleryID, "12");
}

// The link is cut after the first ".jpg" when there is one, else after the first ".htm", and is
// empty with neither; "a.htm/b.jpg.htm" keeps ".jpg" though ".htm" comes earlier. The pid key
// matches in either case but needs a carriage return after it, and a link without "_ctr" gives no
// user identifier.
TEST(SharingProtocolTest, UploadAnswerLinksEndAtTheFirstJpgOrElseTheFirstHtm)
{
    const struct {
        const char* Body;
        const char* Link;
        const char* GalleryID;
    } cases[] = {
        {"OK!\r\nURL=https://g.example/i/7.jpg\r\n", "https://g.example/i/7.jpg", ""},
        {"OK!URL=https://g.example/a.htm/b.jpg.htm", "https://g.example/a.htm/b.jpg", ""},
        {"OK!URL=https://g.example/a.htm", "https://g.example/a.htm", ""},
        {"OK!URL=https://g.example/a", "", ""},
        {"OK!\r\nPID=33\r\n", "", "33"},
        {"OK!\r\npid=33", "", ""},  // no carriage return after it
    };
    for (const auto& testCase : cases) {
        const TUploadResponse response = ParseUploadResponse(testCase.Body);
        EXPECT_TRUE(response.Success) << testCase.Body;
        EXPECT_EQ(response.Link, testCase.Link) << testCase.Body;
        EXPECT_EQ(response.UserID, "") << testCase.Body;
        EXPECT_EQ(response.GalleryID, testCase.GalleryID) << testCase.Body;
    }
}

// Each identifier is checked on its own, so a bad gallery keeps the user and a bad user keeps the
// gallery. A gallery is lowercased ("Gal0012" gives "gal0012") and is refused with 9 characters, a
// blank or control bytes; a user with an escape, a dot or a NUL among its eight characters is
// refused.
TEST(SharingProtocolTest, IdentifiersInAnAnswerAreTakenOnlyWhenTheyAreIdentifiers)
{
    // The explicit length 7 keeps the NUL and what follows it; with the 500000 digits added, the
    // value is far longer than the 9 characters already refused.
    const std::string hugeGallery = std::string("1\0\x1b[2J\x07", 7) + std::string(500000, '7') + "\x1b]0;x\x07";
    const struct {
        const char* What;
        std::string Body;
        const char* UserID;
        const char* GalleryID;
    } cases[] = {
        {"both valid", "OK!\r\nURL=https://s/1/AbCd1234_ctr.htm\r\nPID=Gal0012\r\n", "abcd1234", "gal0012"},
        {"a huge gallery with control characters",
         "OK!\r\nURL=https://s/1/abcd1234_ctr.htm\r\nPID=" + hugeGallery + "\r\n", "abcd1234", ""},
        {"a gallery of 9 characters", "OK!\r\nURL=https://s/1/abcd1234_ctr.htm\r\npid=123456789\r\n", "abcd1234", ""},
        {"a gallery with a blank", "OK!\r\nURL=https://s/1/abcd1234_ctr.htm\r\npid=1 2\r\n", "abcd1234", ""},
        {"a user with an escape",
         "OK!\r\nURL=https://s/1/ab\x1b"
         "d1234_ctr.htm\r\npid=12\r\n",
         "", "12"},
        {"a user with a dot", "OK!\r\nURL=https://s/1/abc.1234_ctr.htm\r\npid=12\r\n", "", "12"},
        {"a user with a NUL",
         std::string("OK!\r\nURL=https://s/1/abc\0"
                     "1234_ctr.htm\r\npid=12\r\n",
                     47),
         "", "12"},
    };
    // Success stays true in every case: a refused identifier is left empty without failing the
    // answer.
    for (const auto& testCase : cases) {
        const TUploadResponse response = ParseUploadResponse(testCase.Body);
        EXPECT_TRUE(response.Success) << testCase.What;
        EXPECT_EQ(response.UserID, testCase.UserID) << testCase.What;
        EXPECT_EQ(response.GalleryID, testCase.GalleryID) << testCase.What;
    }
}

// A failed answer's message is "Error uploading photo. " followed by the code's text, so 15 gets
// the time-out text; after a lowercase "ok!" the link in the body is not taken either.
TEST(SharingProtocolTest, FailedUploadSaysWhy)
{
    EXPECT_EQ(ParseUploadResponse("err=7\r\n").Message,
              "Error uploading photo. Invalid Snapcellar user ID. Enter a new ID or clear the entered value from "
              "Options > Preferences > Online Services.");
    EXPECT_EQ(ParseUploadResponse("err=15\r\n").Message,
              "Error uploading photo. Time-out or unknown error. Please check your Internet connection.");
    const TUploadResponse lowerCase = ParseUploadResponse("ok!\r\nURL=https://x/1/abcd1234_ctr.htm\r\n");
    EXPECT_FALSE(lowerCase.Success);  // "OK!" in exact case only
    EXPECT_TRUE(lowerCase.Link.empty());
}

// After "OK!\r\n", lines break at "\r\n", a lone "\n" or a lone "\r", and empty lines are skipped,
// which gives 5 galleries. The character after the eight-character identifier is skipped whether
// it is a blank or "|"; a missing or empty name becomes "(no name)", and references in names are
// decoded.
TEST(SharingProtocolTest, GalleryListLines)
{
    const TGalleryList list =
        ParseGalleryList("OK!\r\n00000012 Holidays\r\n00000013 \r\n\r\n00000014|Caf&#233;\n00000015\r00000016 A");
    ASSERT_TRUE(list.Success);
    ASSERT_EQ(list.Galleries.size(), 5u);
    EXPECT_EQ(list.Galleries[0].ID, "00000012");
    EXPECT_EQ(list.Galleries[0].Name, "Holidays");
    EXPECT_EQ(list.Galleries[1].Name, "(no name)");
    EXPECT_EQ(list.Galleries[2].ID, "00000014");
    EXPECT_EQ(list.Galleries[2].Name, "Caf\xC3\xA9");
    EXPECT_EQ(list.Galleries[3].Name, "(no name)");
    EXPECT_EQ(list.Galleries[4].Name, "A");
}

// Only lines whose first eight characters form an identifier are kept, so control bytes there drop
// the whole line; the explicit length 64 keeps the NUL and the text after it.
TEST(SharingProtocolTest, GalleryListLinesWithoutAnIdentifierAreLeftOut)
{
    const TGalleryList list = ParseGalleryList(std::string("OK!\r\n0000\x1b[2J Screen\r\n\x07\x07 Bell\r\n"
                                                           "000\0"
                                                           "0001 Nul\r\n00000012 Holidays\r\n",
                                                           64));
    ASSERT_TRUE(list.Success);
    ASSERT_EQ(list.Galleries.size(), 1u);
    EXPECT_EQ(list.Galleries[0].ID, "00000012");
    EXPECT_EQ(list.Galleries[0].Name, "Holidays");
}

// Without "OK!" the list fails with the code's text and no galleries; an empty body fails too, and
// a bare "OK!" yields no galleries.
TEST(SharingProtocolTest, GalleryListWithoutOkIsAnError)
{
    const TGalleryList list = ParseGalleryList("err=7\r\n");
    EXPECT_FALSE(list.Success);
    EXPECT_TRUE(list.Galleries.empty());
    EXPECT_EQ(list.ErrorMessage, ResponseErrorText("err=7\r\n"));
    EXPECT_FALSE(ParseGalleryList("").Success);
    EXPECT_TRUE(ParseGalleryList("OK!").Galleries.empty());
}

// With true, the form has UPLD, UID, PID and upfile in that order, and each part is written even
// when its value is empty; with false, only UPLD and upfile. The quote in the file name goes out
// as %22, and the file bytes pass unchanged even when they hold "\r\n--x".
TEST(SharingProtocolTest, MultipartBodyKeepsTheFieldsInOrder)
{
    const TMultipartBody body =
        BuildMultipartBody(UploadFormFields(true, "abcd1234", "", "a\"b.jpg", std::string("\xFF\xD8\r\n--x", 7)), "B");
    EXPECT_EQ(body.ContentType, "multipart/form-data; boundary=B");
    EXPECT_EQ(body.Bytes,
              std::string("--B\r\nContent-Disposition: form-data; name=\"UPLD\"\r\n\r\n\r\n"
                          "--B\r\nContent-Disposition: form-data; name=\"UID\"\r\n\r\nabcd1234\r\n"
                          "--B\r\nContent-Disposition: form-data; name=\"PID\"\r\n\r\n\r\n"
                          "--B\r\nContent-Disposition: form-data; name=\"upfile\"; filename=\"a%22b.jpg\"\r\n"
                          "Content-Type: IMAGE/JPEG\r\n\r\n\xFF\xD8\r\n--x\r\n"
                          "--B--\r\n"));
    const std::vector<TFormField> glimmerbay = UploadFormFields(false, "abcd1234", "12", "a.jpg", "x");
    ASSERT_EQ(glimmerbay.size(), 2u);
    EXPECT_EQ(glimmerbay[0].Name, "UPLD");
    EXPECT_EQ(glimmerbay[1].Name, "upfile");
}

// When no boundary is given, one is chosen that is longer than the file content, so it cannot
// occur inside it. The closing line is the boundary plus 6 bytes, so finding its first copy at
// size minus boundary minus 6 shows it appears only at the end.
TEST(SharingProtocolTest, RandomBoundaryNeverOccursInTheFields)
{
    const TMultipartBody body =
        BuildMultipartBody(UploadFormFields(false, "", "", "a.jpg", "----LumbriskFormBoundary"));
    const std::string boundary = body.ContentType.substr(body.ContentType.find('=') + 1);
    EXPECT_GT(boundary.size(), std::string("----LumbriskFormBoundary").size());
    EXPECT_EQ(body.Bytes.find("--" + boundary + "--\r\n"), body.Bytes.size() - boundary.size() - 6);
}

// https is taken for any host, and plain http only for localhost or a loopback address, including
// the short "127.1" and "[::1]". Case and a path are kept, and a trailing "/" is dropped. User
// information of any form, a query, a blank, another scheme or an empty host gives an empty
// result.
TEST(SharingProtocolTest, BaseAddressesAreHttpsOrThisMachine)
{
    const struct {
        const char* Text;
        const char* Accepted;
    } cases[] = {
        {"https://snapcellar.example.com/", "https://snapcellar.example.com"},
        {"HTTPS://s.example:8443/base", "HTTPS://s.example:8443/base"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://localhost/", "http://localhost"},
        {"http://[::1]:81", "http://[::1]:81"},
        {"http://127.1:8080/", "http://127.1:8080"},  // the client's parser reads 127.0.0.1
        {"HTTP://LOCALHOST:81", "HTTP://LOCALHOST:81"},
        {"http://snapcellar.example.com", ""},  // the identifier would travel in clear text
        // The host is what follows the user information, and user information is refused.
        {"http://localhost:1@127.0.0.1:18081", ""},
        {"http://[::1]@example.com", ""},
        {"http://127.0.0.1\\@example.com", ""},
        {"http://:secret@127.0.0.1", ""},
        {"https://user@s.example", ""},
        {"http://127.0.0.1.example.com", ""},
        {"ftp://s.example", ""},
        {"https://", ""},
        {"https://s.example/?uid=1", ""},
        {"https://s.example/a b", ""},
        {"", ""},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(AcceptedBaseAddress(testCase.Text), testCase.Accepted) << testCase.Text;
}

// The Snapcellar base serves share.exe uploads, the gallery list and control pages; the Glimmerbay
// base serves upload.exe and the terms page. The list's identifier is percent-encoded, so "&", "="
// and a blank become %26, %3D and %20.
TEST(SharingProtocolTest, AddressesBuiltFromTheBases)
{
    const TSharingAddresses addresses{"https://s.example", "https://g.example"};
    EXPECT_EQ(UploadAddress(addresses, true), "https://s.example/cgi-bin/share.exe");
    EXPECT_EQ(UploadAddress(addresses, false), "https://g.example/cgi-bin/upload.exe");
    EXPECT_EQ(GalleryListAddress(addresses, "abcd1234"),
              "https://s.example/cgi-bin/share.exe?cmd=gl&upld=1&uid=abcd1234");
    EXPECT_EQ(GalleryListAddress(addresses, "a&b=c d"),
              "https://s.example/cgi-bin/share.exe?cmd=gl&upld=1&uid=a%26b%3Dc%20d");
    EXPECT_EQ(ControlPageAddress(addresses, "abcd1234"), "https://s.example/1/abcd1234_ctr.htm");
    EXPECT_EQ(TermsAddress(addresses), "https://g.example/terms.htm");
}

}  // namespace
}  // namespace lumbrisk
