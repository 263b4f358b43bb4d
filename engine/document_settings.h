// The settings of an image document: every value the user or a profile chooses that decides
// how the picture is decoded and re-encoded, each guarded by its setter. The document holds
// one and announces each change made through TSettingsChange.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>

#include "engine/change_notifier.h"
#include "engine/profile.h"

namespace lumbrisk {

// A setting given a value outside its range by a caller that should have checked it.
class EDocumentSettings : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

enum class TTargetKind : uint8_t { FileSize, Ratio };
enum class TDecodeScale : uint8_t { Full = 1, Half = 2, Quarter = 4, Eighth = 8 };

constexpr int kMaxComponents = 10;
using TComponentSamplings = std::array<TSamplingFactors, kMaxComponents>;

struct TDecoderOptions {
    bool PaletteOutput = false;  // 8-bit: 236 colours, Floyd–Steinberg, two-pass
    TDecodeScale Scale = TDecodeScale::Full;
    bool ProgressiveDisplay = false;
    bool FastDecoding = false;
    friend bool operator==(const TDecoderOptions&, const TDecoderOptions&) = default;
};

// The whole picture, or the selected area that selective compression treats apart.
enum class TSettingsArea : uint8_t { Base = 0, Selected = 1 };

// The prefilter strengths of one area, one per prefilter kind 1..5.
class TAreaFilterStrengths {
public:
    static constexpr uint8_t kDefault = 50;
    // Kinds outside 1..5 (0 is "none") have strength 0.
    uint8_t Of(int32_t kind) const;
    // Kinds outside 1..5 are ignored, as a profile without an active filter sets none.
    void Set(int32_t kind, uint8_t strength);
    void Reset() { Strengths_.fill(kDefault); }
    friend bool operator==(const TAreaFilterStrengths&, const TAreaFilterStrengths&) = default;

private:
    std::array<uint8_t, 5> Strengths_{kDefault, kDefault, kDefault, kDefault, kDefault};
};

// The levels one area is compressed with: the whole picture's, or the selected area's.
struct TAreaLevels {
    uint8_t LumQuality = 50;  // 1..100
    uint8_t ChromQuality = 50;
    TEqualizerBands Bands{};   // each −50..50
    int32_t ActiveFilter = 0;  // prefilter kind 0 (none) ..5; its strength is in TAreaFilterStrengths
    int32_t FilterRadius = 5;  // 1..8
    friend bool operator==(const TAreaLevels&, const TAreaLevels&) = default;
};

class TDocumentSettings {
public:
    static constexpr int32_t kMinAttempts = 1;
    static constexpr int32_t kMaxAttempts = 100;
    static constexpr int32_t kMinDifference = 1;
    static constexpr int32_t kMaxDifference = 50;

    TDocumentSettings();

    // The profile record of current values. Its prefilter strengths, precision, target and
    // resolution are held here apart and folded in by the document's GetProfile.
    const TJPEGProfile& Profile() const { return Profile_; }
    TJPEGProfile& Profile() { return Profile_; }

    // The area's levels from the profile record; setting them clamps each to its range.
    TAreaLevels Levels(TSettingsArea area) const;
    void SetLevels(TSettingsArea area, const TAreaLevels& levels);
    const TAreaFilterStrengths& FilterStrengths(TSettingsArea area) const;
    TAreaFilterStrengths& FilterStrengths(TSettingsArea area);

    // Precision 0 Normal, 1 High, 2 Low, read from the sampling of the first two components.
    uint8_t Precision() const;
    // The one place a precision becomes sampling factors. Throws EDocumentSettings above 2.
    void SetPrecision(uint8_t precision);
    const TComponentSamplings& Sampling() const { return Sampling_; }
    // Sampling as a source stream has it, carried unchanged.
    void SetSampling(const TComponentSamplings& sampling) { Sampling_ = sampling; }

    bool TargetHeld() const { return TargetHeld_; }
    void SetTargetHeld(bool held) { TargetHeld_ = held; }
    TTargetKind TargetKind() const { return TargetKind_; }
    void SetTargetKind(TTargetKind kind) { TargetKind_ = kind; }

    // Encoder runs one target search may make, clamped to 1..100: the preferences offer 3..100,
    // and a smaller number from a hand-edited preferences file has always counted as one run.
    int32_t MaxAttempts() const { return MaxAttempts_; }
    void SetMaxAttempts(int32_t attempts);
    // Percent of the target a search result may miss it by; clamped to 1..50.
    int32_t MaxDifference() const { return MaxDifference_; }
    void SetMaxDifference(int32_t percent);

    bool OptimizeCoding() const { return OptimizeCoding_; }
    void SetOptimizeCoding(bool optimize) { OptimizeCoding_ = optimize; }
    const TDecoderOptions& DecoderOptions() const { return DecoderOptions_; }
    void SetDecoderOptions(const TDecoderOptions& options) { DecoderOptions_ = options; }
    void SetDecodeScale(TDecodeScale scale) { DecoderOptions_.Scale = scale; }
    bool KeepDecodedPicture() const { return KeepDecodedPicture_; }
    void SetKeepDecodedPicture(bool keep) { KeepDecodedPicture_ = keep; }

    // Density unit 0 none, 1 per inch, 2 per centimetre (normalised to per inch on loading);
    // an EXIF block may carry any other unit, which is kept as read.
    uint8_t DensityUnit() const { return DensityUnit_; }
    uint16_t XDensity() const { return XDensity_; }
    uint16_t YDensity() const { return YDensity_; }
    void SetDensity(uint8_t unit, uint16_t xDensity, uint16_t yDensity);

    // The EXIF orientation as a quarter-turn count 0..3. Throws EDocumentSettings above 3.
    uint8_t OrientationCode() const { return OrientationCode_; }
    void SetOrientationCode(uint8_t code);

    friend bool operator==(const TDocumentSettings&, const TDocumentSettings&) = default;

private:
    TJPEGProfile Profile_;
    std::array<TAreaFilterStrengths, 2> FilterStrengths_{};
    TComponentSamplings Sampling_{};
    bool TargetHeld_ = false;
    TTargetKind TargetKind_ = TTargetKind::FileSize;
    int32_t MaxAttempts_ = 10;
    int32_t MaxDifference_ = 5;
    bool OptimizeCoding_ = true;
    TDecoderOptions DecoderOptions_;
    bool KeepDecodedPicture_ = false;
    uint8_t DensityUnit_ = 1;
    uint16_t XDensity_ = 96;
    uint16_t YDensity_ = 96;
    uint8_t OrientationCode_ = 0;
};

// A change of a document's settings: gives the settings to change and announces the change
// when it goes, so a temporary one announces at the end of its statement (a callback that
// throws there ends the program, as destructors do not throw):
//     document.ChangeSettings()->SetMaxAttempts(20);
class TSettingsChange {
public:
    TSettingsChange(TDocumentSettings& settings, TChangeNotifier& notifier) : Settings_(&settings), Notifier_(&notifier)
    {
        Notifier_->BeginChange();
    }
    TSettingsChange(const TSettingsChange&) = delete;
    TSettingsChange& operator=(const TSettingsChange&) = delete;
    // A change within another (ApplyProfile setting a target, say) is announced with it, once.
    ~TSettingsChange() { Notifier_->EndChange(); }

    TDocumentSettings* operator->() const { return Settings_; }
    TDocumentSettings& operator*() const { return *Settings_; }

private:
    TDocumentSettings* Settings_;
    TChangeNotifier* Notifier_;
};

}  // namespace lumbrisk
