// The error seam, the warnings list, progress and cancellation, and the in-memory stream
// managers of the codec.
#include <gtest/gtest.h>

#include <functional>

#include "common/cancellation.h"
#include "codec/jpeg_library.h"
#include "tests/engine/codec_test_support.h"

namespace lumbrisk {
namespace {

using namespace codec_test;

// Builds a small encoded test file: a generated photo, quality-75 luminance and chrominance
// tables, 2×2 luma against 1×1 chroma sampling, with optional restart interval and progressive
// mode, both off by default.
std::vector<uint8_t> SmallFile(int32_t width = 64, int32_t height = 48, uint16_t restart = 0, bool progressive = false)
{
    const TBitmap picture = MakePhoto(width, height);
    auto options = OptionsWith(ScaledTable(false, 75), ScaledTable(true, 75));
    options.Stream.RestartInterval = restart;
    options.Stream.Progressive = progressive;
    return OurEncode(picture, SettingsFor(picture, {2, 2}, {1, 1}), options);
}

// Returns the message of an EJPEG thrown by the action, or "(no error)" when nothing is thrown, so
// a missing failure shows up as a text mismatch; exceptions of other types are not caught and
// propagate to the test.
std::string ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EJPEG& error) {
        return error.what();
    }
    return "(no error)";
}

// Adding 250 texts keeps the first MaxKept in insertion order, so the last kept is "warning 99",
// and counts the other 150 as dropped while TotalCount still reports all 250.
TEST(WarningListTest, KeepsTheFirstHundredAndCountsTheRest)
{
    TWarningList list;
    for (int i = 0; i < 250; ++i)
        list.Add("warning " + std::to_string(i));
    EXPECT_EQ(list.Texts().size(), TWarningList::MaxKept);
    EXPECT_EQ(list.Texts().front(), "warning 0");
    EXPECT_EQ(list.Texts().back(), "warning 99");
    EXPECT_EQ(list.DroppedCount(), 150u);
    EXPECT_EQ(list.TotalCount(), 250u);
    list.Clear();
    EXPECT_TRUE(list.Empty());
}

TEST(ErrorSeamTest, MessagesAreTheLibrarysCutTo79Characters)
{
    // The table number is formatted as two hex digits, so 5 becomes 0x05.
    EXPECT_EQ(codec_detail::LibraryMessage(JERR_NO_QUANT_TABLE, 5), "Quantization table 0x05 was not defined");
    // Passing -1 for the argument yields the longest message, which the test expects to be cut to
    // exactly 79 characters.
    const std::string longest = codec_detail::LibraryMessage(JERR_BAD_STRUCT_SIZE, -1);
    EXPECT_EQ(longest.size(), 79u);
    EXPECT_EQ(longest.substr(0, 31), "JPEG parameter struct mismatch:");
}

TEST(ErrorSeamTest, LibraryErrorsBecomeEJPEG)
{
    const std::vector<uint8_t> empty;
    // An empty buffer fails before any marker is read.
    EXPECT_EQ(ErrorOf([&] { ReadJPEGHeader(empty); }), "Empty input file");
    const std::vector<uint8_t> garbage = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
    // The error names the first two bytes of the input, here 'G' and 'I', when they are not a JPEG
    // start marker.
    EXPECT_EQ(ErrorOf([&] { ReadJPEGHeader(garbage); }), "Not a JPEG file: starts with 0x47 0x49");
    const auto file = SmallFile();
    TDecodeOptions options;
    options.IDCTMethod = TDCTMethod::Float;
    TBitmap picture;
    // The test expects a decode requesting the float inverse DCT to be rejected with the library's
    // compile-time omission message.
    EXPECT_EQ(ErrorOf([&] { DecodeJPEG(file, options, picture); }), "Requested feature was omitted at compile time");
}

// A sink that takes only so many bytes in total.
class TLimitedSink : public TByteSink {
public:
    // Write hands back how many bytes it accepted: at most Limit_ in total across calls.
    explicit TLimitedSink(size_t limit) : Limit_(limit) {}
    size_t Write(const uint8_t*, size_t size) override
    {
        // Taken_ never exceeds Limit_, so the subtraction cannot wrap; with a limit of 100, a
        // first write of 4096 bytes returns 100 and every later write returns 0.
        const size_t taken = std::min(size, Limit_ - Taken_);
        Taken_ += taken;
        return taken;
    }

private:
    size_t Limit_;
    size_t Taken_ = 0;
};

