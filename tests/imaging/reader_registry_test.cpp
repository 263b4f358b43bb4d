/*
 * Checks the format lookup functions: by file-name extension, by the first bytes of a file, and by
 * format index. The results are compared as indices, and no match is counted as 0.
 */
#include "imaging/formats/reader_registry.h"

#include <gtest/gtest.h>

#include <string>

namespace lumbrisk {
namespace {

// Turns a null result into 0 so that "no reader" can be compared like any other index; the last
// test shows that 0 is not a valid format index.
uint8_t IndexOf(const TPictureReader* reader)
{
    return reader ? reader->FormatIndex() : 0;
}

TEST(ReaderRegistry, FindsReadersByExtensionInAnyCase)
{
    struct Case {
        const char* name;
        uint8_t formatIndex;
    };
    // Only a dot in the last path part counts: "/a/b.c/scan.TIFF" gives 3, while
    // "/folder.png/file" and a bare trailing dot give 0. Letter case is ignored, as "PHOTO.DIB"
    // and "x.Gif" show.
    for (const Case& c : {Case{"photo.bmp", 1}, Case{"PHOTO.DIB", 1}, Case{"/a/b.c/scan.TIFF", 3}, Case{"x.fax", 3},
                          Case{"x.eps", 4}, Case{"x.Gif", 7}, Case{"x.png", 8}, Case{"x.pgm", 13}, Case{"x.pbm", 13},
                          Case{"noextension", 0}, Case{"/folder.png/file", 0}, Case{"x.", 0}, Case{"x.webp", 0}})
        EXPECT_EQ(IndexOf(FindReaderByExtension(c.name)), c.formatIndex) << c.name;
}

TEST(ReaderRegistry, FindsReadersBySignature)
{
    struct Case {
        std::string head;
        uint8_t formatIndex;
    };
    // The two 30-byte heads are the same except that the second has zeros where the first has
    // nonzero bytes, and only the first is expected to match format 4.
    const std::string eps("\xC5\xD0\xD3\xC6\x1E\0\0\0\x10\0\0\0\0\0\0\0\0\0\0\0\x2E\0\0\0\x10\0\0\0\xFF\xFF", 30);
    const std::string psOnlyEps("\xC5\xD0\xD3\xC6\x1E\0\0\0\x10\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\xFF\xFF", 30);
    // Short or cut heads such as "GIF8", "B" and the empty string must match nothing rather than
    // read past their end.
    for (const Case& c : {Case{"BM\x36\0\0\0", 1}, Case{"\x89PNG\r\n\x1A\n", 8}, Case{"GIF89a", 7}, Case{"GIF87a", 7},
                          Case{std::string("II*\0", 4), 3}, Case{std::string("MM\0*", 4), 3}, Case{eps, 4},
                          Case{psOnlyEps, 0}, Case{"P6\n3 2\n255\n", 13}, Case{"P1 # c\n", 13}, Case{"P7\n", 0},
                          Case{"GIF8", 0}, Case{"B", 0}, Case{"", 0}, Case{"hello", 0}}) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.head.data());
        EXPECT_EQ(IndexOf(FindReaderByContent({bytes, c.head.size()})), c.formatIndex) << c.head;
    }
}

TEST(ReaderRegistry, FindsReadersByFormatIndex)
{
    for (const TPictureReader* reader : PictureReaders())
        EXPECT_EQ(FindReaderByFormatIndex(reader->FormatIndex()), reader);
    EXPECT_EQ(FindReaderByFormatIndex(0), nullptr);
    // An index past every registered format returns null rather than failing.
    EXPECT_EQ(FindReaderByFormatIndex(200), nullptr);
}

}  // namespace
}  // namespace lumbrisk
