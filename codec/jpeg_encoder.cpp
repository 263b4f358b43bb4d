#include "codec/jpeg_encoder.h"

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <memory>
#include <stdexcept>

#include "common/band_schedule.h"
#include "codec/jpeg_stream_writer.h"

namespace lumbrisk {

using codec_detail::LibraryMessage;

namespace {

// A band holds about a quarter megapixel: small enough that the entropy coder starts early
// and the cores share the work evenly, large enough that handing bands over costs nothing.
constexpr int64_t kBandPixels = int64_t{1} << 18;

int32_t IMCURowsPerBand(const TForwardLayout& layout)
{
    return static_cast<int32_t>(
        std::max<int64_t>(1, kBandPixels / (int64_t{layout.RowsPerIMCU} * layout.Settings.Width)));
}

// Progress of a run whose pass 0 (ours) overlaps the library's first pass. Pass 0 counts
// finished iMCU rows; the library's reports stand in for pass 0 until all of them are done,
// so the caller sees the passes in order. Called on the owner's thread only.
class TRunProgress : public TCodecProgress {
public:
    TRunProgress(TCodecProgress* outer, const std::atomic<int32_t>& doneRows, int32_t totalRows)
        : Outer_(outer), DoneRows_(doneRows), TotalRows_(totalRows)
    {
    }
    void SetTotalPasses(int passes) { TotalPasses_ = passes; }
    void ReportForward()
    {
        if (Outer_ != nullptr)
            Outer_->OnProgress(0, TotalPasses_, DoneRows_.load(), TotalRows_);
    }
    void OnProgress(int completedPasses, int totalPasses, long passCounter, long passLimit) override
    {
        if (Outer_ == nullptr)
            return;
        if (DoneRows_.load() < TotalRows_)
            ReportForward();
        else
            Outer_->OnProgress(completedPasses, totalPasses, passCounter, passLimit);
    }

private:
    TCodecProgress* Outer_;
    const std::atomic<int32_t>& DoneRows_;
    int32_t TotalRows_;
    int TotalPasses_ = 1;
};

}  // namespace

// Divisors, masks and output rows of one run's quantization, checked before any work starts.
class TJPEGEncoder::TQuantizePlan {
public:
    TQuantizePlan(const TForwardLayout& layout, const TEncodeOptions& options, int16_t* quantized)
        : Layout_(layout), Options_(options), Quantized_(quantized)
    {
        // The quantizer's halves-to-even rounding comes from the SSE rounding mode.
        if (std::fegetround() != FE_TONEAREST)
            throw EJPEG("Floating-point rounding mode is not round-to-nearest");
        if (options.DCTMethod != TDCTMethod::IntegerAccurate)
            throw EJPEG(LibraryMessage(JERR_NOT_COMPILED));
        const int count = layout.ComponentCount();
        Stream.Width = layout.Settings.Width;
        Stream.Height = layout.Settings.Height;
        Stream.ColourSpace = count == 1 ? JCS_GRAYSCALE : JCS_YCbCr;
        auto divisorsOf = [&](int slot, int table) {
            if (slot < 0 || slot > 5 || !options.Tables[slot])
                throw EJPEG(LibraryMessage(JERR_NO_QUANT_TABLE, slot));
            // A chroma table whose DC entry is 255 wipes out all of its coefficients.
            return MakeDivisors(*options.Tables[slot], table == 1 && (*options.Tables[slot])[0] == 255);
        };
        for (int c = 0; c < count; ++c) {
            const int table = options.ComponentTables[c];
            if (table > 1)
                throw EJPEG(LibraryMessage(JERR_DQT_INDEX, table));
            const auto& geometry = layout.Components[c];
            Stream.Components.push_back({geometry.Sampling, table, quantized + layout.Offsets[c]});
            Divisors_[c].File = divisorsOf(table, table);
            if (options.SelectiveQuantization) {
                Divisors_[c].Base = divisorsOf(table + 2, table);
                Divisors_[c].Selected = divisorsOf(table + 4, table);
                if (options.BlockMasks[c].size() !=
                    static_cast<size_t>(geometry.WidthInBlocks) * geometry.HeightInBlocks)
                    throw EJPEG("Block mask size does not match the picture");
            }
        }
        for (int slot = 0; slot < 2; ++slot) {
            if (!options.Tables[slot])
                continue;
            std::array<uint16_t, 64> values{};
            for (int k = 0; k < 64; ++k)
                values[k] = std::max<uint16_t>((*options.Tables[slot])[k], 1);
            Stream.Tables[slot] = values;
        }
    }