TEST(MemoryDestinationTest, AShortWriteFailsTheRun)
{
    const TBitmap picture = MakePhoto(300, 200);
    TBitmap copy = picture;
    TBitmapRowSource rows(ViewOf(copy));
    TJPEGEncoder encoder;
    encoder.Prepare(SettingsFor(picture, {2, 2}, {1, 1}), rows);
    const auto options = OptionsWith(ScaledTable(false, 90), ScaledTable(true, 90));
    TVectorSink full;
    encoder.Encode(options, full);
    // More than three 4096-byte blocks of output keep the three limits below in distinct cases:
    // inside the first block, exactly on a boundary, and one byte short of the end.
    ASSERT_GT(full.Bytes().size(), 3 * 4096u);
    // Short inside the first block, at a block boundary, and in the final partial block.
    for (const size_t limit : {size_t{100}, size_t{4096}, full.Bytes().size() - 1}) {
        TLimitedSink sink(limit);
        EXPECT_EQ(ErrorOf([&] { encoder.Encode(options, sink); }), "Output file write error --- out of disk space?")
            << limit;
    }
    // A sink exactly as large as the stream never writes short, so the same encoder, after three
    // failed runs, still succeeds.
    TLimitedSink exact(full.Bytes().size());
    EXPECT_NO_THROW(encoder.Encode(options, exact));
}

TEST(MemorySourceTest, CutStreamWarnsAndDecodesTheRestGrey)
{
    const TBitmap source = MakePhoto(64, 64);
    const auto whole = OurEncode(source, SettingsFor(source, {1, 1}, {1, 1}),
                                 OptionsWith(ScaledTable(false, 75), ScaledTable(true, 75)));
    // Keeping only the first half of the stream cuts the entropy-coded data mid-image.
    const std::vector<uint8_t> half(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(whole.size() / 2));
    TWarningList warnings;
    TBitmap picture;
    TDecodeOptions options;
    // Top-down order makes ScanLine(63) the bottom row of the image, the part lost with the cut.
    options.RowOrder = TRowOrder::TopDown;
    DecodeJPEG(half, options, picture, &warnings);
    EXPECT_TRUE(warnings.Contains("Premature end of JPEG file"));
    ASSERT_EQ(picture.Height(), 64);
    const uint8_t* last = picture.ScanLine(63);
    // Every byte of the last row, three per pixel, must be 128, the grey that fills rows with no
    // data.
    for (int x = 0; x < 64 * 3; ++x)
        ASSERT_EQ(last[x], 128);
}

TEST(MemorySourceTest, WarningsStayBoundedOnARestartMarkedFileWithMissingData)
{
    // A restart interval of 1 on a 1024×256 image gives many restart markers, so zeroing the
    // middle half yields far more warnings than the list keeps.
    auto file = SmallFile(1024, 256, 1);
    // Blank out the middle of the entropy-coded data, restart markers and all.
    for (size_t i = file.size() / 4; i < file.size() * 3 / 4; ++i)
        file[i] = 0x00;
    TWarningList warnings;
    TBitmap picture;
    DecodeJPEG(file, TDecodeOptions{}, picture, &warnings);
    // More than MaxKept warnings were raised but only MaxKept texts are stored.
    EXPECT_GT(warnings.TotalCount(), TWarningList::MaxKept);
    EXPECT_EQ(warnings.Texts().size(), TWarningList::MaxKept);
}

class TCancelAt : public TCodecProgress {
public:
    explicit TCancelAt(int pass) : Pass_(pass) {}
    // Records the total of the latest call before deciding, so LastTotal is still set after a
    // throw; with Pass_ 0 the very first call throws.
    void OnProgress(int completedPasses, int totalPasses, long, long) override
    {
        ++Calls;
        LastTotal = totalPasses;
        if (completedPasses >= Pass_)
            throw ECancelled();
    }
    int Calls = 0;
    int LastTotal = 0;

private:
    int Pass_;
};

class TCancelAfterCalls : public TCodecProgress {
public:
    explicit TCancelAfterCalls(int calls) : Limit_(calls) {}
    void OnProgress(int, int, long, long) override
    {
        // Counts calls and throws once the count passes the limit: with a limit of 3, the fourth
        // call throws.
        if (++Calls > Limit_)
            throw ECancelled();
    }
    int Calls = 0;

private:
    int Limit_;
};

