/*
 * Flattens finished selection units into a fixed int32 array and reads them back. Slot 1 holds the
 * unit count and slot 0 the number of slots after it that are in use. Units follow from slot 2,
 * each as its kind, then either four corner coordinates for a box or a point count and x, y pairs
 * for a polygon; any other kind takes nothing more.
 */
#include "engine/selection_units.h"

namespace lumbrisk {

int32_t EncodeSelectionUnits(const std::vector<TSelectionUnit>& units, TSelectionData& data)
{
    // Clearing first leaves every unused slot zero, so data with no units reads as count 0.
    data.fill(0);
    size_t next = 2;
    int32_t count = 0;
    for (const TSelectionUnit& unit : units) {
        if (!unit.Finished)
            continue;
        const bool box = unit.Kind == skRectangle || unit.Kind == skEllipse;
        const size_t needed = box ? 5 : unit.Kind == skPolygon ? 2 + 2 * unit.Points.size() : 1;
        // Stops at the first unit that does not fit, even if a later, smaller one would: a
        // rectangle needs 5 slots and a 3-point polygon needs 8.
        if (next + needed > data.size())
            break;
        data[next++] = unit.Kind;
        if (box) {
            data[next++] = unit.Begin.X;
            data[next++] = unit.Begin.Y;
            data[next++] = unit.End.X;
            data[next++] = unit.End.Y;
        } else if (unit.Kind == skPolygon) {
            data[next++] = static_cast<int32_t>(unit.Points.size());
            for (const TPoint& point : unit.Points) {
                data[next++] = point.X;
                data[next++] = point.Y;
            }
        }
        ++count;
    }
    data[1] = count;
    // Slots 1 through next − 1 are in use, which makes next − 1 of them.
    data[0] = count > 0 ? static_cast<int32_t>(next - 1) : 0;
    return count;
}

std::vector<TSelectionUnit> DecodeSelectionUnits(const TSelectionData& data)
{
    std::vector<TSelectionUnit> units;
    size_t next = 2;
    // Reading stops after data[1] units or at the array end, whichever comes first; a count of
    // zero or less reads none.
    for (int32_t i = 0; i < data[1] && next < data.size(); ++i) {
        TSelectionUnit unit;
        unit.Kind = data[next];
        unit.Finished = true;
        if (unit.Kind == skRectangle || unit.Kind == skEllipse) {
            if (next + 5 > data.size())
                break;
            unit.Begin = {data[next + 1], data[next + 2]};
            unit.End = {data[next + 3], data[next + 4]};
            next += 5;
        } else if (unit.Kind == skPolygon) {
            if (next + 2 > data.size())
                break;
            const int64_t pointCount = data[next + 1];
            if (pointCount < 0 || next + 2 + 2 * static_cast<size_t>(pointCount) > data.size())
                break;
            for (int64_t k = 0; k < pointCount; ++k)
                unit.Points.push_back({data[next + 2 + 2 * k], data[next + 3 + 2 * k]});
            // A polygon with no points keeps the default Begin and End.
            if (!unit.Points.empty()) {
                unit.Begin = unit.Points.front();
                unit.End = unit.Points.back();
            }
            next += 2 + 2 * pointCount;
        } else {
            next += 1;
        }
        units.push_back(std::move(unit));
    }
    return units;
}

}  // namespace lumbrisk
