// The program's message boxes as an interface, so the core can ask and warn without knowing
// whether a window system is there: the editor implements it with dialogs, the command line
// and the tests with THeadlessMessageBoxes. Every box carries the application title as its
// caption and is modal for the whole application.
#pragma once

#include <string>
#include <string_view>

namespace lumbrisk {

inline constexpr std::string_view kApplicationTitle = "Quorvane Lumbrisk";

// Results of modal boxes, with the values callers compare against.
enum class TModalResult : int {
    None = 0,
    OK = 1,
    Cancel = 2,
    Yes = 6,
    No = 7,
};

// What the box with "  Don't show this message again" is asked to show (see info_cbox.h).
struct TInfoCBoxRequest {
    std::string Text;
    int IconIndex = 0;   // index into the dialog's own 32 × 32 icons
    int ButtonKind = 0;  // 0 OK; 1 OK, Cancel; 3 Yes, No, Cancel; 4 Yes, No
    int Width = 0;       // dialog width in pixels; 0 keeps the designed width
    int TextOffset = 0;  // pixels the text moves down (negative: up)
};

// The button the user chose (Cancel when the box was closed) and the check box state.
struct TInfoCBoxAnswer {
    TModalResult Result = TModalResult::Cancel;
    bool DontShowAgain = false;
};

class TMessageBoxes {
public:
    virtual ~TMessageBoxes() = default;

    // Warning icon, OK.
    virtual void ShowWarning(std::string_view text) = 0;
    // Information icon, OK.
    virtual void ShowInformation(std::string_view text) = 0;
    // Question icon, Yes and No; true for Yes.
    virtual bool AskYesNo(std::string_view text) = 0;
    // Warning icon, Yes and No, No the default (Enter answers No): for a Yes that destroys
    // something. True for Yes.
    virtual bool AskYesNoWarning(std::string_view text) = 0;
    // Question icon, Yes, No and Cancel; Cancel also when the box is closed.
    virtual TModalResult AskYesNoCancel(std::string_view text) = 0;
    // Shows the box with the "  Don't show this message again" check box. Called by
    // ShowInfoCBox, which handles the suppression flag; implementations only show.
    virtual TInfoCBoxAnswer ShowInfoCBoxDialog(const TInfoCBoxRequest& request) = 0;
};

}  // namespace lumbrisk
