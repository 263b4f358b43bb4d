/*
 * Keeps the fixed description of the program's commands, menus and toolbars in constexpr tables
 * and decides from a state snapshot which commands are available. Each kCommands row carries among
 * other fields its Command, Icon, Toolbar and a Needs bit mask. Two compile-time checks keep rows
 * at their commands' numeric positions and give each toolbar command a picture, so lookups index
 * instead of searching. The table functions hand out read-only spans of the static tables,
 * CommandInfo fetches one row, and IsCommandEnabled tests a row's Needs against a TCommandState
 * the caller fills in, keeping no state of its own.
 */
#include "editor/command_table.h"

#include <array>

namespace lumbrisk {

namespace {

using enum TCommand;
using Icon = TCommandIcon;
using Bar = TToolbar;
using Kind = TCommandKind;

// Conditions that recur: the image commands, those the Correction mode turns off, and those
// only the Free compression mode allows.
constexpr std::uint32_t W = kNeedsWindow;
// WC adds kNeedsCompressionMode, so IsCommandEnabled turns the command off whenever InterfaceMode
// is Correction; for example EditComment (WC) is available only with a window open in the
// Compression mode.
constexpr std::uint32_t WC = kNeedsWindow | kNeedsCompressionMode;
// WCN also needs a CompressionMode other than 2, the value IsCommandEnabled counts as lossless;
// the watermark, prefiltering, selection and Optimized/Progressive and colour option rows use it,
// so they go off together when lossless compression is chosen.
constexpr std::uint32_t WCN = WC | kNeedsNotLossless;
// WCF needs CompressionMode 0, so it is stricter than WCN: it fails in both other compression
// modes and, through WC, in the Correction mode; Hold Target, the target value, Plain/Selective,
// precision and equalizer rows depend on it.
constexpr std::uint32_t WCF = WC | kNeedsFreeMode;
// Saving needs a window in the Compression mode, a result with no correction pending and no
// interactive batch running, but not an idle window; FileSaveToApp uses the same bits except the
// batch one, so it stays available during an interactive batch.
constexpr std::uint32_t Saving = WC | kNeedsResult | kNeedsNoInteractiveBatch;

// clang-format off
constexpr std::array<TCommandInfo, kCommandCount> kCommands{{
    {FileOpen, "FileOpenAction", "&Open...", "Ctrl+O", Icon::Open, TMenu::File, false, Bar::File, 0, Kind::Plain, 0, kNeedsNothing, false},
    {FileIBPNext, "FileIBPNextAction", "Next", "", Icon::None, TMenu::File, false, Bar::None, 0, Kind::Plain, 0, kNeedsInteractiveBatch, false},
    {FileIBPSkip, "FileIBPSkipAction", "Skip", "F3", Icon::None, TMenu::File, false, Bar::None, 0, Kind::Plain, 0, kNeedsInteractiveBatch, false},
    {FileBatchProc, "FileBatchProcAction", "Batch Processing...", "Ctrl+M", Icon::Batch, TMenu::File, true, Bar::File, 0, Kind::Plain, 0, kNeedsNoInteractiveBatch, false},
    {FileLoadProfile, "FileLoadProfileAction", "Load &From...", "Shift+Ctrl+O", Icon::LoadProfile, TMenu::FileLoadProfile, true, Bar::File, 0, Kind::Plain, 0, W, false},
    {FileSaveProfile, "FileSaveProfileAction", "Save &Profile...", "Shift+Ctrl+S", Icon::SaveProfile, TMenu::File, false, Bar::File, 0, Kind::Plain, 0, W, false},
    {FileSave, "FileSaveAction", "&Save", "Ctrl+S", Icon::Save, TMenu::File, true, Bar::File, 0, Kind::Plain, 0, Saving, false},
    {FileSaveAs, "FileSaveAsAction", "Save &As...", "F2", Icon::SaveAs, TMenu::File, false, Bar::File, 4, Kind::Plain, 0, Saving, false},
    {FileSaveToApp, "FileSaveToAppAction", "Save in %s...", "Shift+F2", Icon::None, TMenu::File, false, Bar::None, 0, Kind::Plain, 0, WC | kNeedsResult, true},
    {FileSaveToWeb, "FileSaveToWebAction", "Save to &Web...", "", Icon::SaveToWeb, TMenu::File, false, Bar::File, 0, Kind::Plain, 0, Saving, false},
    {FileExportBMP, "FileExportBMPAction", "Windows &Bitmap (BMP)", "", Icon::None, TMenu::FileExportTo, false, Bar::None, 0, Kind::Plain, 0, W, false},
    {FileIBPStop, "FileIBPStopAction", "Stop", "", Icon::None, TMenu::File, true, Bar::None, 0, Kind::Plain, 0, kNeedsInteractiveBatch, false},
    {EditCompress, "EditCompressAction", "Com&press", "Ctrl+P", Icon::Compress, TMenu::File, false, Bar::Tools, 2, Kind::Plain, 0, WC | kNeedsIdleWindow, false},
    {EditStop, "EditStopAction", "Stop", "Shift+P", Icon::Stop, TMenu::File, false, Bar::Tools, 3, Kind::Plain, 0, WC | kNeedsBusyWindow, false},
    // Ctrl+W closes, as everywhere on the desktop; "&Fit to image" has Shift+Ctrl+F.
    {FileClose, "FileCloseAction", "&Close", "Ctrl+W", Icon::Close, TMenu::File, true, Bar::None, 5, Kind::Plain, 0, W, false},
    {FileSelSource, "FileSelSourceAction", "Select So&urce...", "", Icon::None, TMenu::File, true, Bar::None, 0, Kind::Plain, 0, kNeedsNothing, false},
    {FileAcquire, "FileAcquireAction", "&Acquire...", "", Icon::None, TMenu::File, false, Bar::None, 0, Kind::Plain, 0, kNeedsNothing, false},
    {FileMail, "FileMailAction", "&Mail Image", "Shift+M", Icon::Mail, TMenu::File, true, Bar::File, 6, Kind::Plain, 0, WC | kNeedsIdleWindow, false},
    {FileSysMenu, "FileSysMenuAction", "System Menu", "Ctrl+Alt+S", Icon::None, TMenu::File, false, Bar::None, 7, Kind::Plain, 0, WC | kNeedsIdleWindow, false},
    {FileExit, "FileExitAction", "E&xit", "", Icon::Exit, TMenu::File, true, Bar::None, 0, Kind::Plain, 0, kNeedsNothing, false},

    {ModifyRot90R, "ModifyRot90RAction", "Clockwise", "", Icon::RotateRight, TMenu::EditRotate, false, Bar::Edit, 0, Kind::Plain, 0, W, false},
    {ModifyRot90L, "ModifyRot90LAction", "Counter-clockwise", "", Icon::RotateLeft, TMenu::EditRotate, false, Bar::Edit, 0, Kind::Plain, 0, W, false},
    {ModifyRot180, "ModifyRot180Action", "180\u00b0", "", Icon::RotateHalf, TMenu::EditRotate, false, Bar::None, 0, Kind::Plain, 0, W, false},
    {EditResize, "EditResizeAction", "Re&size...", "Shift+S", Icon::Resize, TMenu::Edit, false, Bar::Edit, 9, Kind::Plain, 0, WCN | kNeedsIdleWindow, false},
    {EditCrop, "EditCropAction", "C&rop...", "Ctrl+X", Icon::Crop, TMenu::Edit, false, Bar::Edit, 8, Kind::Plain, 0, W, false},
    {ModifyRedEyes, "ModifyRedEyesAction", "Remove Red Eyes...", "Alt+E", Icon::RedEye, TMenu::Edit, false, Bar::Edit, 10, Kind::Plain, 0, W, false},
    {EditApply, "EditApplyAction", "Apply", "", Icon::Apply, TMenu::Edit, false, Bar::Edit, 1, Kind::Plain, 0, W | kNeedsCorrectionMode, false},
    {EditCopy, "EditCopyAction", "&Copy", "Ctrl+C", Icon::Copy, TMenu::Edit, true, Bar::Edit, 0, Kind::Plain, 0, W, false},
    {EditPaste, "EditPasteAction", "Paste as New &Image", "Ctrl+V", Icon::Paste, TMenu::Edit, false, Bar::Edit, 0, Kind::Plain, 0, kNeedsClipboardBitmap | kNeedsNoInteractiveBatch, false},
    {EditNewWtrmk, "EditNewWtrmkAction", "New", "", Icon::WatermarkNew, TMenu::EditWatermark, false, Bar::None, 0, Kind::Plain, 0, WCN, false},
    {EditDelWtrmk, "EditDelWtrmkAction", "Delete", "", Icon::WatermarkDelete, TMenu::EditWatermark, false, Bar::None, 0, Kind::Plain, 0, WCN | kNeedsWatermark, false},
    {EditComment, "EditCommentAction", "Co&mment...", "Alt+T", Icon::Comment, TMenu::Edit, true, Bar::Edit, 0, Kind::Plain, 0, WC, false},
    {EditProfile, "EditProfileAction", "&Edit Profile...", "Alt+P", Icon::Profile, TMenu::Edit, false, Bar::Edit, 0, Kind::Plain, 0, WC, false},

    {ModifyBright, "ModifyBrightAction", "Brightness...", "", Icon::Brightness, TMenu::Correct, false, Bar::None, 0, Kind::Plain, 0, W | kNeedsNotLossless, false},
    {ModifyColors, "ModifyColorsAction", "Color Levels...", "Alt+C", Icon::ColourLevels, TMenu::Correct, false, Bar::None, 0, Kind::Plain, 0, W | kNeedsNotLossless, false},
    {ModifySatur, "ModifySaturAction", "Saturation...", "", Icon::Saturation, TMenu::Correct, false, Bar::None, 0, Kind::Plain, 0, W | kNeedsNotLossless, false},
    {ModifyTemper, "ModifyTemperAction", "Temperature...", "", Icon::Temperature, TMenu::Correct, false, Bar::None, 0, Kind::Plain, 0, W | kNeedsNotLossless, false},
    {ModifySharp, "ModifySharpAction", "Sharpness...", "", Icon::Sharpness, TMenu::Correct, false, Bar::None, 0, Kind::Plain, 0, W | kNeedsNotLossless, false},
    {ModifyContrast, "ModifyContrastAction", "Contrast...", "", Icon::Contrast, TMenu::Correct, false, Bar::None, 0, Kind::Plain, 0, W | kNeedsNotLossless, false},
    {PrefilterUnsharp, "PrefilterUnsharpAction", "&Unsharp Masking", "", Icon::Unsharp, TMenu::CorrectPrefiltering, false, Bar::Filters, 0, Kind::Plain, 0, WCN, false},
    {PrefilterLumaEqualize, "PrefilterLumaEqualizeAction", "&Luma Equalizing", "", Icon::LumaEqualize, TMenu::CorrectPrefiltering, false, Bar::Filters, 0, Kind::Plain, 0, WCN, false},
    {PrefilterRangeEqualize, "PrefilterRangeEqualizeAction", "&Range Equalizing", "", Icon::RangeEqualize, TMenu::CorrectPrefiltering, false, Bar::Filters, 0, Kind::Plain, 0, WCN, false},
    {PrefilterSmooth, "PrefilterSmoothAction", "&Smoothing", "", Icon::Smooth, TMenu::CorrectPrefiltering, false, Bar::Filters, 0, Kind::Plain, 0, WCN, false},
    {PrefilterNoise, "PrefilterNoiseAction", "&Noise Removing", "", Icon::NoiseRemove, TMenu::CorrectPrefiltering, false, Bar::Filters, 0, Kind::Plain, 0, WCN, false},

    // F12 moves between the two interface modes; the main window gives it to the other one.
    {ModeCompression, "ModeCompressionAction", "Image Com&pression", "", Icon::Compress, TMenu::Mode, false, Bar::None, 0, Kind::Radio, 1, W, false},
    {ModeCorrection, "ModeCorrectionAction", "Image Co&rrection", "", Icon::CorrectionMode, TMenu::Mode, false, Bar::Mode, 0, Kind::Radio, 1, W, false},
    {ModeFreeCompr, "ModeFreeComprAction", "Free", "Ctrl+F3", Icon::FreeCompression, TMenu::ModeCompression, false, Bar::Mode, 0, Kind::Radio, 2, WC, false},
    {ModeOriginalCompr, "ModeOriginalComprAction", "Original", "Ctrl+F2", Icon::OriginalCompression, TMenu::ModeCompression, false, Bar::Mode, 0, Kind::Radio, 2, WC, false},
    {ModeLosslessCompr, "ModeLosslessComprAction", "Lossless", "Ctrl+F1", Icon::LosslessCompression, TMenu::ModeCompression, false, Bar::Mode, 0, Kind::Radio, 2, WC | kNeedsLosslessSource, false},
    {OptToolMove, "OptToolMoveAction", "&Move", "", Icon::Move, TMenu::ModeTool, false, Bar::Tools, 0, Kind::Radio, 3, WC, false},
    {OptToolSel, "OptToolSelAction", "&Selection", "", Icon::Select, TMenu::ModeTool, false, Bar::Tools, 0, Kind::Radio, 3, WCN, false},
    {OptToolZoom, "OptToolZoomAction", "&Zoom", "", Icon::Zoom, TMenu::ModeTool, false, Bar::Tools, 0, Kind::Radio, 3, WC, false},
    {SelRect, "SelRectAction", "&Rectangular", "", Icon::SelectRectangle, TMenu::ModeSelection, false, Bar::Selection, 0, Kind::Radio, 4, WCN, false},
    {SelEllipt, "SelElliptAction", "&Elliptic", "", Icon::SelectEllipse, TMenu::ModeSelection, false, Bar::Selection, 0, Kind::Radio, 4, WCN, false},
    {SelPoly, "SelPolyAction", "&Polygonal", "", Icon::SelectPolygon, TMenu::ModeSelection, false, Bar::Selection, 0, Kind::Radio, 4, WCN, false},
    {SelDel, "SelDelAction", "&Delete", "Ctrl+D", Icon::SelectionDelete, TMenu::ModeSelection, true, Bar::Selection, 0, Kind::Plain, 0, W | kNeedsSelections, false},
    {SelDelAll, "SelDelAllAction", "Delete &All", "Ctrl+Alt+D", Icon::SelectionDeleteAll, TMenu::ModeSelection, false, Bar::Selection, 0, Kind::Plain, 0, W | kNeedsSelections, false},
    {SelHide, "SelHideAction", "&Hide All", "", Icon::SelectionHide, TMenu::ModeSelection, false, Bar::Selection, 0, Kind::Check, 0, W | kNeedsSelections, false},
    {OptEqAdj, "OptEqAdjAction", "&Adjustment", "", Icon::None, TMenu::ModeEqualizer, false, Bar::None, 0, Kind::Radio, 5, WCF, false},
    {OptEqFull, "OptEqFullAction", "&Full Control", "", Icon::None, TMenu::ModeEqualizer, false, Bar::None, 0, Kind::Radio, 5, WCF, false},
    {OptCompAut, "OptCompAutAction", "&Options change (automatically)", "", Icon::None, TMenu::ModeCompressOn, false, Bar::None, 0, Kind::Radio, 6, kNeedsNothing, false},
    {OptCompCmd, "OptCompCmdAction", "&Command", "", Icon::None, TMenu::ModeCompressOn, false, Bar::None, 0, Kind::Radio, 6, kNeedsNothing, false},

    {OptHoldTarget, "OptHoldTargetAction", "Hold Target Value", "Ctrl+T", Icon::HoldTarget, TMenu::Options, false, Bar::Controls, 0, Kind::Check, 0, WCF, false},
    {OptTargetSize, "OptTargetSizeAction", "File &Size", "", Icon::None, TMenu::OptionsTargetValue, false, Bar::None, 0, Kind::Radio, 7, WCF, false},
    {OptTargetRatio, "OptTargetRatioAction", "Compression &Ratio", "", Icon::None, TMenu::OptionsTargetValue, false, Bar::None, 0, Kind::Radio, 7, WCF, false},
    {OptCommProfile, "OptCommProfileAction", "Common Profile", "", Icon::CommonProfile, TMenu::Options, false, Bar::Controls, 0, Kind::Check, 0, W | kNeedsNoInteractiveBatch, false},
    {OptPlain, "OptPlainAction", "&Plain", "", Icon::PlainCompression, TMenu::Options, true, Bar::Options, 0, Kind::Radio, 8, WCF, false},
    {OptSel, "OptSelAction", "&Selective", "", Icon::SelectiveCompression, TMenu::Options, false, Bar::Options, 0, Kind::Radio, 8, WCF, false},
    {OptOpt, "OptOptAction", "&Optimized", "", Icon::OptimizedCoding, TMenu::Options, true, Bar::Options, 0, Kind::Radio, 9, WCN, false},
    {OptProg, "OptProgAction", "P&rogressive (Web)", "", Icon::ProgressiveCoding, TMenu::Options, false, Bar::Options, 0, Kind::Radio, 9, WCN, false},
    {OptColor, "OptColorAction", "&True Color (24 bit)", "", Icon::TrueColour, TMenu::Options, true, Bar::Options, 0, Kind::Radio, 10, WCN, false},
    {OptGray, "OptGrayAction", "&Gray Scale (8 bit)", "", Icon::Greyscale, TMenu::Options, false, Bar::Options, 0, Kind::Radio, 10, WCN, false},
    {OptPrecNorm, "OptPrecNormAction", "&Normal (2 Luma : 1 Chroma)", "", Icon::None, TMenu::OptionsPrecision, false, Bar::None, 0, Kind::Radio, 11, WCF | kNeedsTrueColor, false},
    {OptPrecHigh, "OptPrecHighAction", "&High (2 Luma : 2 Chroma)", "", Icon::None, TMenu::OptionsPrecision, false, Bar::None, 0, Kind::Radio, 11, WCF | kNeedsTrueColor, false},
    {OptPrecLow, "OptPrecLowAction", "&Low (1 Luma : 2 Chroma)", "", Icon::None, TMenu::OptionsPrecision, false, Bar::None, 0, Kind::Radio, 11, WCF | kNeedsTrueColor, false},
    {OptKeepEXIF, "OptKeepEXIFAction", "Keep E&XIF data", "", Icon::None, TMenu::OptionsAdvanced, false, Bar::None, 0, Kind::Check, 0, WC, false},
    {OptKeepComm, "OptKeepCommAction", "Keep &text comments", "", Icon::None, TMenu::OptionsAdvanced, false, Bar::None, 0, Kind::Check, 0, WC, false},
    {OptMetadata, "OptMetadataAction", "Keep meta&data...", "", Icon::None, TMenu::OptionsAdvanced, false, Bar::None, 0, Kind::Plain, 0, WC, false},
    {EditAutoRotate, "EditAutoRotateAction", "Auto-rotate", "", Icon::None, TMenu::OptionsAdvanced, true, Bar::None, 0, Kind::Check, 0, kNeedsNothing, false},
    {OptDPI, "OptDPIAction", "Resolution...", "", Icon::None, TMenu::OptionsAdvanced, false, Bar::None, 0, Kind::Plain, 0, WC, false},
    {OptIntMarks, "OptIntMarksAction", "&Integrity marks...", "", Icon::None, TMenu::OptionsAdvanced, false, Bar::None, 0, Kind::Plain, 0, WC, false},
    {OptMaxOpt, "OptMaxOptAction", "&Maximum optimization", "", Icon::None, TMenu::OptionsAdvanced, true, Bar::None, 0, Kind::Check, 0, kNeedsNothing, false},
    {OptKeepDate, "OptKeepDateAction", "Keep original &file date", "", Icon::None, TMenu::OptionsAdvanced, false, Bar::None, 0, Kind::Check, 0, kNeedsNothing, false},
    {OptPrefs, "OptPrefsAction", "Program Preferences...", "Alt+A", Icon::Preferences, TMenu::Options, true, Bar::Options, 0, Kind::Plain, 0, kNeedsNothing, false},
    {OptReset, "OptResetAction", "Reset", "", Icon::Reset, TMenu::None, false, Bar::Options, 0, Kind::Plain, 0, WC, false},

    {ViewZoomFit, "ViewZoomFitAction", "Zoom to &Fit", "Ctrl+Ins", Icon::ZoomFit, TMenu::View, false, Bar::View, 11, Kind::Plain, 0, W | kNeedsZoomNotFitting, false},
    {ViewZoomIn, "ViewZoomInAction", "Zoom &In", "Ctrl+Up", Icon::ZoomIn, TMenu::View, false, Bar::View, 0, Kind::Plain, 0, W | kNeedsZoomBelowMaximum, false},
    {ViewZoomOut, "ViewZoomOutAction", "Zoom &Out", "Ctrl+Down", Icon::ZoomOut, TMenu::View, false, Bar::View, 0, Kind::Plain, 0, W | kNeedsZoomAboveMinimum, false},
    {ViewActSize, "ViewActSizeAction", "&Actual size", "Ctrl+1", Icon::ActualSize, TMenu::View, false, Bar::View, 12, Kind::Plain, 0, W | kNeedsZoomNotActual, false},
    {ViewCenter, "ViewCenterAction", "&Center", "Ctrl+Home", Icon::None, TMenu::View, false, Bar::None, 0, Kind::Plain, 0, W, false},
    {ViewArrHorz, "ViewArrHorzAction", "Arrange &Horizontally", "Alt+H", Icon::TileVertical, TMenu::View, true, Bar::View, 0, Kind::Radio, 12, W, false},
    {ViewArrVert, "ViewArrVertAction", "Arrange &Vertically", "Alt+V", Icon::TileHorizontal, TMenu::View, false, Bar::View, 0, Kind::Radio, 12, W, false},
    {ViewArrRes, "ViewArrResAction", "&Result only", "Alt+R", Icon::ResultOnly, TMenu::View, false, Bar::View, 0, Kind::Radio, 12, W, false},
    {ViewInfo, "ViewInfoAction", "&Image I&nformation", "Shift+I", Icon::Information, TMenu::View, true, Bar::View, 13, Kind::Plain, 0, W | kNeedsResult, false},
    {ViewLargeButtons, "ViewLargeButtonsAction", "&Large Buttons", "", Icon::None, TMenu::ViewToolbars, false, Bar::None, 0, Kind::Check, 0, kNeedsNothing, false},
    {ViewHighlight, "ViewHighlightAction", "H&ighlight Pressed Buttons", "", Icon::None, TMenu::ViewToolbars, false, Bar::None, 0, Kind::Check, 0, kNeedsNothing, false},
    {ViewShowTips, "ViewShowTipsAction", "Show &Tips", "", Icon::None, TMenu::ViewToolbars, false, Bar::None, 0, Kind::Check, 0, kNeedsNothing, false},
    {ViewFlatBtns, "ViewFlatBtnsAction", "&Flat Buttons", "", Icon::None, TMenu::ViewToolbars, false, Bar::None, 0, Kind::Check, 0, kNeedsNothing, false},

    {WindowCascade, "WindowCascadeAction", "&Cascade", "", Icon::Cascade, TMenu::Window, false, Bar::Window, 0, Kind::Plain, 0, W, false},
    {WindowTileHorizontal, "WindowTileHorizontalAction", "Tile &Horizontally", "", Icon::TileHorizontal, TMenu::Window, false, Bar::Window, 0, Kind::Plain, 0, W, false},
    {WindowTileVertical, "WindowTileVerticalAction", "Tile &Vertically", "", Icon::TileVertical, TMenu::Window, false, Bar::Window, 0, Kind::Plain, 0, W, false},
    {WindowMinimizeAll, "WindowMinimizeAllAction", "&Minimize All", "", Icon::None, TMenu::Window, false, Bar::None, 0, Kind::Plain, 0, W, false},
    {WindowArrangeAll, "WindowArrangeAllAction", "&Arrange All", "", Icon::None, TMenu::Window, false, Bar::None, 0, Kind::Plain, 0, W, false},
    {WindowDupl, "WindowDuplAction", "&Duplicate", "Shift+D", Icon::Duplicate, TMenu::Window, true, Bar::Window, 0, Kind::Plain, 0, W, false},
    {WindowFit, "WindowFitAction", "&Fit to image", "Shift+Ctrl+F", Icon::FitWindow, TMenu::Window, false, Bar::Window, 0, Kind::Plain, 0, W, false},

    {HelpContents, "HelpContentsAction", "&Contents...", "F1", Icon::Help, TMenu::Help, false, Bar::None, 0, Kind::Plain, 0, kNeedsNothing, false},
    {HelpGettingStarted, "HelpGettingStartedAction", "Getting Started...", "", Icon::None, TMenu::Help, false, Bar::None, 0, Kind::Plain, 0, kNeedsNothing, false},
    {HelpSupport, "HelpSupportAction", "&Support...", "", Icon::None, TMenu::Help, true, Bar::None, 0, Kind::Plain, 0, kNeedsNothing, false},
    {HelpFeedback, "HelpFeedbackAction", "&Feedback...", "", Icon::None, TMenu::Help, false, Bar::None, 0, Kind::Plain, 0, kNeedsNothing, false},
    {HelpTellFriends, "HelpTellFriendsAction", "T&ell My Friends...", "", Icon::None, TMenu::Help, false, Bar::None, 0, Kind::Plain, 0, kNeedsNothing, false},
    {HelpWebSite, "HelpWebSiteAction", "&Web Site...", "", Icon::None, TMenu::Help, false, Bar::None, 0, Kind::Plain, 0, kNeedsNothing, false},
    {HelpAbout, "HelpAboutAction", "&About...", "", Icon::About, TMenu::Help, true, Bar::None, 0, Kind::Plain, 0, kNeedsNothing, false},
    {HelpContext, "HelpContextAction", "&Help...", "", Icon::None, TMenu::None, false, Bar::None, 14, Kind::Plain, 0, kNeedsNothing, false},
}};

// The menu bar's access keys leave Alt+C, Alt+E, Alt+H and Alt+V to the commands that hold
// them; a key held twice would do nothing at all.
constexpr std::array<TMenuInfo, 22> kMenus{{
    {TMenu::File, TMenu::None, "&File"},
    {TMenu::FileLoadProfile, TMenu::File, "&Load Profile"},
    {TMenu::FileExportTo, TMenu::File, "&Export To"},
    {TMenu::Edit, TMenu::None, "E&dit"},
    {TMenu::EditRotate, TMenu::Edit, "&Rotate"},
    {TMenu::EditWatermark, TMenu::Edit, "&Watermark"},
    {TMenu::Correct, TMenu::None, "C&orrect"},
    {TMenu::CorrectPrefiltering, TMenu::Correct, "Pre&filtering"},
    {TMenu::Mode, TMenu::None, "&Mode"},
    {TMenu::ModeCompression, TMenu::Mode, "Com&pression"},
    {TMenu::ModeTool, TMenu::Mode, "&Tool"},
    {TMenu::ModeSelection, TMenu::Mode, "&Selection"},
    {TMenu::ModeEqualizer, TMenu::Mode, "&Equalizer"},
    {TMenu::ModeCompressOn, TMenu::Mode, "Compress &on"},
    {TMenu::Options, TMenu::None, "Optio&ns"},
    {TMenu::OptionsTargetValue, TMenu::Options, "Target &Value"},
    {TMenu::OptionsPrecision, TMenu::Options, "Pre&cision"},
    {TMenu::OptionsAdvanced, TMenu::Options, "&Advanced"},
    {TMenu::View, TMenu::None, "V&iew"},
    {TMenu::ViewToolbars, TMenu::View, "&Toolbars"},
    {TMenu::Window, TMenu::None, "&Window"},
    {TMenu::Help, TMenu::None, "He&lp"},
}};

// Fifteen toolbar rows: identifier, object name, title, dock side and a last flag that only the
// Filters row sets to false. Unlike kCommands, neither this table nor kMenus is checked against
// its enum's order, and this file only hands them out as whole spans. Some toolbars listed here,
// such as Zoom and Compression, are named by no row of kCommands.
constexpr std::array<TToolbarInfo, 15> kToolbars{{
    {Bar::File, "FileToolbar", "File", TToolbarDock::Top, true},
    {Bar::Edit, "EditToolbar", "Edit", TToolbarDock::Top, true},
    {Bar::Mode, "ModeToolbar", "Mode", TToolbarDock::Left, true},
    {Bar::Selection, "SelToolbar", "Selection", TToolbarDock::Top, true},
    {Bar::Tools, "ToolsToolbar", "Tools", TToolbarDock::Top, true},
    {Bar::Zoom, "ZoomToolbar", "Zoom", TToolbarDock::Right, true},
    {Bar::View, "ViewToolbar", "View", TToolbarDock::Right, true},
    {Bar::Window, "WindowToolbar", "Window", TToolbarDock::Top, true},
    {Bar::Options, "OptionsToolbar", "Options", TToolbarDock::Left, true},
    {Bar::Controls, "ControlsToolbar", "Controls", TToolbarDock::Left, true},
    {Bar::Compression, "ComprToolbar", "Compression", TToolbarDock::Bottom, true},
    {Bar::Prefiltering, "PrefiltToolbar", "Image Prefiltering", TToolbarDock::Bottom, true},
    {Bar::Watermark, "OverlayToolbar", "Overlay / Watermark", TToolbarDock::Bottom, true},
    {Bar::Correction, "CorrectionToolbar", "Correct / Edit", TToolbarDock::Bottom, true},
    {Bar::Filters, "FiltersToolbar", "Filters", TToolbarDock::Left, false},
}};
// clang-format on

constexpr bool TableFollowsIdentifiers()
{
    // Returns false at the first row whose Command value differs from its position; a row inserted
    // in the wrong place shifts every later row, so the check fails right there rather than at the
    // end.
    for (std::size_t index = 0; index < kCommands.size(); ++index)
        if (static_cast<std::size_t>(kCommands[index].Command) != index)
            return false;
    return true;
}
// This check is what makes CommandInfo's plain index correct. Because kCommands has kCommandCount
// rows, a missing initializer would leave a value-initialized last row whose Command is 0, the
// value of FileOpen at index 0, and that row fails the check too, so omissions and duplicates
// break the build as well as misplacements.
static_assert(TableFollowsIdentifiers(), "each command's row stands at its identifier's index");

// A toolbar button shows only its picture.
constexpr bool ToolbarCommandsHavePictures()
{
    // Looks only at rows placed on a toolbar; a command shown in a menu alone may keep Icon::None,
    // as FileIBPNext and HelpGettingStarted do.
    for (const TCommandInfo& command : kCommands)
        if (command.Toolbar != Bar::None && command.Icon == Icon::None)
            return false;
    return true;
}
// Every kArt row but the one for Icon::None has a resource file, so with this check CommandIcon
// never returns a null icon for a toolbar command, and putting a command on a toolbar without
// choosing an icon fails the build.
static_assert(ToolbarCommandsHavePictures(), "each command on a toolbar has a picture");

// Tests one need flag against a row's Needs mask by bitwise and; a flag whose value is 0 would
// always read as not needed.
bool Has(std::uint32_t needs, TCommandNeeds need)
{
    return (needs & need) != 0;
}

}  // namespace

// A span over the static table, valid for the whole run and in TCommand order, so position i holds
// command i.
std::span<const TCommandInfo> CommandTable()
{
    return kCommands;
}

const TCommandInfo& CommandInfo(TCommand command)
{
    // Indexing with at() makes a value at or beyond kCommandCount throw std::out_of_range instead
    // of reading past the table; any valid value reaches its own row thanks to the order check.
    return kCommands.at(static_cast<std::size_t>(command));
}

// Menus in listed order; each row's second member names its parent, TMenu::None on top-level
// menus, and every parent's row comes before its submenus' rows, for example File before Load
// Profile and Export To.
std::span<const TMenuInfo> MenuTable()
{
    return kMenus;
}

// Toolbars in the order of the rows above, which nothing here ties to TToolbar's values.
std::span<const TToolbarInfo> ToolbarTable()
{
    return kToolbars;
}

// Checks each need flag set in the command's Needs in turn and returns false at the first the
// state does not satisfy; every test is independent, so their order only affects which one fails
// first, and a Needs of 0 is always enabled. For example ViewZoomIn needs W and
// kNeedsZoomBelowMaximum: with a window at Zoom 250 it is enabled, at 300 it fails the zoom test.
// The selection test differs by mode: in the Compression mode it also fails while CompressionMode
// is 2, even with areas drawn, and in the Correction mode only RedEyeSpotCount counts.
bool IsCommandEnabled(const TCommandInfo& command, const TCommandState& state)
{
    const std::uint32_t needs = command.Needs;
    // CompressionMode 2 is what the kNeedsNotLossless and selection tests treat as lossless; the
    // kNeedsFreeMode test below instead compares with 0.
    const bool lossless = state.CompressionMode == 2;
    // Only the Correction value counts here; any other InterfaceMode passes the compression-mode
    // test and fails the correction-mode one.
    const bool correction = state.InterfaceMode == TInterfaceMode::Correction;
    // Rows built from W, WC, WCN, WCF or Saving all carry this flag, so with no window open they
    // fail here whatever the rest of the state says.
    if (Has(needs, kNeedsWindow) && !state.HasWindow)
        return false;
    // Idle and busy are opposite needs: EditCompress needs an idle window and EditStop a busy one,
    // so with a window open in the Compression mode exactly one of the two is enabled.
    if (Has(needs, kNeedsIdleWindow) && state.Busy)
        return false;
    if (Has(needs, kNeedsBusyWindow) && !state.Busy)
        return false;
    // A result counts only while no correction is pending, so a pending correction disables saving
    // and Image Information even though HasResult is true.
    if (Has(needs, kNeedsResult) && (!state.HasResult || state.CorrectionPending))
        return false;
    // The Correction mode turns off every WC, WCN, WCF and Saving row here.
    if (Has(needs, kNeedsCompressionMode) && correction)
        return false;
    // Only EditApply carries this flag, so it is enabled only in the Correction mode and never
    // alongside the WC rows.
    if (Has(needs, kNeedsCorrectionMode) && !correction)
        return false;
    // Fails in CompressionMode 2 only; the Brightness to Contrast rows use this flag without WC,
    // so they stay available in the Correction mode but not while lossless compression is chosen.
    if (Has(needs, kNeedsNotLossless) && lossless)
        return false;
    // Any CompressionMode other than 0 fails, including 2, so a WCF row is never enabled where a
    // WCN row is not.
    if (Has(needs, kNeedsFreeMode) && state.CompressionMode != 0)
        return false;
    // Greyscale output disables the three precision choices, the only rows with kNeedsTrueColor.
    if (Has(needs, kNeedsTrueColor) && state.Greyscale)
        return false;
    // Only ModeLosslessCompr carries this flag, so lossless compression can be chosen only while
    // the state reports LosslessAllowed.
    if (Has(needs, kNeedsLosslessSource) && !state.LosslessAllowed)
        return false;
    // This flag and kNeedsInteractiveBatch are opposites: while an interactive batch runs, Next,
    // Skip and Stop are enabled and Batch Processing, Paste, Common Profile and the Saving rows
    // are not.
    if (Has(needs, kNeedsNoInteractiveBatch) && state.InteractiveBatch)
        return false;
    if (Has(needs, kNeedsInteractiveBatch) && !state.InteractiveBatch)
        return false;
    // Paste as New Image needs no window, only a bitmap on the clipboard, so it can be enabled
    // with every image closed.
    if (Has(needs, kNeedsClipboardBitmap) && !state.ClipboardHasBitmap)
        return false;
    // Only deleting a watermark needs one to exist; making a new one needs just WCN.
    if (Has(needs, kNeedsWatermark) && state.WatermarkCount == 0)
        return false;
    // Selection commands act on the drawn areas, or in the Correction mode on the red-eye spots.
    if (Has(needs, kNeedsSelections) &&
        (correction ? state.RedEyeSpotCount == 0 : state.SelectionCount == 0 || lossless))
        return false;
    // Zoom to Fit is off while ZoomFits is set, so it is offered only when the view does not
    // already fit.
    if (Has(needs, kNeedsZoomNotFitting) && state.ZoomFits)
        return false;
    // The zoom limits are 300 and 10: at Zoom 300 or above zooming in is off, at 10 or below
    // zooming out is off, and each leaves the other enabled, so Zoom 10 still allows Zoom In.
    if (Has(needs, kNeedsZoomBelowMaximum) && state.Zoom >= 300)
        return false;
    if (Has(needs, kNeedsZoomAboveMinimum) && state.Zoom <= 10)
        return false;
    // Only exactly 100 disables Actual size; a Zoom of 99 or 101 leaves it enabled.
    if (Has(needs, kNeedsZoomNotActual) && state.Zoom == 100)
        return false;
    // Reached only when each flag set in Needs is satisfied.
    return true;
}

}  // namespace lumbrisk
