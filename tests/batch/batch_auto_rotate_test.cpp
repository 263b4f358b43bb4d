// A profile's auto-rotate switch reaches every file of a run: each file has a document of its
// own that decodes the source before its profile is loaded again, and must turn a picture the
// camera marked as turned (EXIF Orientation 6) all the same.
#include <filesystem>

#include <gtest/gtest.h>

#include "codec/jpeg_decoder.h"
#include "engine/jpeg_image.h"
#include "engine/profile_file.h"
#include "tests/batch/batch_test_support.h"
#include "tests/common/scratch_folder.h"
#include "tests/engine/codec_test_support.h"
#include "tests/engine/exif_test_support.h"

namespace lumbrisk {
namespace {

using testing::ReadWholeFile;
using testing::TScratchFolder;

constexpr int kMarkerAPP1 = 0xE1;

TEST(BatchAutoRotateTest, TheProfilesSwitchTurnsEveryFileOfTheRun)
{
    TScratchFolder folder;
    const std::string payload = exif_test::CameraPayload(6);
    const std::vector<uint8_t> source = exif_test::JPEGWithSegments(
        codec_test::MakePhoto(200, 100),
        {TMarkerSegment{kMarkerAPP1, std::vector<uint8_t>(payload.begin(), payload.end())}});
    std::vector<std::string> files;
    for (const char* name : {"first.jpg", "second.jpg"})
        files.push_back(
            folder.WriteFile(std::string("in/") + name, std::string(source.begin(), source.end())).string());

    const struct {
        bool AutoRotate;
        int32_t Width;
        int32_t Height;
        const char* Orientation;  // as the result's EXIF states it
    } cases[] = {
        {true, 100, 200, "1"},
        {false, 200, 100, "6"},
    };
    for (const auto& c : cases) {
        TJPEGImage document;
        TJPEGProfile profile;
        document.GetProfile(profile);
        profile.DoAutoRotate = c.AutoRotate;
        profile.KeepJPEGDataMask = kDefaultKeepJPEGDataMask | 2;  // keeps the EXIF segment too
        const std::string profilePath = folder.WriteFile("profile.vxp", FormatProfileText(profile)).string();
        const testing::TDocumentRun run = testing::RunDocumentBatch(folder, files, profilePath);
        EXPECT_TRUE(run.Errors.empty()) << c.AutoRotate;
        for (const char* name : {"first.jpg", "second.jpg"}) {
            const std::string bytes = ReadWholeFile(folder.Path() / "out" / name);
            const std::span<const uint8_t> stream(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            TBitmap picture;
            TJPEGHeader header;
            DecodeJPEG(stream, {}, picture, nullptr, nullptr, nullptr, &header);
            EXPECT_EQ(picture.Width(), c.Width) << name << " " << c.AutoRotate;
            EXPECT_EQ(picture.Height(), c.Height) << name << " " << c.AutoRotate;
            std::string exif;
            for (const TMarkerSegment& segment : header.Markers)
                if (segment.Code == kMarkerAPP1)
                    exif.assign(segment.Payload.begin(), segment.Payload.end());
            ASSERT_FALSE(exif.empty()) << name;
            EXPECT_EQ(exif_test::TagValues(exif)["Exif.Image.Orientation"], c.Orientation) << name;
        }
    }
}

}  // namespace
}  // namespace lumbrisk
