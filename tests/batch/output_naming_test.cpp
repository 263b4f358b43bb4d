/*
 * Checks how the batch names its results from a source path and TBatchProcOptions: destination
 * folder with repeated subfolders, a text or number prefix and suffix, the base name when
 * FNContOrig is set, and the extension kept or forced to jpg. Helper checks cover number padding,
 * extension stripping, detecting a result that overwrites its source, and detecting that all
 * results would share one name. Prefix and suffix numbers are 64-bit. They advance once per source
 * and throw ENumberRange at the top without changing the options. They also survive the settings
 * store as decimal text.
 */
#include "batch/output_naming.h"

#include <gtest/gtest.h>

#include <limits>

#include "batch/preferences.h"
#include "tests/common/scratch_folder.h"

namespace lumbrisk {
namespace {

// Cases built on this keep the source's base name; cases built on TBatchProcOptions{} show no base
// name.
TBatchProcOptions KeepBaseName()
{
    TBatchProcOptions options;
    options.FNContOrig = true;
    return options;
}

struct TNamingCase {
    const char* Label;
    const char* Source;
    TBatchProcOptions Options;
    const char* Expected;
};

// The auto parameter makes this a function template. It edits a copy of the options, so a table
// row can be built inline from a base without touching it.
TBatchProcOptions With(TBatchProcOptions options, auto change)
{
    change(options);
    return options;
}

TEST(OutputNamingTest, ResultNamesFollowTheNamingRule)
{
    const TNamingCase cases[] = {
        {"forced jpg", "/in/photo.tif", With(KeepBaseName(), [](auto& o) { o.ForceJpgExt = true; }), "/in/photo.jpg"},
        {"extension kept", "/in/photo.tif", KeepBaseName(), "/in/photo.tif"},
        {"no extension gets jpg", "/in/scan", KeepBaseName(), "/in/scan.jpg"},
        {"only the last extension is cut", "/in/a.b.jpg", KeepBaseName(), "/in/a.b.jpg"},
        {"subfolders repeated", "/in/2010/may/x.jpg",
         With(KeepBaseName(),
              [](auto& o) {
                  // The source folder has no trailing separator and the destination has one. The
                  // part of the source below the source folder, 2010/may/, is repeated under
                  // /out/.
                  o.SrcFolder = "/in";
                  o.DestFolder = "/out/";
              }),
         "/out/2010/may/x.jpg"},
        {"source root with separator", "/in/2010/may/x.jpg",
         With(KeepBaseName(),
              [](auto& o) {
                  o.SrcFolder = "/in/";
                  o.DestFolder = "/out/";
              }),
         "/out/2010/may/x.jpg"},
        {"file in the source root", "/in/x.jpg",
         With(KeepBaseName(),
              [](auto& o) {
                  o.SrcFolder = "/in/";
                  o.DestFolder = "/out/";
              }),
         "/out/x.jpg"},
        {"text prefix and numeral suffix", "/in/x.jpg",
         With(KeepBaseName(),
              [](auto& o) {
                  // The text prefix goes before the base name and the number suffix after it: web_
                  // + x + 7 + .jpg.
                  o.FNPrefType = nkText;
                  o.FNPrefix = "web_";
                  o.FNSufType = nkNumber;
                  o.FNSufInitN = 7;
              }),
         "/in/web_x7.jpg"},
        {"number only with three digits", "/in/x.png",
         With(TBatchProcOptions{},
              [](auto& o) {
                  // With no base name, the result is just the number 1 padded to three digits, and
                  // the .png extension is kept.
                  o.FNPrefType = nkNumber;
                  o.FNPrefInitN = 1;
                  o.FNLeadZeroes = true;
                  o.FNLeadZeroesN = 3;
              }),
         "/in/001.png"},
        {"numbers are never cut", "/in/x.jpg",
         With(TBatchProcOptions{},
              [](auto& o) {
                  // 12345 has five digits, more than the four asked for, so it is written whole
                  // rather than cut.
                  o.FNPrefType = nkNumber;
                  o.FNPrefInitN = 12345;
                  o.FNLeadZeroes = true;
                  o.FNLeadZeroesN = 4;
              }),
         "/in/12345.jpg"},
        {"dotted folder does not give the extension", "/my.photos/a.png",
         With(KeepBaseName(), [](auto& o) { o.ForceJpgExt = true; }), "/my.photos/a.jpg"},
        {"dotted folder, file without extension", "/my.photos/scan", KeepBaseName(), "/my.photos/scan.jpg"},
        {"colon is an ordinary character", "/in/C:photo.tif", KeepBaseName(), "/in/C:photo.tif"},
        {"text suffix ignores the numeral number", "/in/x.jpg",
         With(KeepBaseName(),
              [](auto& o) {
                  // The suffix type is text, so FNSufInitN 9 has no effect on the name.
                  o.FNSufType = nkText;
                  o.FNSuffix = "_s";
                  o.FNSufInitN = 9;
              }),
         "/in/x_s.jpg"},
    };
    for (const TNamingCase& testCase : cases)
        EXPECT_EQ(MakeResultName(testCase.Source, testCase.Options), testCase.Expected) << testCase.Label;
}

TEST(OutputNamingTest, NumberTextPadsInFrontOfTheSign)
{
    // Padding zeros go in front of the whole text, sign included: "-7" is two characters, so two
    // zeros make it four. A digit count of zero or less adds no padding.
    EXPECT_EQ(NumberText(7, false, 4), "7");
    EXPECT_EQ(NumberText(7, true, 4), "0007");
    EXPECT_EQ(NumberText(-7, true, 4), "00-7");
    EXPECT_EQ(NumberText(12345, true, 4), "12345");
    EXPECT_EQ(NumberText(5, true, 0), "5");
    EXPECT_EQ(NumberText(5, true, -3), "5");
    // The padded width is capped at kMaxNumberTextLength characters, so the result is that many
    // characters ending in 5.
    EXPECT_EQ(NumberText(5, true, 2147483647), std::string(kMaxNumberTextLength - 1, '0') + "5")
        << "a huge digit count from the command line pads only to the longest file name";
}

TEST(OutputNamingTest, StripAllExtensionsLooksAtTheFileNameOnly)
{
    // Everything from the first dot of the last path part is cut; dots in folder names are not
    // looked at.
    EXPECT_EQ(StripAllExtensions("/in/a.b.jpg"), "/in/a");
    EXPECT_EQ(StripAllExtensions("/my.photos/a.png"), "/my.photos/a");
    EXPECT_EQ(StripAllExtensions("/my.photos/scan"), "/my.photos/scan");
    EXPECT_EQ(StripAllExtensions("plain"), "plain");
}

TEST(OutputNamingTest, ResultReplacesSourceComparesWithoutExtensions)
{
    TBatchProcOptions options = KeepBaseName();
    options.SrcFolder = "/in/";
    options.DestFolder = "/in/";
    // A PNG source would become a JPEG; the check still sees it replaced.
    options.ForceJpgExt = true;
    // Both paths are compared after stripping all extensions: /in/a.png and its result /in/a.jpg
    // are both /in/a, so the source counts as replaced.
    EXPECT_TRUE(ResultReplacesSource("/in/a.png", options));
    EXPECT_TRUE(ResultReplacesSource("/my.photos/a.tar.gz", KeepBaseName()));
    options.FNSufType = nkText;
    options.FNSuffix = "_web";
    // The _web suffix makes the stripped result /in/a_web, which differs from /in/a.
    EXPECT_FALSE(ResultReplacesSource("/in/a.png", options));
    options = KeepBaseName();
    options.DestFolder = "/out/";
    EXPECT_FALSE(ResultReplacesSource("/in/a.jpg", options));
}

TEST(OutputNamingTest, ResultNamesWillNotDifferWithoutBaseNameOrNumbers)
{
    // With neither the base name nor a number anywhere, every source gets the same name. A text
    // prefix does not change that, but a number suffix or a kept base name does.
    TBatchProcOptions options;
    EXPECT_TRUE(ResultNamesWillNotDiffer(options));
    options.FNPrefType = nkText;
    EXPECT_TRUE(ResultNamesWillNotDiffer(options));
    options.FNSufType = nkNumber;
    EXPECT_FALSE(ResultNamesWillNotDiffer(options));
    options = TBatchProcOptions{};
    options.FNContOrig = true;
    EXPECT_FALSE(ResultNamesWillNotDiffer(options));
}

TEST(OutputNamingTest, AdvanceNumbersMovesBothNumbers)
{
    // Both numbers move on by one whichever prefix and suffix types are set, so -1 becomes 0.
    TBatchProcOptions options;
    options.FNPrefInitN = 1;
    options.FNSufInitN = -1;
    AdvanceNumbers(options);
    EXPECT_EQ(options.FNPrefInitN, 2);
    EXPECT_EQ(options.FNSufInitN, 0);
}

TEST(OutputNamingTest, NumbersGoOnPastTheTopOf32Bits)
{
    TBatchProcOptions options;
    options.FNSufType = nkNumber;
    options.FNPrefInitN = -2;
    options.FNSufInitN = 2147483647;
    AdvanceNumbers(options);
    // The suffix went from 2147483647 to 2147483648 without wrapping. The prefix type is not a
    // number, so the name holds only the suffix.
    EXPECT_EQ(MakeResultName("/in/x.jpg", options), "/in/2147483648.jpg");
    // "-9000000000" is 11 characters, so one zero brings it to 12.
    EXPECT_EQ(NumberText(-9000000000, true, 12), "0-9000000000");
}

TEST(OutputNamingTest, NumbersStopWithAnErrorAtTheTopOf64Bits)
{
    TBatchProcOptions options;
    options.FNPrefInitN = 5;
    options.FNSufInitN = std::numeric_limits<int64_t>::max();
    const TBatchProcOptions before = options;
    // The suffix cannot pass the int64 maximum. The options then compare equal to before, so the
    // prefix did not move from 5 either.
    EXPECT_THROW(AdvanceNumbers(options), ENumberRange);
    EXPECT_EQ(options, before);
}

TEST(OutputNamingTest, NumbersBeyond32BitsSurviveTheSettingsStore)
{
    testing::TScratchFolder folder;
    const std::filesystem::path storePath = folder.Path() / "Lumbrisk.conf";
    TBatchProcOptions options = DefaultStoredBatchOptions();
    options.FNPrefInitN = 1099511627776;
    options.FNSufInitN = -3000000000;
    {
        // The inner scope ends this store before a second store reads the same file.
        TSettingsStore store(storePath);
        SavePreferences(store, TPrefsRecord(), options);
    }
    TSettingsStore store(storePath);
    TPrefsRecord preferences;
    TBatchProcOptions loaded;
    LoadPreferences(store, preferences, loaded);
    EXPECT_EQ(loaded, options);
    EXPECT_EQ(store.ReadString("BatchFNPrefInitN"), "1099511627776") << "kept as plain decimal text";
}

TEST(OutputNamingTest, ExpectedResultNamesNumberEverySourceAndGiveBothExtensions)
{
    using TNames = std::vector<std::vector<std::string>>;
    // The sources have a jpg extension, an upper-case PNG, no extension, and jpeg. In the expected
    // lists, a jpg or missing extension gives one name, and any other extension gives the
    // kept-extension name followed by the jpg name.
    const std::vector<std::string> sources = {"/in/a.jpg", "/in/b.PNG", "/in/scan", "/in/c.jpeg"};
    const struct {
        const char* Label;
        TBatchProcOptions Options;
        TNames Expected;
    } cases[] = {
        {"base names kept", KeepBaseName(),
         TNames{{"/in/a.jpg"}, {"/in/b.PNG", "/in/b.jpg"}, {"/in/scan.jpg"}, {"/in/c.jpeg", "/in/c.jpg"}}},
        {"numbers move on once per source",
         With(TBatchProcOptions{},
              [](auto& o) {
                  o.SrcFolder = "/in/";
                  o.DestFolder = "/out/";
                  o.FNPrefType = nkNumber;
                  o.FNPrefInitN = 8;
                  o.FNLeadZeroes = true;
                  // Prefix numbers run 08, 09, 10, 11: one step per source, not per name.
                  o.FNLeadZeroesN = 2;
              }),
         TNames{{"/out/08.jpg"}, {"/out/09.PNG", "/out/09.jpg"}, {"/out/10.jpg"}, {"/out/11.jpeg", "/out/11.jpg"}}},
        {"text prefix without the base name: one name for all",
         With(TBatchProcOptions{},
              [](auto& o) {
                  o.FNPrefType = nkText;
                  o.FNPrefix = "z";
              }),
         TNames{{"/in/z.jpg"}, {"/in/z.PNG", "/in/z.jpg"}, {"/in/z.jpg"}, {"/in/z.jpeg", "/in/z.jpg"}}},
        {"numbers that cannot move on end the names",
         With(TBatchProcOptions{},
              [](auto& o) {
                  o.FNSufType = nkNumber;
                  // Only the first source gets a name, 9223372036854775806. The remaining sources
                  // get empty lists instead of the call throwing.
                  o.FNSufInitN = std::numeric_limits<int64_t>::max() - 1;
              }),
         TNames{{"/in/9223372036854775806.jpg"}, {}, {}, {}}},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(ExpectedResultNames(sources, testCase.Options), testCase.Expected) << testCase.Label;
}

TEST(OutputNamingTest, ExampleShowsTheFileNameOfTheResult)
{
    TBatchProcOptions options = KeepBaseName();
    options.DestFolder = "/somewhere/else/";
    options.FNPrefType = nkNumber;
    options.FNPrefInitN = 1;
    options.FNLeadZeroes = true;
    options.FNLeadZeroesN = 4;
    options.ForceJpgExt = true;
    // Only the file name is given, not DestFolder. "filename" takes the base name's place between
    // the padded number 0001 and the forced jpg extension.
    EXPECT_EQ(ExampleResultName(options), "0001filename.jpg");
}

}  // namespace
}  // namespace lumbrisk
