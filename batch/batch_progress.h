// The numbers of a batch run's progress display: stages, the time estimate and the overall
// percentage. Pure functions; rounding to nearest with halves to even.
#pragma once

#include <cstdint>
#include <string_view>

namespace lumbrisk {

enum class TBatchStage : uint8_t { Compressing = 0, Decompressing = 1, Resampling = 2, Loading = 3, Saving = 4 };

// "Compressing", "Decompressing", "Resampling", "Loading", "Saving".
std::string_view BatchStageLabel(TBatchStage stage);

// Parts of one file's time spent compressing and resampling; they add up to 1.
struct TTimeShares {
    float Compression = 1;
    float Resampling = 0;
    friend bool operator==(const TTimeShares&, const TTimeShares&) = default;
};

// The shares learnt from the run's average times (milliseconds); the compression average is
// taken as at least 1.
TTimeShares SharesFromAverages(double averageResamplingMs, double averageCompressionMs);

// Progress of the current file as a whole, 0..1.
float FileFraction(TBatchStage stage, int32_t stagePercent, const TTimeShares& shares);

// Whole seconds of an elapsed time in milliseconds.
int32_t ElapsedSeconds(int64_t elapsedMs);

// Estimated duration of the whole run, weighing files by their size; 0 while nothing was
// processed.
int32_t EstimatedSeconds(int64_t totalSize, int64_t processedSize, int32_t elapsedSeconds);

// Progress of the run in percent; `currentIndex` is 1-based.
int32_t OverallPercent(int32_t currentIndex, int32_t count, float fileFraction);

}  // namespace lumbrisk
