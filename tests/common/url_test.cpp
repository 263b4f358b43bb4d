/*
 * Tests DecodeURL, which turns "+" into a space, "%%" into one "%" and "%" followed by two hex
 * digits of either case into that byte, and which throws EURLDecode on any other "%".
 * WebCacheFileOf gives an empty name.
 */
#include "common/url.h"

#include <gtest/gtest.h>

namespace lumbrisk {
namespace {

TEST(DecodeURL, EscapesPlusAndDoublePercent)
{
    const struct {
        const char* Text;
        std::string Expected;
    } cases[] = {
        {"a%20b+c", "a b c"},
        {"100%%", "100%"},
        {"%41%62", "Ab"},
        {"%e2%82%AC", "\xe2\x82\xac"},
        {"%00x", std::string("\0x", 2)},
        {"", ""},
        {"%%41", "%41"},
        {"plain", "plain"},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(DecodeURL(testCase.Text), testCase.Expected) << testCase.Text;
}

TEST(DecodeURL, BadEscapesAreErrors)
{
    // "%-1" and "%+1" check that a sign is not accepted as part of a hex escape.
    for (const char* text : {"%", "a%2", "%zz", "%2g", "50% off", "%-1", "%+1"})
        EXPECT_THROW(DecodeURL(text), EURLDecode) << text;
}

TEST(WebCache, HoldsNothing)
{
    EXPECT_EQ(WebCacheFileOf("https://example.org/picture.jpg"), "");
}

}  // namespace
}  // namespace lumbrisk
