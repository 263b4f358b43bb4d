#include "imaging/modification_kinds.h"

#include <array>

#include "imaging/channel_corrections.h"
#include "imaging/contrast.h"
#include "imaging/rotate_bitmap.h"
#include "imaging/sharpness.h"

namespace lumbrisk {

namespace {

TRowOrder ResultOrder(const TBitmap& working)
{
    return working.Empty() ? TRowOrder::BottomUp : working.RowOrder();
}

bool IsWorkingItself(const TBitmapView& source, const TBitmap& working)
{
    return !working.Empty() && source.Bits == working.ScanLine(0) && source.RowStep == working.RowStep() &&
           source.Width == working.Width() && source.Height == working.Height();
}

using TViewOperation = void (*)(const TBitmapView& source, const TBitmapView& destination, int32_t value);

// Every kind reads what it needs of a pixel before writing it, so all run in place on the
// working bitmap itself.
template <TViewOperation Operation>
void PixelByPixel(const TModifierEntry& entry, const TBitmapView& source, TBitmap& working)
{
    if (!IsWorkingItself(source, working))
        working.SetSize(source.Width, source.Height, TPixelFormat::pf24bit, ResultOrder(working));
    Operation(source, ViewOf(working), entry.Value1);
}

void ColorLevelsWorking(const TModifierEntry& entry, const TBitmapView& source, TBitmap& working)
{
    if (!IsWorkingItself(source, working))
        working.SetSize(source.Width, source.Height, TPixelFormat::pf24bit, ResultOrder(working));
    ApplyChannelMultipliers(source, ViewOf(working), entry.Value1, entry.Value2, entry.Value3);
}

void RotateWorking(const TModifierEntry& entry, const TBitmapView& source, TBitmap& working)
{
    if (entry.Value1 < rcClockwise || entry.Value1 > rcHalfTurn)
        return;  // no turn
    // The turned picture is complete before it replaces the working one, so the source may be
    // the working bitmap itself.
    working = RotateBitmap(source, entry.Value1, ResultOrder(working));
}

constexpr std::array<TModificationKind, 11> kKinds = {{
    {"Resize", false, nullptr},
    {"Brightness", true, PixelByPixel<ApplyBrightness>},
    {"Color Levels", true, ColorLevelsWorking},
    {"Saturation", true, PixelByPixel<ApplySaturation>},
    {"Temperature", true, PixelByPixel<ApplyTemperature>},
    {"Sharpness", true, PixelByPixel<ApplySharpness>},
    {"Contrast", true, PixelByPixel<ApplyContrast>},
    {"Rotate", true, RotateWorking},
    {"Crop", false, nullptr},
    {"Red Eyes", false, nullptr},
    {"Quick Resize", false, nullptr},
}};

}  // namespace

const TModificationKind* ModificationKindOf(uint8_t kind)
{
    return kind < kKinds.size() ? &kKinds[kind] : nullptr;
}

}  // namespace lumbrisk
