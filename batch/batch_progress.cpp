/*
 * Turns a batch run's stages, timings and sizes into the numbers of its progress display, rounding
 * halves to even. SharesFromAverages learns how one file's time splits between resampling and
 * compressing. FileFraction uses those shares with resampling coming first, so compressing starts
 * at the resampling share. OverallPercent then places that fraction inside the current file's
 * slice of the run.
 */
#include "batch/batch_progress.h"

#include <algorithm>

#include "common/rounding.h"

namespace lumbrisk {

std::string_view BatchStageLabel(TBatchStage stage)
{
    switch (stage) {
    case TBatchStage::Compressing: return "Compressing";
    case TBatchStage::Decompressing: return "Decompressing";
    case TBatchStage::Resampling: return "Resampling";
    case TBatchStage::Loading: return "Loading";
    case TBatchStage::Saving: return "Saving";
    }
    return {};
}

TTimeShares SharesFromAverages(double averageResamplingMs, double averageCompressionMs)
{
    // The floor of 1 ms keeps the divisor above zero when both averages are 0; in that case the
    // compression share is 1. Example: 300 and 100 give 100 / 400 = 0.25 compression and 0.75
    // resampling.
    const double compression = std::max(averageCompressionMs, 1.0);
    const float compressionShare = static_cast<float>(compression / (averageResamplingMs + compression));
    return TTimeShares{compressionShare, 1.0f - compressionShare};
}

float FileFraction(TBatchStage stage, int32_t stagePercent, const TTimeShares& shares)
{
    switch (stage) {
    case TBatchStage::Compressing:
        // With shares 0.25/0.75, compressing at 40% gives 40 × 0.25 × 0.01 + 0.75 = 0.85.
        return static_cast<float>(stagePercent) * shares.Compression * 0.01f + shares.Resampling;
    case TBatchStage::Resampling: return static_cast<float>(stagePercent) * shares.Resampling * 0.01f;
    case TBatchStage::Saving: return 1;
    case TBatchStage::Loading:
    case TBatchStage::Decompressing: return 0;
    }
    return 0;
}

int32_t ElapsedSeconds(int64_t elapsedMs)
{
    return static_cast<int32_t>(RoundHalfEven(static_cast<long double>(elapsedMs) * 0.001L));
}

int32_t EstimatedSeconds(int64_t totalSize, int64_t processedSize, int32_t elapsedSeconds)
{
    if (processedSize == 0)
        return 0;
    // Scales elapsed time by total over processed size: 1000 and 250 bytes after 10 s give 40 s.
    return static_cast<int32_t>(RoundHalfEven(static_cast<long double>(totalSize) / processedSize * elapsedSeconds));
}

int32_t OverallPercent(int32_t currentIndex, int32_t count, float fileFraction)
{
    if (count <= 0)
        return 0;
    const long double oneFileShare = 1.0L / count;
    // File 3 of 4 at half done gives (2/4 + 0.25 × 0.5) × 100 = 62.5, which rounds to 62.
    return static_cast<int32_t>(
        RoundHalfEven((static_cast<long double>(currentIndex - 1) / count + oneFileShare * fileFraction) * 100));
}

}  // namespace lumbrisk
