/*
 * Implements the core's message boxes with QMessageBox, all through one Show helper. Show captions
 * each box with the application title, parents it to the active window and blocks in exec until a
 * button is pressed. The yes/no questions compare the pressed button with Yes; the info-checkbox
 * request goes to its own dialog.
 */
#include "editor/qt_message_boxes.h"

#include <QApplication>
#include <QMessageBox>

#include "editor/info_cbox_dialog.h"

namespace lumbrisk {

namespace {

// Shows one standard box and returns the button chosen; `defaultButton` is what Enter presses
// (NoButton: the box's own choice).
QMessageBox::StandardButton Show(QMessageBox::Icon icon, std::string_view text, QMessageBox::StandardButtons buttons,
                                 QMessageBox::StandardButton defaultButton = QMessageBox::NoButton)
{
    // Both texts are UTF-8 views with no terminator, so their sizes are passed explicitly.
    QMessageBox box(icon, QString::fromUtf8(kApplicationTitle.data(), static_cast<qsizetype>(kApplicationTitle.size())),
                    QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), buttons,
                    QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // exec returns the pressed standard button's value as an int, hence the cast back.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

void TQtMessageBoxes::ShowWarning(std::string_view text)
{
    Show(QMessageBox::Warning, text, QMessageBox::Ok);
}

void TQtMessageBoxes::ShowInformation(std::string_view text)
{
    Show(QMessageBox::Information, text, QMessageBox::Ok);
}

bool TQtMessageBoxes::AskYesNo(std::string_view text)
{
    return Show(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool TQtMessageBoxes::AskYesNoWarning(std::string_view text)
{
    // No is the default here, so pressing Enter on a warning does not accept it.
    return Show(QMessageBox::Warning, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

TModalResult TQtMessageBoxes::AskYesNoCancel(std::string_view text)
{
    switch (Show(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes: return TModalResult::Yes;
    case QMessageBox::No: return TModalResult::No;
    // Any result other than Yes or No, including NoButton, counts as Cancel.
    default: return TModalResult::Cancel;
    }
}

TInfoCBoxAnswer TQtMessageBoxes::ShowInfoCBoxDialog(const TInfoCBoxRequest& request)
{
    TInfoCBoxDialog dialog(request, QApplication::activeWindow());
    return dialog.Ask();
}

}  // namespace lumbrisk
