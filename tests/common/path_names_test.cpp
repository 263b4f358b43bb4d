/*
 * Table tests for the path string helpers and the text filters, each case giving an input and the
 * exact string expected.
 */
#include "common/path_names.h"

#include <gtest/gtest.h>

#include "common/text_filters.h"

namespace lumbrisk {
namespace {

struct TPathCase {
    const char* Path;
    const char* Expected;
};

TEST(PathNames, IncludeTrailingSeparator)
{
    // Both forms agree on every case here: "" stays empty, "/" gets no second slash and "C:" is
    // handled as a plain name.
    const TPathCase cases[] = {{"", ""}, {"/", "/"}, {"/in", "/in/"}, {"/in/", "/in/"}, {"rel", "rel/"}, {"C:", "C:/"}};
    for (const TPathCase& testCase : cases) {
        EXPECT_EQ(IncludeTrailingSeparator(testCase.Path), testCase.Expected) << testCase.Path;
        EXPECT_EQ(IncludeTrailingSeparatorExceptRoot(testCase.Path), testCase.Expected) << testCase.Path;
    }
}

TEST(PathNames, BaseNameDropsFolderAndLastExtension)
{
    // Only the last extension of the name after the final "/" is dropped: a dot in a folder name
    // is ignored and a trailing dot leaves "name".
    const TPathCase cases[] = {
        {"/a.b/c", "c"},        {"/x/photo.tar.jpg", "photo.tar"},
        {"photo.jpg", "photo"}, {"/x/", ""},
        {"/x/noext", "noext"},  {"C:photo.jpg", "C:photo"},  // ":" is an ordinary character here
        {"/x/name.", "name"},   {"", ""},
    };
    for (const TPathCase& testCase : cases)
        EXPECT_EQ(BaseName(testCase.Path), testCase.Expected) << testCase.Path;
}

TEST(PathNames, ChangeFileExtensionTouchesOnlyTheFileNamePart)
{
    struct TCase {
        const char* Path;
        const char* Extension;
        const char* Expected;
    };
    // An empty name, or one that is only an extension, becomes "TEMP" plus the new extension; an
    // empty extension just removes the old one.
    const TCase cases[] = {
        {"/x.bmp/a.bmp", ".jpg", "/x.bmp/a.jpg"},
        {"/x.bmp/a", ".jpg", "/x.bmp/a.jpg"},
        {"a.tar.gz", ".jpg", "a.tar.jpg"},
        {"", ".jpg", "TEMP.jpg"},
        {".bmp", ".jpg", "TEMP.jpg"},
        {"/tmp/KTXabc123", ".eml", "/tmp/KTXabc123.eml"},
        {"/x/a.bmp", "", "/x/a"},
    };
    for (const TCase& testCase : cases)
        EXPECT_EQ(ChangeFileExtension(testCase.Path, testCase.Extension), testCase.Expected) << testCase.Path;
}

TEST(PathNames, FolderAndFileNameParts)
{
    // FolderPart keeps the trailing "/" and is empty when there is no folder; FileNamePart is
    // empty for a path ending in "/".
    EXPECT_EQ(FolderPart("/x/y/a.jpg"), "/x/y/");
    EXPECT_EQ(FileNamePart("/x/y/a.jpg"), "a.jpg");
    EXPECT_EQ(FolderPart("a.jpg"), "");
    EXPECT_EQ(FileNamePart("/x/"), "");
}

TEST(TextFilters, RemoveCharTrimsThenRemoves)
{
    // Whitespace, tabs included, is trimmed first, then every copy of the given character is
    // removed.
    EXPECT_EQ(RemoveChar("  1 024 \t", ' '), "1024");
    EXPECT_EQ(RemoveChar("\"a\"b\"", '"'), "ab");
    EXPECT_EQ(RemoveChar("   ", 'x'), "");
}

TEST(TextFilters, NumericTextFilterKeepsDigitsAndTheFirstSeparator)
{
    // Digits are kept, plus only the first "." by default; a minus sign, commas and later dots are
    // dropped, while leading zeros stay.
    const TPathCase cases[] = {{"1a.2.3", "1.23"}, {"abc", ""}, {".5.", ".5"}, {"-12,5", "125"}, {"007", "007"}};
    for (const TPathCase& testCase : cases)
        EXPECT_EQ(NumericTextFilter(testCase.Path), testCase.Expected) << testCase.Path;
    // With ',' as the separator the first comma is the one kept and the dot is dropped.
    EXPECT_EQ(NumericTextFilter("1.2,3,4", ','), "12,34");
}

}  // namespace
}  // namespace lumbrisk
