#include "imaging/picture_file_filter.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "common/file_enumeration.h"
#include "imaging/formats/reader_registry.h"

namespace lumbrisk {
namespace {

// Every extension a reader is chosen by can be picked in the dialogs: under "All pictures"
// (in reader-table order, so JPEG patterns come before PNG ones) and under the reader's own pair.
TEST(PictureFileFilter, ListsEveryReaderExtension)
{
    const std::string filter = PictureOpenFilter();
    const std::vector<std::string> all = FilterPatterns(filter, 1);
    ASSERT_FALSE(all.empty());
    const auto position = [&all](std::string_view pattern) {
        return std::find(all.begin(), all.end(), pattern) - all.begin();
    };
    int pair = 2;
    for (const TPictureReader* reader : PictureReaders()) {
        const std::vector<std::string> own = FilterPatterns(filter, pair++);
        ASSERT_EQ(own.size(), reader->Extensions().size()) << reader->FormatName();
        for (std::string_view extension : reader->Extensions()) {
            const std::string pattern = "*." + std::string(extension);
            EXPECT_LT(position(pattern), static_cast<ptrdiff_t>(all.size())) << pattern;
            EXPECT_NE(std::find(own.begin(), own.end(), pattern), own.end()) << pattern;
        }
    }
    EXPECT_LT(position("*.jpg"), position("*.png"));
    EXPECT_EQ(FilterPatterns(filter, pair), std::vector<std::string>{"*"});
    EXPECT_TRUE(FilterPatterns(filter, pair + 1).empty());
}

}  // namespace
}  // namespace lumbrisk
