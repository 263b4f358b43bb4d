// Selection units stored in a profile file reach the encoder of a batch run: the file is
// compressed without an error entry, its selected area at the finer selected-area levels.
#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "batch/batch_process.h"
#include "batch/document_file_steps.h"
#include "codec/jpeg_coefficients.h"
#include "engine/jpeg_image.h"
#include "engine/profile_file.h"
#include "tests/batch/batch_test_support.h"
#include "tests/common/scratch_folder.h"
#include "tests/engine/codec_test_support.h"

namespace lumbrisk {
namespace {

using testing::ReadWholeFile;
using testing::TScratchFolder;

// Base level 20, selected-area level 90, threshold 50; the left half and an ellipse at the
// right selected when `withUnits`.
std::string SelectiveProfileText(bool withUnits)
{
    TJPEGImage document;
    TJPEGProfile profile;
    document.GetProfile(profile);
    profile.MatchMask = kDefaultMatchMask;
    profile.CompressionMode = cmFree;
    profile.LumQuality = profile.ChromQuality = 20;
    profile.SelectiveCompression = true;
    profile.SelLumQuality = profile.SelChromQuality = 90;
    profile.SelThreshold = 50;
    if (withUnits) {
        TSelectionUnit half;
        half.Kind = skRectangle;
        half.End = {500000, 1000000};
        half.Finished = true;
        TSelectionUnit ellipse;
        ellipse.Kind = skEllipse;
        ellipse.Begin = {750000, 250000};
        ellipse.End = {1000000, 750000};
        ellipse.Finished = true;
        EXPECT_EQ(EncodeSelectionUnits({half, ellipse}, profile.SelectionData), 2);
    }
    return FormatProfileText(profile);
}

// Runs one source through the program's own per-file steps; returns the result file's bytes.
std::string RunBatch(const TScratchFolder& folder, const std::string& source, const std::string& profile)
{
    const std::vector<std::string> errors = testing::RunDocumentBatch(folder, {source}, profile).Errors;
    EXPECT_TRUE(errors.empty()) << errors.front();
    const std::filesystem::path result = folder.Path() / "out/photo.jpg";
    return std::filesystem::exists(result) ? ReadWholeFile(result) : std::string();
}

// Non-zero luma coefficients in the left half of a stream's blocks.
int64_t LeftLumaNonZero(const std::string& bytes)
{
    const TCoefficientImage image = ReadCoefficients({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    const TCoefficientComponent& luma = image.Components.at(0);
    int64_t count = 0;
    for (int32_t row = 0; row < luma.HeightInBlocks; ++row)
        for (int32_t column = 0; column < luma.WidthInBlocks / 2; ++column) {
            const int16_t* block = luma.Block(row, column);
            count += std::count_if(block, block + 64, [](int16_t value) { return value != 0; });
        }
    return count;
}

TEST(SelectiveBatch, SelectionUnitsOfTheProfileFileReachTheEncoder)
{
    TScratchFolder folder;
    TJPEGImage source;
    source.AssignBitmap(codec_test::MakePhoto(96, 64));
    source.ChangeSettings()->Profile().LumQuality = 95;
    source.ChangeSettings()->Profile().ChromQuality = 95;
    const std::vector<uint8_t>& sourceBytes = source.SaveToBytes();
    const std::string sourcePath =
        folder.WriteFile("in/photo.jpg", std::string(sourceBytes.begin(), sourceBytes.end())).string();
    const std::string withUnits = folder.WriteFile("profiles/units.vxp", SelectiveProfileText(true)).string();
    const std::string withoutUnits = folder.WriteFile("profiles/none.vxp", SelectiveProfileText(false)).string();

    const std::string selected = RunBatch(folder, sourcePath, withUnits);
    const std::string plain = RunBatch(folder, sourcePath, withoutUnits);
    ASSERT_FALSE(selected.empty());
    ASSERT_FALSE(plain.empty());
    EXPECT_NE(selected, plain);
    EXPECT_GT(LeftLumaNonZero(selected), LeftLumaNonZero(plain));
}

}  // namespace
}  // namespace lumbrisk
