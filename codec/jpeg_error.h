// Errors, warnings and progress of the JPEG codec, as its callers see them.
//
// Every failure of the library, or of our own checks phrased in the library's words, reaches
// callers as EJPEG with the library's formatted text (at most 79 characters). Warnings never
// stop a run: they collect in a TWarningList owned by the job. Progress goes to a
// TCodecProgress, which may throw ECancelled (common/cancellation.h) to stop the run; the
// cancellation propagates unchanged.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumbrisk {

class EJPEG : public std::runtime_error {
public:
    explicit EJPEG(const std::string& message) : std::runtime_error(message) {}
};

// Library warning texts of one job, in the order they came. A damaged file can raise one
// warning per restart interval, so only the first MaxKept texts are kept; the rest are counted.
class TWarningList {
public:
    static constexpr size_t MaxKept = 100;

    void Add(const std::string& text);
    // A warning that says decoded data is missing or wrong (a cut or corrupt stream); kept
    // like any other, and remembered as the first such warning.
    void AddDataLoss(const std::string& text);
    void Clear();
    const std::vector<std::string>& Texts() const { return Texts_; }
    size_t DroppedCount() const { return Dropped_; }
    size_t TotalCount() const { return Texts_.size() + Dropped_; }
    bool Empty() const { return TotalCount() == 0; }
    bool Contains(const std::string& text) const;
    // The first warning of lost data, empty when the job lost none.
    const std::string& FirstDataLoss() const { return FirstDataLoss_; }

private:
    std::vector<std::string> Texts_;
    size_t Dropped_ = 0;
    std::string FirstDataLoss_;
};

// Progress of one codec call. Passes are counted from 0; passCounter runs 0..passLimit within
// the current pass. An implementation may throw ECancelled to stop the call.
class TCodecProgress {
public:
    virtual ~TCodecProgress() = default;
    virtual void OnProgress(int completedPasses, int totalPasses, long passCounter, long passLimit) = 0;
};

}  // namespace lumbrisk
