// Quantization tables: how luma/chroma qualities and the five-band equalizer become the
// 64-entry tables of a run, and the six table slots the encoder holds.
//
// Slot 0 luma and slot 1 chroma are written to the file; slots 2/3 (base area) and 4/5
// (selected area) only steer per-block quantization under selective compression.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "codec/jpeg_types.h"
#include "engine/profile.h"

namespace lumbrisk {

enum class TComponentKind : uint8_t { Luma, Chroma };

using TQuantValues = std::array<uint16_t, 64>;  // a slot's entries after scaling and clamping

constexpr int kQuantSlots = 6;

// The natural index of each zigzag position.
extern const std::array<uint8_t, 64> kZigzagToNatural;
// The JPEG standard's example tables (Annex K, K.1 and K.2), natural order.
extern const TQuantTable kStandardLumaTable;
extern const TQuantTable kStandardChromaTable;

// Scale factor in percent for a quality (clamped to 1..100).
int QualityScaling(int quality, TComponentKind kind);

// The table for one component kind. Full control (luma only) maps each band to a quality of
// its own and ignores `quality`; otherwise the bands adjust the standard table around the
// quality's scale. Chroma callers pass zero bands.
TQuantTable BuildQuantTable(TComponentKind kind, const TEqualizerBands& bands, int quality, bool fullControl);

// The encoder's six table slots.
class TQuantSlots {
public:
    // Adds a table: with scale 100 the values are taken as they are, otherwise
    // (value × scale + 50) div 100; then clamped to 1..32767 and, with baseline, to 255.
    // A slot outside 0..5 throws EJPEG.
    void AddQuantTable(int slot, const TQuantTable& values, int scalePercent, bool baseline);
    bool Has(int slot) const { return slot >= 0 && slot < kQuantSlots && Slots_[slot].has_value(); }
    const TQuantValues& Slot(int slot) const { return *Slots_.at(slot); }
    void Clear() { Slots_ = {}; }
    // The slots as the encoder takes them; every entry is a baseline value (at most 255).
    std::array<std::optional<TQuantTable>, kQuantSlots> EncoderTables() const;

private:
    std::array<std::optional<TQuantValues>, kQuantSlots> Slots_{};
};

// What the table set-up of one run reads.
struct TQuantSetupInput {
    TCompressionMode Mode = cmFree;
    uint8_t LumQuality = 50;  // the run's working values
    uint8_t ChromQuality = 50;
    TEqualizerBands Bands{};
    bool FullControl = false;
    bool Selective = false;      // the document's selective-compression switch
    uint8_t SelLumQuality = 50;  // the document's own selected-area values
    uint8_t SelChromQuality = 50;
    TEqualizerBands SelBands{};
    const std::vector<TQuantTable>* SourceTables = nullptr;  // Original mode, JPEG source
};

// Fills the slots for one run: slots 0/1 are the finer of the base and selected settings,
// 2..5 the base and selected tables when selective compression is on. In Original mode the
// source tables become slots 0, 1, ...; without them both qualities become 96.
TQuantSlots SetupQuantTables(const TQuantSetupInput& input);

}  // namespace lumbrisk