    // Quantizes one block row of DCT output into its place among the quantized blocks.
    void QuantizeRow(int component, int32_t blockRow, const int16_t* dct) const
    {
        const auto& geometry = Layout_.Components[component];
        const size_t first = static_cast<size_t>(blockRow) * geometry.WidthInBlocks;
        int16_t* output = Quantized_ + Layout_.Offsets[component] + first * 64;
        const auto& tables = Divisors_[component];
        if (Options_.SelectiveQuantization)
            QuantizeBlocksSelective(dct, geometry.WidthInBlocks, Options_.BlockMasks[component].data() + first,
                                    tables.File, tables.Base, tables.Selected, output);
        else
            QuantizeBlocks(dct, geometry.WidthInBlocks, tables.File, output);
    }

    codec_detail::TStreamLayout Stream;

private:
    struct TComponentDivisors {
        TDivisorTable File, Base, Selected;
    };
    const TForwardLayout& Layout_;
    const TEncodeOptions& Options_;
    int16_t* Quantized_;
    std::array<TComponentDivisors, 3> Divisors_;
};

// One run over the bands of a picture: the band work on helper threads and the owner, and
// (for an encode) the library reading each band once it is done.
class TJPEGEncoder::TBandRun {
public:
    using TIMCUWork = std::function<void(int32_t imcu, int worker)>;

    // Work that reads a row source without a whole picture must stay on one thread.
    TBandRun(const TForwardLayout& layout, bool oneThread, TCodecProgress* progress)
        : Layout_(layout), RowsPerBand_(IMCURowsPerBand(layout)),
          BandCount_((layout.IMCURows + RowsPerBand_ - 1) / RowsPerBand_),
          Helpers_(std::min(TBandSchedule::HelpersForThisMachine(), BandCount_ - 1)), OneThread_(oneThread),
          Progress_(progress, DoneRows_, layout.IMCURows)
    {
    }

    int WorkerCount() const { return 1 + std::max(Helpers_, 1); }

    // Runs the work over every iMCU row; returns when all are done.
    void Run(const TIMCUWork& work)
    {
        TBandSchedule schedule(BandCount_, OneThread_ ? 0 : Helpers_, true, BandWork(work));
        schedule.AwaitThrough(BandCount_ - 1, [this] { Progress_.ReportForward(); });
        Progress_.ReportForward();
    }

    // Runs the work while the library writes the stream from the quantized blocks.
    void Write(const TIMCUWork& work, codec_detail::TStreamLayout& stream, const TStreamOptions& options,
               TByteSink& sink, TWarningList* warnings)
    {
        // A source read one row at a time keeps a helper of its own, so it still runs beside
        // the library.
        TBandSchedule schedule(BandCount_, OneThread_ ? 1 : Helpers_, !OneThread_, BandWork(work));
        const auto report = [this] { Progress_.ReportForward(); };
        stream.AwaitBlockRows = [&](size_t component, int32_t endRow) {
            if (endRow <= 0)
                return;
            const int32_t imcu = (endRow - 1) / Layout_.Components[component].Sampling.Vertical;
            schedule.AwaitThrough(imcu / RowsPerBand_, report);
        };
        const auto start = [&](int libraryPasses) { Progress_.SetTotalPasses(libraryPasses + 1); };
        codec_detail::WriteStream(stream, options, start, sink, warnings, &Progress_);
        schedule.AwaitThrough(BandCount_ - 1, report);  // the library read every band; this only checks
    }

private:
    TBandSchedule::TWork BandWork(const TIMCUWork& work)
    {
        return [this, &work](int32_t band, int worker) {
            const int32_t first = band * RowsPerBand_;
            const int32_t last = std::min(first + RowsPerBand_, Layout_.IMCURows);
            for (int32_t imcu = first; imcu < last; ++imcu) {
                work(imcu, worker);
                ++DoneRows_;
                if (worker == 0)
                    Progress_.ReportForward();
            }
        };
    }

