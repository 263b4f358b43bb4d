// The dialog of the message box with "  Don't show this message again": icon, word-wrapped
// text, up to three buttons centred as a group, and the check box at the bottom left.
#pragma once

#include <QDialog>

#include "common/message_boxes.h"

class QCheckBox;

namespace lumbrisk {

class TInfoCBoxDialog : public QDialog {
    Q_OBJECT

public:
    explicit TInfoCBoxDialog(const TInfoCBoxRequest& request, QWidget* parent = nullptr);

    // Shows the dialog modally; the button chosen (Cancel when the window was closed) and the
    // check box state.
    TInfoCBoxAnswer Ask();

private:
    QCheckBox* DontShowAgain_;
    TModalResult Result_ = TModalResult::Cancel;
};

}  // namespace lumbrisk
