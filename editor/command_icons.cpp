/*
 * Maps each TCommandIcon to its picture sources through kArt, which is indexed directly by the
 * icon's numeric value. A compile-time check makes sure every row sits at its icon's index, so
 * CommandIcon fetches a row without searching. CommandIcon then builds the program's own SVG path
 * from the row's file stem and, where the row also has a theme name, asks the desktop theme first
 * with that SVG as the fallback.
 */
#include "editor/command_icons.h"

#include <array>

namespace lumbrisk {

namespace {

using Icon = TCommandIcon;

// One row of kArt: the icon it describes, an optional theme name and the resource file stem; a row
// whose File is null gives no picture even if a theme name were set, because CommandIcon returns
// before looking at the theme.
struct TIconArt {
    TCommandIcon Icon;
    const char* ThemeName;  // nullptr: the naming has nothing that fits
    const char* File;       // in the ":/icons" resource, without ".svg"
};

// clang-format off
constexpr std::array<TIconArt, kCommandIconCount> kArt{{
    {Icon::None, nullptr, nullptr},
    {Icon::Open, "document-open", "open"},
    {Icon::Batch, nullptr, "batch"},
    {Icon::LoadProfile, nullptr, "load-profile"},
    {Icon::SaveProfile, nullptr, "save-profile"},
    {Icon::Save, "document-save", "save"},
    {Icon::SaveAs, "document-save-as", "save-as"},
    {Icon::SaveToWeb, nullptr, "save-to-web"},
    {Icon::Close, "document-close", "close"},
    {Icon::Compress, nullptr, "compress"},
    {Icon::Stop, "process-stop", "stop"},
    {Icon::Mail, "mail-send", "mail"},
    {Icon::Exit, "application-exit", "exit"},
    {Icon::RotateRight, "object-rotate-right", "rotate-right"},
    {Icon::RotateLeft, "object-rotate-left", "rotate-left"},
    {Icon::RotateHalf, nullptr, "rotate-half"},
    {Icon::Resize, nullptr, "resize"},
    {Icon::Crop, nullptr, "crop"},
    {Icon::RedEye, nullptr, "red-eye"},
    {Icon::Apply, nullptr, "apply"},
    {Icon::Copy, "edit-copy", "copy"},
    {Icon::Paste, "edit-paste", "paste"},
    {Icon::WatermarkNew, nullptr, "watermark-new"},
    {Icon::WatermarkDelete, nullptr, "watermark-delete"},
    {Icon::Comment, nullptr, "comment"},
    {Icon::Profile, "document-properties", "profile"},
    {Icon::Brightness, nullptr, "brightness"},
    {Icon::ColourLevels, nullptr, "colour-levels"},
    {Icon::Saturation, nullptr, "saturation"},
    {Icon::Temperature, nullptr, "temperature"},
    {Icon::Sharpness, nullptr, "sharpness"},
    {Icon::Contrast, nullptr, "contrast"},
    {Icon::Unsharp, nullptr, "unsharp"},
    {Icon::LumaEqualize, nullptr, "luma-equalize"},
    {Icon::RangeEqualize, nullptr, "range-equalize"},
    {Icon::Smooth, nullptr, "smooth"},
    {Icon::NoiseRemove, nullptr, "noise-remove"},
    {Icon::CorrectionMode, nullptr, "correction-mode"},
    {Icon::FreeCompression, nullptr, "free-compression"},
    {Icon::OriginalCompression, nullptr, "original-compression"},
    {Icon::LosslessCompression, nullptr, "lossless-compression"},
    {Icon::Move, nullptr, "move"},
    {Icon::Select, nullptr, "select"},
    {Icon::Zoom, nullptr, "zoom"},
    {Icon::SelectRectangle, nullptr, "select-rectangle"},
    {Icon::SelectEllipse, nullptr, "select-ellipse"},
    {Icon::SelectPolygon, nullptr, "select-polygon"},
    {Icon::SelectionDelete, "edit-delete", "selection-delete"},
    {Icon::SelectionDeleteAll, "edit-clear", "selection-delete-all"},
    {Icon::SelectionHide, nullptr, "selection-hide"},
    {Icon::HoldTarget, nullptr, "hold-target"},
    {Icon::CommonProfile, nullptr, "common-profile"},
    {Icon::PlainCompression, nullptr, "plain-compression"},
    {Icon::SelectiveCompression, nullptr, "selective-compression"},
    {Icon::OptimizedCoding, nullptr, "optimized-coding"},
    {Icon::ProgressiveCoding, nullptr, "progressive-coding"},
    {Icon::TrueColour, nullptr, "true-colour"},
    {Icon::Greyscale, nullptr, "greyscale"},
    {Icon::ZoomFit, "zoom-fit-best", "zoom-fit"},
    {Icon::ZoomIn, "zoom-in", "zoom-in"},
    {Icon::ZoomOut, "zoom-out", "zoom-out"},
    {Icon::ActualSize, "zoom-original", "actual-size"},
    {Icon::ResultOnly, nullptr, "result-only"},
    {Icon::Information, "dialog-information", "information"},
    {Icon::Cascade, nullptr, "cascade"},
    {Icon::TileHorizontal, nullptr, "tile-horizontal"},
    {Icon::TileVertical, nullptr, "tile-vertical"},
    {Icon::Duplicate, "window-new", "duplicate"},
    {Icon::FitWindow, nullptr, "fit-window"},
    {Icon::Help, "help-contents", "help"},
    {Icon::About, "help-about", "about"},
    {Icon::Reset, "edit-undo", "reset"},
    {Icon::Preferences, "preferences-system", "preferences"},
}};
// clang-format on

constexpr bool ArtFollowsIcons()
{
    // Walks every row and compares its Icon value with its position, so the row at index 1 must
    // hold the icon whose value is 1, and so on.
    for (std::size_t index = 0; index < kArt.size(); ++index)
        if (static_cast<std::size_t>(kArt[index].Icon) != index)
            return false;
    return true;
}
// Because kArt has kCommandIconCount rows, a row left out leaves a value-initialized last row
// whose Icon is 0, the value of None at index 0, so an omission fails the build just as a
// misplaced row does.
static_assert(ArtFollowsIcons(), "kArt must list the icons in the order of TCommandIcon");

}  // namespace

QIcon CommandIcon(const TCommandInfo& command)
{
    // The icon's value indexes kArt directly; the order check ties positions to values, so any
    // TCommandIcon below kCommandIconCount lands on its own row.
    const TIconArt& art = kArt[static_cast<std::size_t>(command.Icon)];
    // Commands on a toolbar always have a picture (the command table makes sure).
    if (art.File == nullptr)
        return {};
    // For example the stem "open" gives ":/icons/open.svg".
    const QIcon own(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(art.File)));
    // QIcon::fromTheme returns the fallback when the current theme has no icon of that name, so a
    // theme-named command still shows the program's own drawing on desktops without it.
    return art.ThemeName == nullptr ? own : QIcon::fromTheme(QLatin1String(art.ThemeName), own);
}

}  // namespace lumbrisk
