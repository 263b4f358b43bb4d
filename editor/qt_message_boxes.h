// The core's message boxes as Qt dialogs: modal for the whole application, captioned with the
// application title, owned by the window that is active when they are asked for.
#pragma once

#include "common/message_boxes.h"

namespace lumbrisk {

class TQtMessageBoxes : public TMessageBoxes {
public:
    void ShowWarning(std::string_view text) override;
    void ShowInformation(std::string_view text) override;
    bool AskYesNo(std::string_view text) override;
    bool AskYesNoWarning(std::string_view text) override;
    TModalResult AskYesNoCancel(std::string_view text) override;
    TInfoCBoxAnswer ShowInfoCBoxDialog(const TInfoCBoxRequest& request) override;
};

}  // namespace lumbrisk