    const TForwardLayout& Layout_;
    const int32_t RowsPerBand_;
    const int32_t BandCount_;
    const int Helpers_;
    const bool OneThread_;
    std::atomic<int32_t> DoneRows_{0};
    TRunProgress Progress_;
};

namespace {

// The forward path of one run on every worker: a TForwardRows each, made on first use by the
// worker's own thread, and the rows read straight from the picture or through the source.
class TForwardWorkers {
public:
    TForwardWorkers(const TForwardLayout& layout, TRowSource& rows, int workers)
        : Layout_(layout), Source_(rows), Workers_(static_cast<size_t>(workers))
    {
        if (const TBitmapView* picture = rows.Picture())
            Fetch_ = [picture](int32_t y) -> const uint8_t* { return picture->Row(y); };
        else
            Fetch_ = [this](int32_t y) { return Source_.Row(y); };
    }
    static bool OneThread(TRowSource& rows) { return rows.Picture() == nullptr && !rows.RowsFromAnyThread(); }

    void Run(int32_t imcu, int worker, TDCTCoefficients* kept, const TBlockRowConsumer& consume)
    {
        auto& rows = Workers_[static_cast<size_t>(worker)];
        if (!rows)
            rows = std::make_unique<TForwardRows>(Layout_);
        rows->Run(imcu, Fetch_, kept, consume);
    }

private:
    const TForwardLayout& Layout_;
    TRowSource& Source_;
    TRowFetcher Fetch_;
    std::vector<std::unique_ptr<TForwardRows>> Workers_;
};

}  // namespace

void TJPEGEncoder::Encode(const TForwardSettings& settings, TRowSource& rows, const TEncodeOptions& options,
                          TByteSink& sink, TWarningList* warnings, TCodecProgress* progress, TForwardOutput output)
{
    try {
        const TForwardLayout layout = TForwardLayout::For(settings);
        // Whatever an earlier run kept is gone now; without a keep request its memory goes too.
        if (output == TForwardOutput::Keep)
            Coefficients_.Reset(layout);
        else
            Coefficients_.Release();
        Quantized_.Reserve(layout.ValueCount);
        TQuantizePlan plan(layout, options, Quantized_.Data());
        TDCTCoefficients* kept = output == TForwardOutput::Keep ? &Coefficients_ : nullptr;
        TBandRun run(layout, TForwardWorkers::OneThread(rows), progress);
        TForwardWorkers workers(layout, rows, run.WorkerCount());
        const TBlockRowConsumer quantize = [&plan](int component, int32_t blockRow, const int16_t* dct) {
            plan.QuantizeRow(component, blockRow, dct);
        };
        run.Write([&](int32_t imcu, int worker) { workers.Run(imcu, worker, kept, quantize); }, plan.Stream,
                  options.Stream, sink, warnings);
    } catch (...) {
        Coefficients_.Clear();
        throw;
    }
}

void TJPEGEncoder::Prepare(const TForwardSettings& settings, TRowSource& rows, TCodecProgress* progress)
{
    const TForwardLayout layout = TForwardLayout::For(settings);
    Coefficients_.Reset(layout);
    try {
        TBandRun run(Coefficients_.Layout(), TForwardWorkers::OneThread(rows), progress);
        TForwardWorkers workers(Coefficients_.Layout(), rows, run.WorkerCount());
        run.Run([&](int32_t imcu, int worker) { workers.Run(imcu, worker, &Coefficients_, {}); });
    } catch (...) {
        Coefficients_.Clear();
        throw;
    }
}

void TJPEGEncoder::Encode(const TEncodeOptions& options, TByteSink& sink, TWarningList* warnings,
                          TCodecProgress* progress)
{
    if (!Prepared())
        throw std::logic_error("TJPEGEncoder::Encode without Prepare");
    const TForwardLayout& layout = Coefficients_.Layout();
    Quantized_.Reserve(layout.ValueCount);
    TQuantizePlan plan(layout, options, Quantized_.Data());
    TBandRun run(layout, false, progress);
    const auto quantize = [&](int32_t imcu, int) {
        for (int c = 0; c < layout.ComponentCount(); ++c) {
            const auto& geometry = layout.Components[c];
            const int32_t first = imcu * geometry.Sampling.Vertical;
            const int32_t last = std::min(first + geometry.Sampling.Vertical, geometry.HeightInBlocks);
            for (int32_t blockRow = first; blockRow < last; ++blockRow)
                plan.QuantizeRow(c, blockRow, Coefficients_.Block(c, blockRow, 0));
        }
    };
    run.Write(quantize, plan.Stream, options.Stream, sink, warnings);
}

}  // namespace lumbrisk
