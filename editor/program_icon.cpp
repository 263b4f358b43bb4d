/*
 * Draws the program icon in code at four sizes and gathers them into one QIcon. DrawIcon paints
 * every shape on a fixed 64-unit grid and scales the painter, so each size shows the same picture,
 * and ProgramIcon calls it once for each size.
 */
#include "editor/program_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace lumbrisk {

namespace {

// The picture on the 64-pixel grid of the scalable icon, scaled to `size`.
QPixmap DrawIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The scale maps grid units to pixels: at size 16 one unit is a quarter pixel, and at size 64
    // it is one pixel.
    painter.scale(size / 64.0, size / 64.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1d, 0x3f, 0x66));
    painter.drawRoundedRect(QRectF(4, 8, 56, 48), 6, 6);
    painter.setBrush(QColor(0x7f, 0xb2, 0xe5));
    painter.drawRoundedRect(QRectF(9, 13, 46, 32), 2, 2);
    QPainterPath hills;
    hills.moveTo(9, 45);
    hills.lineTo(24, 28);
    hills.lineTo(34, 38);
    hills.lineTo(42, 31);
    hills.lineTo(55, 45);
    hills.closeSubpath();
    painter.setBrush(QColor(0x2f, 0x6e, 0x3b));
    painter.drawPath(hills);
    painter.setBrush(QColor(0xf2, 0xd2, 0x5c));
    painter.drawEllipse(QPointF(44, 21), 4, 4);
    const QColor steps[] = {QColor(0xf2, 0xf2, 0xf2), QColor(0xc8, 0xc8, 0xc8), QColor(0x9a, 0x9a, 0x9a),
                            QColor(0x6c, 0x6c, 0x6c)};
    // The four strips sit side by side under the inner frame; the last is wider so the row ends at
    // x 55 (42 + 13), the inner frame's right edge (9 + 46).
    const QRectF stepRects[] = {{9, 47, 9, 5}, {20, 47, 9, 5}, {31, 47, 9, 5}, {42, 47, 13, 5}};
    for (int index = 0; index < 4; ++index)
        painter.fillRect(stepRects[index], steps[index]);
    painter.end();
    return pixmap;
}

}  // namespace

QIcon ProgramIcon()
{
    QIcon icon;
    // There is one pixmap per common icon size, and QIcon chooses among them by the size it is
    // asked for.
    for (const int size : {16, 32, 48, 64})
        icon.addPixmap(DrawIcon(size));
    return icon;
}

}  // namespace lumbrisk
