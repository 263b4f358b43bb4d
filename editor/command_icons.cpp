#include "editor/command_icons.h"

#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace lumbrisk {

namespace {

constexpr int kBadgeSize = 32;

bool StandardPixmapOf(TCommandIcon icon, QStyle::StandardPixmap& pixmap)
{
    switch (icon) {
    case TCommandIcon::Open: pixmap = QStyle::SP_DialogOpenButton; return true;
    case TCommandIcon::Save: pixmap = QStyle::SP_DialogSaveButton; return true;
    case TCommandIcon::Close: pixmap = QStyle::SP_DialogCloseButton; return true;
    case TCommandIcon::Stop: pixmap = QStyle::SP_BrowserStop; return true;
    case TCommandIcon::Compress: pixmap = QStyle::SP_MediaPlay; return true;
    case TCommandIcon::Exit: pixmap = QStyle::SP_DialogCancelButton; return true;
    case TCommandIcon::Apply: pixmap = QStyle::SP_DialogApplyButton; return true;
    case TCommandIcon::Information: pixmap = QStyle::SP_MessageBoxInformation; return true;
    case TCommandIcon::Help: pixmap = QStyle::SP_DialogHelpButton; return true;
    case TCommandIcon::Reset: pixmap = QStyle::SP_DialogResetButton; return true;
    case TCommandIcon::ZoomIn: pixmap = QStyle::SP_ArrowUp; return true;
    case TCommandIcon::ZoomOut: pixmap = QStyle::SP_ArrowDown; return true;
    case TCommandIcon::RotateRight: pixmap = QStyle::SP_BrowserReload; return true;
    case TCommandIcon::Batch: pixmap = QStyle::SP_DirOpenIcon; return true;
    case TCommandIcon::Cascade: pixmap = QStyle::SP_TitleBarNormalButton; return true;
    case TCommandIcon::SelectionDelete: pixmap = QStyle::SP_TrashIcon; return true;
    default: return false;
    }
}

// Letters of the caption without "&" and dots: the first letter of up to two words.
QString BadgeLetters(std::string_view caption)
{
    QString letters;
    bool wordStart = true;
    for (const char character : caption) {
        const bool letter = (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z') ||
                            (character >= '0' && character <= '9');
        if (character == '&')
            continue;
        if (letter && wordStart && letters.size() < 2)
            letters += QChar(letters.isEmpty() ? QChar(character).toUpper() : QChar(character).toLower());
        wordStart = !letter;
    }
    return letters;
}

QIcon BadgeIcon(std::string_view caption)
{
    QPixmap pixmap(kBadgeSize, kBadgeSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x2f, 0x5d, 0x8a));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(2, 2, kBadgeSize - 4, kBadgeSize - 4), 6, 6);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(kBadgeSize / 2);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, BadgeLetters(caption));
    painter.end();
    return QIcon(pixmap);
}

}  // namespace

QIcon CommandIcon(const TCommandInfo& command, const QStyle& style)
{
    QStyle::StandardPixmap standard{};
    if (StandardPixmapOf(command.Icon, standard))
        return style.standardIcon(standard);
    if (command.Icon == TCommandIcon::None && command.Toolbar == TToolbar::None)
        return {};
    return BadgeIcon(command.Caption);
}

}  // namespace lumbrisk
