// The resize dialog's list of recently used sizes: at most 25 entries, oldest first, kept in
// the settings store under "Resampling\" as "Number" and, for entry n (1 = oldest), "Purpose"n,
// "Method"n, "Fidelity"n, "WUnits"n, "HUnits"n, "Width"n, "Height"n and "Aspect"n.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/settings_store.h"

namespace lumbrisk {

inline constexpr size_t kRecentSizesLimit = 25;

// One remembered resize: sizes in their units (pixels, percent, thousandths of an inch), a
// 0 dimension derived from the other, method 0..3 (3 = "Bicubic HQ VF").
struct TRecentSize {
    int32_t Purpose = 0;
    int32_t Method = 1;
    int32_t Fidelity = 256;
    int32_t WidthUnits = 1;
    int32_t HeightUnits = 1;
    int32_t Width = 0;
    int32_t Height = 0;
    bool Aspect = true;
    friend bool operator==(const TRecentSize&, const TRecentSize&) = default;
};

// Two entries name the same size when purpose, width, height, both units and aspect agree;
// method and fidelity do not count.
bool SameRecentSize(const TRecentSize& first, const TRecentSize& second);

// Adds an entry as the newest. An entry naming the same size as a listed one moves that one to
// the newest place instead; beyond 25 entries the oldest drops out.
void AddRecentSize(std::vector<TRecentSize>& entries, const TRecentSize& entry);

// The list as stored, oldest first; absent values read as the defaults above, with "HUnits"n
// defaulting to that entry's width units. A count above 25 or below 0 is taken within 0..25.
std::vector<TRecentSize> LoadRecentSizes(TSettingsStore& store);

// Rewrites "Number" and every entry's values (the store is left open on the "Resampling\" key;
// its writes are saved by the store's Flush or Close).
void SaveRecentSizes(TSettingsStore& store, const std::vector<TRecentSize>& entries);

// The dialog's text of an entry: "<purpose> <width part><height part>{<method>}", each part
// "Width:800 pixels " / "Height:50 % " / "Width:3.50 inches " and left out when its value is 0.
std::string RecentSizeText(const TRecentSize& entry);

}  // namespace lumbrisk
