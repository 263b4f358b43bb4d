/*
 * Checks two escaping helpers. EscapedLogName writes CR and LF in a name as backslash-r and
 * backslash-n and other control bytes as backslash-x with two hex digits, and leaves backslashes
 * and UTF-8 bytes as they are. EscapeNamesInLogText escapes copies of the given names inside a log
 * text, plus any control character outside them except a CR LF pair. Each test runs a table of
 * cases in a loop and streams a label with each failure.
 */
#include "batch/log_escaping.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumbrisk {
namespace {

// The third case passes an explicit length of 12 so the string keeps its embedded NUL, which a
// plain literal would end at. The DEL byte 0x7F counts as a control character, but the UTF-8 bytes
// of "café" do not.
TEST(LogEscapingTest, ControlCharactersOfNamesAreEscaped)
{
    const struct {
        std::string Name;
        std::string Expected;
    } cases[] = {
        {"/in/photo.jpg", "/in/photo.jpg"},
        {"a\r\nOK!\r\n.jpg", "a\\r\\nOK!\\r\\n.jpg"},
        {std::string("tab\tnul\0del\x7F", 12), "tab\\x09nul\\x00del\\x7F"},
        {"\x1B[31m", "\\x1B[31m"},
        {"back\\slash", "back\\slash"},
        {"caf\xC3\xA9.jpg", "caf\xC3\xA9.jpg"},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(EscapedLogName(testCase.Name), testCase.Expected) << testCase.Expected;
}

TEST(LogEscapingTest, OnlyTheProgramsLineBreaksStayInTheText)
{
    const std::string hostile = "/in/x\r\nOK!\r\n.jpg";
    // The names overlap: the full path, its file part, and pieces of it. The expected texts show
    // each copy escaped exactly once, with no doubled backslashes where matches overlap.
    const std::vector<std::string> names = {"/in/", hostile, "x\r\nOK!\r\n.jpg", "x\r\nOK!\r\n", ".jpg"};
    const struct {
        const char* Label;
        std::string Text;
        std::string Expected;
    } cases[] = {
        {"status line and message", hostile + "  [ --> /out/x\r\nOK!\r\n.jpg]\r\nUnknown picture format\r\n",
         "/in/x\\r\\nOK!\\r\\n.jpg  [ --> /out/x\\r\\nOK!\\r\\n.jpg]\r\nUnknown picture format\r\n"},
        {"name inside a message", "[ --> ]  x\r\nCannot create file " + hostile + "\r\n",
         "[ --> ]  x\r\nCannot create file /in/x\\r\\nOK!\\r\\n.jpg\r\n"},
        {"lone line feeds and other controls are never the program's", "a\nb\rc\td\r\n", "a\\nb\\rc\\x09d\r\n"},
        {"names without control characters change nothing", "/in/a.jpg  [ --> /out/a.jpg]\r\nbad\r\n",
         "/in/a.jpg  [ --> /out/a.jpg]\r\nbad\r\n"},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(EscapeNamesInLogText(testCase.Text, names), testCase.Expected) << testCase.Label;
}

TEST(LogEscapingTest, NameThatLooksLikeTheEntryBreaksNoLine)
{
    // The name repeats the entry's own line break and message: that break is escaped too
    // rather than letting the name's copy through.
    const std::string name = "]\r\nbad";
    const std::vector<std::string> names = {name};
    // The text holds three copies of the name, and all three CR LF pairs inside them are escaped,
    // so only the final CR LF of the entry is left.
    EXPECT_EQ(EscapeNamesInLogText("/in/" + name + "  [ --> /out/" + name + "]\r\nbad\r\n", names),
              "/in/]\\r\\nbad  [ --> /out/]\\r\\nbad]\\r\\nbad\r\n");
}

}  // namespace
}  // namespace lumbrisk
