/*
 * Checks how a batch run foresees that a result would overwrite one of its sources or another
 * source's result. FirstExpectedClash takes the sources in listing order and the options, and
 * returns the first clash as a TResultClash; its Text names the result and what it would replace.
 * TResultClaims lets each source index claim a result path in turn, and reports a clash when a
 * later claim lands on a place an earlier index holds. ResultPlace gives the key these places are
 * compared by: the folder resolved through links and dot segments, plus the name as given, letter
 * case included.
 */
#include "batch/result_clashes.h"

#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/common/scratch_folder.h"

namespace lumbrisk {
namespace {

using testing::TScratchFolder;

// Sources in "in/", and around them the ways a result can reach one: a link to the folder, a
// hard link and a symbolic link in other folders, a source that is a link to a file elsewhere.
class ResultClashesTest : public ::testing::Test {
protected:
    TScratchFolder Folder;
    // Declared after Folder, so Folder is built first and In can use its path; Folder.Folder() is
    // joined straight to "in/", so it ends with a separator.
    std::string In = Folder.Folder() + "in/";

    void SetUp() override
    {
        // Each file holds its own relative name as content; keep/l.jpg lies outside in/ so that
        // in/l.jpg can be a source that leads to it.
        for (const char* name : {"in/a.jpg", "in/xa.jpg", "in/b.png", "in/b.jpg", "keep/l.jpg"})
            Folder.WriteFile(name, name);
        std::filesystem::create_directories(Folder.Path() / "out");
        std::filesystem::create_directory_symlink(Folder.Path() / "in", Folder.Path() / "inlink");
        // The empty placeholder makes the folder exist, since WriteFile creates parent folders but
        // create_hard_link does not.
        Folder.WriteFile("hard/unused", "");
        // hard/a.jpg shares its file with in/a.jpg, so writing a result there overwrites the
        // source's bytes although the paths differ.
        std::filesystem::create_hard_link(In + "a.jpg", Folder.Path() / "hard/a.jpg");
        Folder.WriteFile("links/unused", "");
        std::filesystem::create_symlink(In + "a.jpg", Folder.Path() / "links/a.jpg");
        // in/l.jpg is a source that is itself a symbolic link; a result written to keep/l.jpg
        // would reach the file it leads to.
        std::filesystem::create_symlink(Folder.Path() / "keep/l.jpg", In + "l.jpg");
    }
    // `change` runs last, so a case can undo FNContOrig; an empty destination leaves DestFolder
    // empty, which puts results beside their sources, as the first case's result In + "xa.jpg"
    // shows.
    TBatchProcOptions Options(const std::string& destination, auto change) const
    {
        TBatchProcOptions options;
        options.SrcFolder = In;
        options.DestFolder = destination.empty() ? std::string() : Folder.Folder() + destination;
        options.FNContOrig = true;
        change(options);
        return options;
    }
};

TEST_F(ResultClashesTest, FirstExpectedClashNamesTheResultAndWhatItWouldReplace)
{
    const auto none = [](TBatchProcOptions&) {};
    const auto prefixX = [](TBatchProcOptions& o) {
        o.FNPrefType = nkText;
        o.FNPrefix = "x";
    };
    const auto onlyZ = [](TBatchProcOptions& o) {
        o.FNContOrig = false;
        o.FNPrefType = nkText;
        o.FNPrefix = "z";
    };
    // With onlyZ, both a.jpg and xa.jpg become out/z.jpg, so the clash is reported at the later
    // one, xa.jpg, against the result of a.jpg.
    const std::string out = Folder.Folder() + "out/";
    const struct {
        const char* Label;
        std::vector<std::string> Sources;
        TBatchProcOptions Options;
        std::string Expected;  // empty: no clash
    } cases[] = {
        {"prefix onto another source",
         {In + "a.jpg", In + "xa.jpg"},
         Options("", prefixX),
         "The result " + In + "xa.jpg of " + In + "a.jpg would replace the source " + In + "xa.jpg"},
        {"prefix onto another source listed first",
         {In + "xa.jpg", In + "a.jpg"},
         Options("in/", prefixX),
         "The result " + In + "xa.jpg of " + In + "a.jpg would replace the source " + In + "xa.jpg"},
        {"folder spelt through a link",
         {In + "a.jpg", In + "xa.jpg"},
         Options("inlink/", prefixX),
         "The result " + Folder.Folder() + "inlink/xa.jpg of " + In + "a.jpg would replace the source " + In +
             "xa.jpg"},
        {"folder spelt with a dot",
         {In + "a.jpg"},
         Options("in/./", none),
         "The result " + In + "./a.jpg would replace its source " + In + "a.jpg"},
        {"hard link to a source",
         {In + "a.jpg"},
         Options("hard/", none),
         "The result " + Folder.Folder() + "hard/a.jpg would replace its source " + In + "a.jpg"},
        {"the file a source leads to",
         {In + "l.jpg"},
         Options("keep/", none),
         "The result " + Folder.Folder() + "keep/l.jpg would replace its source " + In + "l.jpg"},
        {"several results into one",
         {In + "a.jpg", In + "xa.jpg", In + "b.png"},
         Options("out/", onlyZ),
         "The result " + out + "z.jpg of " + In + "xa.jpg would replace the result of " + In + "a.jpg"},
        {"a picture that may become a JPEG",
         {In + "b.png", In + "b.jpg"},
         Options("out/", none),
         "The result " + out + "b.jpg of " + In + "b.jpg would replace the result of " + In + "b.png"},
        {"other names", {In + "a.jpg", In + "xa.jpg", In + "b.png"}, Options("out/", prefixX), ""},
        {"numbers keep results apart",
         {In + "a.jpg", In + "xa.jpg", In + "b.png"},
         Options("out/",
                 [](TBatchProcOptions& o) {
                     // Without the original name all three results would share one name; the
                     // number suffix keeps them apart, so no clash is expected.
                     o.FNContOrig = false;
                     o.FNSufType = nkNumber;
                 }),
         ""},
        {"a symbolic link at the result is replaced, not its target", {In + "a.jpg"}, Options("links/", none), ""},
    };
    // An empty Expected stands for no clash, so a missing clash is compared as an empty string.
    for (const auto& testCase : cases) {
        const std::optional<TResultClash> clash = FirstExpectedClash(testCase.Sources, testCase.Options);
        EXPECT_EQ(clash ? clash->Text() : std::string(), testCase.Expected) << testCase.Label;
    }
}

TEST_F(ResultClashesTest, ClaimsInListingOrderWithResultsAllowedOverSources)
{
    const std::vector<std::string> sources = {In + "a.jpg", In + "xa.jpg"};
    // With true, a result landing on a source's place is not a clash, as the first claim shows.
    TResultClaims claims(sources, true);
    EXPECT_FALSE(claims.Claim(0, In + "xa.jpg")) << "results may replace sources";
    EXPECT_FALSE(claims.Claim(0, In + "xa.jpg")) << "a source may claim its place again";
    // Through the link and "./", this path resolves to the place index 0 already holds; the clash
    // quotes the path as the claim spelt it.
    const std::optional<TResultClash> clash = claims.Claim(1, Folder.Folder() + "inlink/./xa.jpg");
    ASSERT_TRUE(clash);
    EXPECT_EQ(clash->Text(), "The result " + Folder.Folder() + "inlink/./xa.jpg of " + In +
                                 "xa.jpg would replace the result of " + In + "a.jpg");
    // After a clash, the same index can still claim a new place without one.
    EXPECT_FALSE(claims.Claim(1, In + "xxa.jpg"));
}

TEST_F(ResultClashesTest, PlaceIsTheResolvedFolderAndTheName)
{
    const std::string place = ResultPlace(Folder.Folder() + "in/new.jpg");
    EXPECT_EQ(ResultPlace(Folder.Folder() + "inlink/new.jpg"), place);
    EXPECT_EQ(ResultPlace(Folder.Folder() + "out/../in//new.jpg"), place);
    // The name is compared as given, so a different letter case is a different place.
    EXPECT_NE(ResultPlace(Folder.Folder() + "in/New.jpg"), place);
    // A folder still to be made is spelt normally, so it stays one place once it is made.
    const std::string later = ResultPlace(Folder.Folder() + "out/sub/./x.jpg");
    std::filesystem::create_directories(Folder.Path() / "out/sub");
    // Once the folder exists, the plain spelling must give the same place as the "./" spelling
    // taken before it existed.
    EXPECT_EQ(ResultPlace(Folder.Folder() + "out/sub/x.jpg"), later);
}

}  // namespace
}  // namespace lumbrisk
