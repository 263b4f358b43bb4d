/*
 * Builds a fixed-size modal dialog from a request, placing every child by absolute geometry. The
 * icon goes at the top left and the wrapped text to its right. A row of buttons sits below
 * whichever of the two ends lower, and the check box sits under the buttons. Each button stores
 * its modal result and accepts the dialog. Ask resets the result to Cancel first, so a close
 * without a button reports Cancel.
 */
#include "editor/info_cbox_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "common/info_cbox.h"

namespace lumbrisk {

namespace {

// The designed dialog width, when the request keeps it.
constexpr int kDesignedWidth = 420;
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kButtonHeight = 25;

// The dialog's own icons by index: information, warning, question, error.
QIcon IconOfIndex(const QStyle& style, int iconIndex)
{
    switch (iconIndex) {
    case 1: return style.standardIcon(QStyle::SP_MessageBoxWarning);
    case 2: return style.standardIcon(QStyle::SP_MessageBoxQuestion);
    case 3: return style.standardIcon(QStyle::SP_MessageBoxCritical);
    default: return style.standardIcon(QStyle::SP_MessageBoxInformation);
    }
}

}  // namespace

TInfoCBoxDialog::TInfoCBoxDialog(const TInfoCBoxRequest& request, QWidget* parent)
    : QDialog(parent),
      DontShowAgain_(new QCheckBox(
          QString::fromUtf8(kDontShowAgainCaption.data(), static_cast<qsizetype>(kDontShowAgainCaption.size())), this))
{
    setWindowTitle(QString::fromUtf8(kApplicationTitle.data(), static_cast<qsizetype>(kApplicationTitle.size())));
    setWindowModality(Qt::ApplicationModal);
    // A request width of 0 means the designed width.
    const int width = request.Width != 0 ? request.Width : kDesignedWidth;

    auto* icon = new QLabel(this);
    icon->setPixmap(IconOfIndex(*style(), request.IconIndex).pixmap(kIconSize, kIconSize));
    icon->setGeometry(kMargin, kMargin, kIconSize, kIconSize);

    auto* text = new QLabel(QString::fromStdString(request.Text), this);
    text->setObjectName("InfoText");
    text->setWordWrap(true);
    const int textWidth = width - kInfoCBoxTextMargin;
    const int textLeft = kMargin + kIconSize + kMargin;
    // The height is measured at the final text width before placement, so long text makes the
    // dialog taller instead of being cut off.
    const int textHeight = text->heightForWidth(textWidth);
    const int textTop = kMargin + request.TextOffset;
    text->setGeometry(textLeft, textTop, textWidth, textHeight);

    // The buttons sit below the text, however tall it wraps.
    const int buttonTop = std::max(kMargin + kIconSize, textTop + textHeight) + kMargin;
    const std::vector<TInfoCBoxButton> buttons = InfoCBoxButtons(request.ButtonKind);
    // lefts is indexed by the same positions as buttons.
    const std::vector<int> lefts = InfoCBoxButtonLefts(static_cast<int>(buttons.size()), width);
    for (std::size_t index = 0; index < buttons.size(); ++index) {
        auto* button = new QPushButton(QString::fromStdString(buttons[index].Caption), this);
        button->setGeometry(lefts[index], buttonTop, kInfoCBoxButtonWidth, kButtonHeight);
        // The first button is the default one, so Enter chooses it.
        button->setDefault(index == 0);
        const TModalResult result = buttons[index].Result;
        connect(button, &QPushButton::clicked, this, [this, result] {
            Result_ = result;
            accept();
        });
    }
    const int checkTop = buttonTop + kButtonHeight + kMargin;
    DontShowAgain_->setGeometry(kMargin, checkTop, width - 2 * kMargin, DontShowAgain_->sizeHint().height());
    // The height ends one margin below the check box. The fixed size stops the user resizing a
    // layout placed by hand.
    setFixedSize(width, checkTop + DontShowAgain_->sizeHint().height() + kMargin);
}

TInfoCBoxAnswer TInfoCBoxDialog::Ask()
{
    // The result is reset before every exec, so a reused dialog that is closed without a button
    // does not report the previous choice.
    Result_ = TModalResult::Cancel;
    exec();
    return {Result_, DontShowAgain_->isChecked()};
}

}  // namespace lumbrisk