TEST(CancellationTest, LeavesTheDecoderThroughTheSeam)
{
    const auto file = SmallFile(256, 256, 0, true);
    TCancelAfterCalls cancel(3);
    TBitmap picture;
    // No warning list is passed; the progress object is the fifth argument.
    EXPECT_THROW(DecodeJPEG(file, TDecodeOptions{}, picture, nullptr, &cancel), ECancelled);
    EXPECT_GT(cancel.Calls, 0);
    // The next job is not affected.
    TBitmap again;
    // A fresh decode of the same file without progress must finish normally after the cancelled
    // one.
    DecodeJPEG(file, TDecodeOptions{}, again);
    EXPECT_EQ(again.Width(), 256);
}

TEST(CancellationTest, LeavesTheEncoderInEveryStage)
{
    const TBitmap picture = MakePhoto(200, 120);
    TBitmap copy = picture;
    TJPEGEncoder encoder;
    {
        TBitmapRowSource rows(ViewOf(copy));
        TCancelAt cancelForward(0);
        // Cancelling during Prepare must leave the encoder unprepared rather than half set up.
        EXPECT_THROW(encoder.Prepare(SettingsFor(picture, {2, 2}, {1, 1}), rows, &cancelForward), ECancelled);
        EXPECT_FALSE(encoder.Prepared());
    }
    // The first row source went out of scope with its block, so Prepare gets a new one over the
    // same copy.
    TBitmapRowSource rows(ViewOf(copy));
    encoder.Prepare(SettingsFor(picture, {2, 2}, {1, 1}), rows);
    auto options = OptionsWith(ScaledTable(false, 90), ScaledTable(true, 90));
    options.Stream.Progressive = true;
    for (const int pass : {0, 1, 5}) {  // our quantizing pass, then inside the library's passes
        // Pass 0 cancels at the first report; passes 1 and 5 cancel later, after some passes have
        // completed.
        TCancelAt cancel(pass);
        TVectorSink sink;
        EXPECT_THROW(encoder.Encode(options, sink, nullptr, &cancel), ECancelled) << pass;
        EXPECT_EQ(cancel.LastTotal, 21);  // ours plus ten scans, each gathered and written
    }
    TVectorSink sink;
    // After three cancelled progressive runs the prepared encoder still produces a full stream.
    encoder.Encode(options, sink);
    EXPECT_GT(sink.Bytes().size(), 1000u);
}

// In one pass the forward path runs on other threads beside the library: a cancellation in
// any pass, and a failure of the row source on a helper thread, still end the run with the
// caller's exception, and the encoder works as before afterwards.
TEST(CancellationTest, LeavesTheOnePassEncoderInEveryStage)
{
    TBitmap picture = MakePhoto(1100, 700);
    const auto settings = SettingsFor(picture, {2, 2}, {1, 1});
    const auto options = OptionsWith(ScaledTable(false, 90), ScaledTable(true, 90));
    TJPEGEncoder encoder;
    TBitmapRowSource rows(ViewOf(picture));
    for (const int pass : {0, 1, 2}) {  // ours, the library's statistics pass, its writing pass
        TCancelAt cancel(pass);
        TVectorSink sink;
        // This overload takes settings and rows together and prepares and encodes in one call;
        // Keep is passed as the forward output choice.
        EXPECT_THROW(encoder.Encode(settings, rows, options, sink, nullptr, &cancel, TForwardOutput::Keep), ECancelled)
            << pass;
        // This path reports three passes in total, and a cancellation in any of them leaves the
        // encoder unprepared.
        EXPECT_EQ(cancel.LastTotal, 3);
        EXPECT_FALSE(encoder.Prepared());
    }

    class TFailingRows : public TRowSource {
    public:
        explicit TFailingRows(TBitmap& picture) : Picture_(picture) {}
        const uint8_t* Row(int32_t y) override
        {
            // Row 500 lies inside the 700-row picture, so the failure is reached partway through
            // the run.
            if (y == 500)
                throw EJPEG("row 500 is missing");
            return Picture_.ScanLine(y);
        }

    private:
        TBitmap& Picture_;
    };
    TFailingRows failing(picture);
    TVectorSink failed;
    // The row source's own EJPEG message must reach the caller unchanged.
    EXPECT_EQ(ErrorOf([&] { encoder.Encode(settings, failing, options, failed); }), "row 500 is missing");

    TVectorSink sink;
    encoder.Encode(settings, rows, options, sink);
    // Output after the failed runs must match a separate encode byte for byte, so no state from
    // the failures carries over.
    EXPECT_EQ(sink.Bytes(), OurEncode(picture, settings, options));
}

}  // namespace
}  // namespace lumbrisk
