/*
 * Holds the text runs, size figures, arrangement and quick-compare flag given to Show, and paints
 * them on demand as two framed panels that split the width in half. Show and SetSourceNote both
 * rebuild the accessible description from the joined run texts plus the note. Only Show queues a
 * repaint, because the note is never painted. Each panel draws a bevel in the palette's light and
 * dark colours, then a picture chosen by PanelIcon, then its runs from left to right along one
 * advancing x position.
 */
#include "editor/image_status_bar.h"

#include <QPainter>
#include <QStyle>

namespace lumbrisk {

namespace {

constexpr int kIconSize = 16;
constexpr int kTextLeft = 20;
constexpr int kSmallIconSize = 12;

// Any colour other than red or blue is drawn black.
QColor ColourOf(TFigureColour colour)
{
    switch (colour) {
    case TFigureColour::Red: return Qt::red;
    case TFigureColour::Blue: return Qt::blue;
    default: return Qt::black;
    }
}

// The runs' plain text as PanelText builds it. Only SourceText, ResultText and the accessible
// description read it; painting does not.
QString Joined(const std::vector<TPanelRun>& runs)
{
    return QString::fromStdString(PanelText(runs));
}

// The panel pictures: which picture of the pair shows, by arrangement, tells where the view is.
QIcon PanelIcon(const QStyle& style, bool result, TArrangement arrangement, bool quickCompare)
{
    // In quick compare only the result panel switches to the reload picture, whatever the
    // arrangement. The source panel keeps its arrow.
    if (result && quickCompare)
        return style.standardIcon(QStyle::SP_BrowserReload);
    if (arrangement == TArrangement::Vertical)
        return style.standardIcon(result ? QStyle::SP_ArrowDown : QStyle::SP_ArrowUp);
    return style.standardIcon(result ? QStyle::SP_ArrowRight : QStyle::SP_ArrowLeft);
}

}  // namespace

TImageStatusBar::TImageStatusBar(QWidget* parent) : QWidget(parent)
{
    setToolTip(QStringLiteral("File sizes of source and result (compressed) images and the compression ratio"));
    setStatusTip(toolTip());
    setAccessibleName(QStringLiteral("File sizes"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize TImageStatusBar::sizeHint() const
{
    // One text line plus 3 pixels above and below, but never shorter than the 16-pixel picture
    // plus 4. For example, a 13-pixel font gives max(19, 20) = 20.
    return {200, std::max(fontMetrics().height() + 6, kIconSize + 4)};
}

void TImageStatusBar::Show(std::vector<TPanelRun> sourceRuns, std::vector<TPanelRun> resultRuns,
                           const TSizeFigures& figures, TArrangement arrangement, bool quickCompare)
{
    // The runs are taken by value and moved in, so a caller passing temporaries costs no copy.
    SourceRuns_ = std::move(sourceRuns);
    ResultRuns_ = std::move(resultRuns);
    Figures_ = figures;
    Arrangement_ = arrangement;
    QuickCompare_ = quickCompare;
    UpdateAccessibleText();
    update();
}

void TImageStatusBar::SetSourceNote(const QString& note)
{
    SourceNote_ = note;
    // No repaint is needed because the note appears only in the accessible description.
    UpdateAccessibleText();
}

void TImageStatusBar::UpdateAccessibleText()
{
    QString text = SourceText() + QLatin1Char('\n') + ResultText();
    if (!SourceNote_.isEmpty())
        text += QLatin1Char('\n') + SourceNote_;
    setAccessibleDescription(text);
}

QString TImageStatusBar::SourceText() const
{
    return Joined(SourceRuns_);
}

QString TImageStatusBar::ResultText() const
{
    return Joined(ResultRuns_);
}

void TImageStatusBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    // With an odd width the result panel gets the extra pixel: a width of 201 gives 100 and 101.
    const int half = width() / 2;
    PaintPanel(painter, QRect(0, 0, half, height()), SourceRuns_, Figures_.SourceRaised, false);
    PaintPanel(painter, QRect(half, 0, width() - half, height()), ResultRuns_, Figures_.ResultRaised, true);
}

void TImageStatusBar::PaintPanel(QPainter& painter, const QRect& area, const std::vector<TPanelRun>& runs, bool raised,
                                 bool result) const
{
    // The bevel sits one pixel inside the area at the top and left and two pixels inside at the
    // bottom and right.
    const QRect frame = area.adjusted(1, 1, -2, -2);
    const QColor light = palette().light().color();
    const QColor dark = palette().dark().color();
    // Raised means light on the top and left and dark on the bottom and right; lowered swaps the
    // two.
    painter.setPen(raised ? light : dark);
    painter.drawLine(frame.topLeft(), frame.topRight());
    painter.drawLine(frame.topLeft(), frame.bottomLeft());
    painter.setPen(raised ? dark : light);
    painter.drawLine(frame.bottomLeft(), frame.bottomRight());
    painter.drawLine(frame.topRight(), frame.bottomRight());

    painter.save();
    // The clip keeps runs that are too long inside this panel's bevel instead of spilling into the
    // neighbour. save and restore undo it before the other panel paints.
    painter.setClipRect(frame.adjusted(1, 1, 0, 0));
    const int middle = area.top() + area.height() / 2;
    PanelIcon(*style(), result, Arrangement_, QuickCompare_)
        .paint(&painter, QRect(area.left() + 2, middle - kIconSize / 2, kIconSize, kIconSize));
    QFont plain = font();
    QFont bold = font();
    bold.setBold(true);
    int x = area.left() + kTextLeft;
    for (const TPanelRun& run : runs) {
        // An icon run draws the info-view picture in place of text and ignores its text. It
        // advances x by 14 pixels: 12 for the picture and a 2-pixel gap.
        if (run.Icon) {
            style()
                ->standardIcon(QStyle::SP_FileDialogInfoView)
                .paint(&painter, QRect(x, middle - kSmallIconSize / 2, kSmallIconSize, kSmallIconSize));
            x += kSmallIconSize + 2;
            continue;
        }
        painter.setFont(run.Bold ? bold : plain);
        painter.setPen(ColourOf(run.Colour));
        const QString text = QString::fromStdString(run.Text);
        const QFontMetrics metrics(painter.font());
        // The baseline is chosen so the ascent-to-descent span is centred on the panel's middle
        // row.
        painter.drawText(x, middle + (metrics.ascent() - metrics.descent()) / 2, text);
        // Runs are drawn back to back with no gap and nothing wraps; the clip cuts off whatever
        // passes the frame.
        x += metrics.horizontalAdvance(text);
    }
    painter.restore();
}

}  // namespace lumbrisk
