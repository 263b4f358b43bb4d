/*
 * Tests TValueList, a list of name=value lines matched by name without letter case, and the Read
 * and Write value helpers. Each helper takes a settings store and a value list, either of which
 * may be null. A non-null list is used instead of the store. Reads with neither source give false,
 * zero or the unchanged text, and writes then do nothing.
 */
#include "common/value_access.h"

#include <gtest/gtest.h>

#include "common/decimal_text.h"
#include "tests/common/scratch_folder.h"

namespace lumbrisk {
namespace {

TEST(ValueList, NamesCompareWithoutCaseAndTheValueIsEverythingAfterTheFirstEquals)
{
    // "NoSeparator" has no "=", so it holds no name, and of the two lines named quality only the
    // first is used.
    const TValueList list({"NoSeparator", "Quality=a=b", "quality=second", "Empty="});
    EXPECT_EQ(list.Value("QUALITY"), "a=b");
    EXPECT_EQ(list.IndexOfName("quality"), 1u);
    EXPECT_EQ(list.Value("Empty"), "");
    EXPECT_FALSE(list.IndexOfName("NoSeparator"));
}

TEST(ValueList, SettingReplacesTheFirstLineAppendsOrDeletes)
{
    TValueList list({"A=1", "B=2", "a=3"});
    // Only the first line matching without case is replaced, and the name is rewritten as given,
    // so "A=1" becomes "a=9".
    list.SetValue("a", "9");
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"a=9", "B=2", "a=3"}));
    list.SetValue("C", "x");
    EXPECT_EQ(list.Lines().back(), "C=x");
    // An empty value deletes the first matching line, and for an absent name it adds nothing.
    list.SetValue("b", "");
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"a=9", "a=3", "C=x"}));
    list.SetValue("Absent", "");
    EXPECT_EQ(list.Lines().size(), 3u);
}

TEST(ValueAccess, ListBooleansAreTheLowByteOfANumber)
{
    const TValueList list({"One=1", "Two=2", "Zero=0", "Byte=256", "Minus=-1", "Empty=", "Word=yes"});
    struct TCase {
        const char* Name;
        bool Default;
        bool Expected;
    };
    // Only the low byte of the number counts: 256 has a low byte of zero and reads false, while -1
    // has a non-zero low byte and reads true; empty and absent values read as the default.
    const TCase cases[] = {{"One", false, true},   {"Two", false, true},  {"Zero", true, false}, {"Byte", true, false},
                           {"Minus", false, true}, {"Empty", true, true}, {"Absent", true, true}};
    for (const TCase& testCase : cases)
        EXPECT_EQ(ReadBoolValue(nullptr, &list, testCase.Name, testCase.Default), testCase.Expected) << testCase.Name;
    // A list value that is not a number throws, whereas the store gives the default for such a
    // value.
    EXPECT_THROW(ReadBoolValue(nullptr, &list, "Word", false), EConvertError);
}

TEST(ValueAccess, ListIntegersAndTexts)
{
    const TValueList list({"Level=-12", "Empty=", "Bad=12ab", "Text= spaced "});
    EXPECT_EQ(ReadIntValue(nullptr, &list, "level", 5), -12);
    EXPECT_EQ(ReadIntValue(nullptr, &list, "Empty", 5), 5);
    EXPECT_EQ(ReadIntValue(nullptr, &list, "Absent", 5), 5);
    // An empty value reads as the default, but a value with trailing letters throws.
    EXPECT_THROW(ReadIntValue(nullptr, &list, "Bad", 5), EConvertError);

    std::string text = "unchanged";
    // The text keeps its blanks, and an empty value gives the default text.
    ReadStrValue(nullptr, &list, "Text", "default", text);
    EXPECT_EQ(text, " spaced ");
    ReadStrValue(nullptr, &list, "Empty", "default", text);
    EXPECT_EQ(text, "default");
}

TEST(ValueAccess, WithNeitherSourceReadsGiveFalseZeroOrTheUnchangedText)
{
    EXPECT_FALSE(ReadBoolValue(nullptr, nullptr, "A", true));
    // With no source the default is ignored, and the reads give false and 0.
    EXPECT_EQ(ReadIntValue(nullptr, nullptr, "A", 5), 0);
    std::string text = "unchanged";
    ReadStrValue(nullptr, nullptr, "A", "default", text);
    EXPECT_EQ(text, "unchanged");
    WriteIntValue(nullptr, nullptr, "A", 1);  // nothing to write to, and no failure
}

TEST(ValueAccess, WritesToAList)
{
    TValueList list;
    WriteBoolValue(nullptr, &list, "Flag", true);
    WriteBoolValue(nullptr, &list, "Other", false);
    WriteIntValue(nullptr, &list, "Level", -5);
    WriteStrValue(nullptr, &list, "Comment", "hello");
    // Booleans are written as 1 and 0, and each new name is appended as a new line.
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"Flag=1", "Other=0", "Level=-5", "Comment=hello"}));
    // Writing empty text deletes the line.
    WriteStrValue(nullptr, &list, "Comment", "");
    EXPECT_FALSE(list.IndexOfName("Comment"));
}

TEST(ValueAccess, TheListWinsOverTheStore)
{
    testing::TScratchFolder folder;
    TSettingsStore store(folder.Path() / "settings.conf");
    store.Open(kLumbriskKeyPath);
    store.WriteInteger("Level", 40);
    TValueList list({"Level=7"});

    // The list value 7 is read in preference to the store value 40.
    EXPECT_EQ(ReadIntValue(&store, &list, "Level", 0), 7);
    EXPECT_EQ(ReadIntValue(&store, nullptr, "Level", 0), 40);
    WriteIntValue(&store, &list, "Level", 8);
    // A write goes to the list only and leaves the store at 40.
    EXPECT_EQ(store.ReadInteger("Level", 0), 40);
    EXPECT_EQ(list.Value("Level"), "8");

    WriteBoolValue(&store, nullptr, "Flag", true);
    WriteStrValue(&store, nullptr, "Text", "abc");
    EXPECT_TRUE(ReadBoolValue(&store, nullptr, "Flag", false));
    std::string text;
    ReadStrValue(&store, nullptr, "Text", "", text);
    EXPECT_EQ(text, "abc");
    // A store value that is not a number reads as the default rather than failing.
    store.WriteString("Bad", "12ab");
    EXPECT_EQ(ReadIntValue(&store, nullptr, "Bad", 3), 3);
}

}  // namespace
}  // namespace lumbrisk
