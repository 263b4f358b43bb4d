// The editor's commands as one table: identifier, caption, shortcut, icon, place in the menus,
// toolbars and image context menu, and the rule that enables it. The main window builds its
// menus, toolbars and context menu by walking the table and refreshes every command's enabled
// state from the rule; a command the program has no handler for stays disabled.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "editor/interface_mode.h"

namespace lumbrisk {

enum class TCommand : std::uint8_t {
    FileOpen,
    FileIBPNext,
    FileIBPSkip,
    FileBatchProc,
    FileLoadProfile,
    FileSaveProfile,
    FileSave,
    FileSaveAs,
    FileSaveToApp,
    FileSaveToWeb,
    FileExportBMP,
    FileIBPStop,
    EditCompress,
    EditStop,
    FileClose,
    FileSelSource,
    FileAcquire,
    FileMail,
    FileSysMenu,
    FileExit,
    ModifyRot90R,
    ModifyRot90L,
    ModifyRot180,
    EditResize,
    EditCrop,
    ModifyRedEyes,
    EditApply,
    EditCopy,
    EditPaste,
    EditNewWtrmk,
    EditDelWtrmk,
    EditComment,
    EditProfile,
    ModifyBright,
    ModifyColors,
    ModifySatur,
    ModifyTemper,
    ModifySharp,
    ModifyContrast,
    PrefilterUnsharp,
    PrefilterLumaEqualize,
    PrefilterRangeEqualize,
    PrefilterSmooth,
    PrefilterNoise,
    ModeCompression,
    ModeCorrection,
    ModeFreeCompr,
    ModeOriginalCompr,
    ModeLosslessCompr,
    OptToolMove,
    OptToolSel,
    OptToolZoom,
    SelRect,
    SelEllipt,
    SelPoly,
    SelDel,
    SelDelAll,
    SelHide,
    OptEqAdj,
    OptEqFull,
    OptCompAut,
    OptCompCmd,
    OptHoldTarget,
    OptTargetSize,
    OptTargetRatio,
    OptCommProfile,
    OptPlain,
    OptSel,
    OptOpt,
    OptProg,
    OptColor,
    OptGray,
    OptPrecNorm,
    OptPrecHigh,
    OptPrecLow,
    OptKeepEXIF,
    OptKeepComm,
    OptMetadata,
    EditAutoRotate,
    OptDPI,
    OptIntMarks,
    OptMaxOpt,
    OptKeepDate,
    OptPrefs,
    OptReset,
    ViewZoomFit,
    ViewZoomIn,
    ViewZoomOut,
    ViewActSize,
    ViewCenter,
    ViewArrHorz,
    ViewArrVert,
    ViewArrRes,
    ViewInfo,
    ViewLargeButtons,
    ViewHighlight,
    ViewShowTips,
    ViewFlatBtns,
    WindowCascade,
    WindowTileHorizontal,
    WindowTileVertical,
    WindowMinimizeAll,
    WindowArrangeAll,
    WindowDupl,
    WindowFit,
    HelpContents,
    HelpGettingStarted,
    HelpSupport,
    HelpFeedback,
    HelpTellFriends,
    HelpWebSite,
    HelpAbout,
    HelpContext,
    Count
};

inline constexpr std::size_t kCommandCount = static_cast<std::size_t>(TCommand::Count);

// Menus and submenus of the menu bar; None: the command is in no menu.
enum class TMenu : std::uint8_t {
    None,
    File,
    FileLoadProfile,
    FileExportTo,
    Edit,
    EditRotate,
    EditWatermark,
    Correct,
    CorrectPrefiltering,
    Mode,
    ModeCompression,
    ModeTool,
    ModeSelection,
    ModeEqualizer,
    ModeCompressOn,
    Options,
    OptionsTargetValue,
    OptionsPrecision,
    OptionsAdvanced,
    View,
    ViewToolbars,
    Window,
    Help
};

struct TMenuInfo {
    TMenu Menu;
    TMenu Parent;  // None: a menu of the menu bar
    std::string_view Caption;
};

// Toolbars, in the order of the "&Toolbars" menu (their tags 1 to 15); None: on no toolbar.
enum class TToolbar : std::uint8_t {
    None,
    File,
    Edit,
    Mode,
    Selection,
    Tools,
    Zoom,
    View,
    Window,
    Options,
    Controls,
    Compression,
    Prefiltering,
    Watermark,
    Correction,
    Filters
};

enum class TToolbarDock : std::uint8_t { Top, Left, Right, Bottom };

struct TToolbarInfo {
    TToolbar Toolbar;
    std::string_view Name;   // the object and settings name, "FileToolbar"
    std::string_view Title;  // the "&Toolbars" menu entry and floating caption
    TToolbarDock Dock;
    bool VisibleByDefault;
};

// Pictures for commands; the user interface chooses how each looks.
enum class TCommandIcon : std::uint8_t {
    None,
    Open,
    Batch,
    LoadProfile,
    SaveProfile,
    Save,
    SaveAs,
    SaveToWeb,
    Close,
    Compress,
    Stop,
    Mail,
    Exit,
    RotateRight,
    RotateLeft,
    RotateHalf,
    Resize,
    Crop,
    RedEye,
    Apply,
    Copy,
    Paste,
    WatermarkNew,
    WatermarkDelete,
    Comment,
    Profile,
    Brightness,
    ColourLevels,
    Saturation,
    Temperature,
    Sharpness,
    Contrast,
    Unsharp,
    LumaEqualize,
    RangeEqualize,
    Smooth,
    NoiseRemove,
    CorrectionMode,
    FreeCompression,
    OriginalCompression,
    LosslessCompression,
    Move,
    Select,
    Zoom,
    SelectRectangle,
    SelectEllipse,
    SelectPolygon,
    SelectionDelete,
    SelectionDeleteAll,
    SelectionHide,
    HoldTarget,
    CommonProfile,
    PlainCompression,
    SelectiveCompression,
    OptimizedCoding,
    ProgressiveCoding,
    TrueColour,
    Greyscale,
    ZoomFit,
    ZoomIn,
    ZoomOut,
    ActualSize,
    ResultOnly,
    Information,
    Cascade,
    TileHorizontal,
    TileVertical,
    Duplicate,
    FitWindow,
    Help,
    About,
    Reset,
    Preferences,
    Count
};

inline constexpr std::size_t kCommandIconCount = static_cast<std::size_t>(TCommandIcon::Count);

enum class TCommandKind : std::uint8_t { Plain, Check, Radio };

// What a command needs to be enabled; all named conditions must hold.
enum TCommandNeeds : std::uint32_t {
    kNeedsNothing = 0,
    kNeedsWindow = 1u << 0,           // an image window is active
    kNeedsIdleWindow = 1u << 1,       // ... and not processing
    kNeedsBusyWindow = 1u << 2,       // ... compressing or resampling
    kNeedsResult = 1u << 3,           // ... holding a result (and no correction pending)
    kNeedsCompressionMode = 1u << 4,  // the interface is in the Compression mode
    kNeedsCorrectionMode = 1u << 5,   // the interface is in the Correction mode
    kNeedsNotLossless = 1u << 6,      // the active document is not in the Lossless mode
    kNeedsFreeMode = 1u << 7,         // the active document is in the Free mode
    kNeedsTrueColor = 1u << 8,        // the active document is not greyscale
    kNeedsLosslessSource = 1u << 9,   // a JPEG source whose corrections are all rotations
    kNeedsNoInteractiveBatch = 1u << 10,
    kNeedsInteractiveBatch = 1u << 11,
    kNeedsClipboardBitmap = 1u << 12,
    kNeedsWatermark = 1u << 13,   // at least one watermark
    kNeedsSelections = 1u << 14,  // selections (Correction mode: red-eye spots)
    kNeedsZoomNotFitting = 1u << 15,
    kNeedsZoomBelowMaximum = 1u << 16,  // zoom below 300
    kNeedsZoomAboveMinimum = 1u << 17,  // zoom above 10
    kNeedsZoomNotActual = 1u << 18,     // zoom not 100
};

struct TCommandInfo {
    TCommand Command;
    std::string_view Name;      // "FileOpenAction"
    std::string_view Caption;   // with "&" before the access key
    std::string_view Shortcut;  // key names joined by "+", "Shift+Ctrl+O"; empty: none
    TCommandIcon Icon;
    TMenu Menu;
    bool SeparatorBefore;  // in its menu
    TToolbar Toolbar;
    int ContextPosition;  // 1-based place in the image context menu; 0: not there
    TCommandKind Kind;
    int RadioGroup;       // commands of a Radio kind with the same number exclude each other
    std::uint32_t Needs;  // TCommandNeeds
    bool Hidden;          // never shown, reachable by its shortcut only
};

// What the enable rules look at: the main window's state and its active image window's.
struct TCommandState {
    bool HasWindow = false;
    bool Busy = false;
    bool HasResult = false;
    bool CorrectionPending = false;
    TInterfaceMode InterfaceMode = TInterfaceMode::Compression;
    int CompressionMode = 0;  // 0 Free, 1 Original, 2 Lossless
    bool Greyscale = false;
    bool LosslessAllowed = false;
    bool InteractiveBatch = false;
    bool ClipboardHasBitmap = false;
    int WatermarkCount = 0;
    int SelectionCount = 0;
    int RedEyeSpotCount = 0;  // spots of the red-eye tool while it is active
    int Zoom = 100;           // percent
    bool ZoomFits = false;
};

// Every command, in menu order, indexed by TCommand.
std::span<const TCommandInfo> CommandTable();
const TCommandInfo& CommandInfo(TCommand command);

// Menus and submenus in the order they appear.
std::span<const TMenuInfo> MenuTable();
// The fifteen toolbars in the order of their tags.
std::span<const TToolbarInfo> ToolbarTable();

// Whether the command's conditions hold in `state` (whether the program can carry it out at
// all is the caller's part).
bool IsCommandEnabled(const TCommandInfo& command, const TCommandState& state);

}  // namespace lumbrisk
