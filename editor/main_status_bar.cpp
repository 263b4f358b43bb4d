/*
 * Builds the main window's status bar from four panels in order: a stretching hint label, a source
 * label whose width comes from the bar's width, a progress or state panel, and a state-lights
 * panel. The last two have fixed widths that total 200 pixels. The hint label shows the hint, or
 * the note while the hint is empty. The source panel is refitted whenever its text or the bar's
 * width changes, and an event filter turns a left-button release on it into SourceClicked. The two
 * panel classes keep their own state and repaint on every setter.
 */
#include "editor/main_status_bar.h"

#include <algorithm>

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "common/rounding.h"

namespace lumbrisk {

namespace {

constexpr int kFixedPanelsWidth = 200;
constexpr int kProgressPanelWidth = 150;
constexpr int kIconsPanelWidth = kFixedPanelsWidth - kProgressPanelWidth;
constexpr int kStateIconSize = 16;
const QColor kNavy(0, 0, 128);
// The current pass of a target search, over and under the whole search's bar.
const QColor kPassColour(0, 160, 255);
constexpr int kPassBarHeight = 2;

}  // namespace

TStatusPanelWidths StatusPanelWidths(int barWidth, int sourceCap)
{
    // Of the width left after the fixed panels, the source gets 40 percent, capped at sourceCap
    // and never negative; the first value gets the rest. For example, a 700-pixel bar leaves 500,
    // and 40 percent is 200. A cap of 160 then gives source 160 and a rest of 340.
    const int available = barWidth - kFixedPanelsWidth;
    const int source =
        static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(RoundHalfEven(0.4L * available), sourceCap)));
    return {available - source, source};
}

// Panel 2: the progress bar, or the state text centred.
class TStatusProgressPanel : public QWidget {
public:
    explicit TStatusProgressPanel(QWidget* parent) : QWidget(parent) { setFixedWidth(kProgressPanelWidth); }

    void SetProgress(const QString& operation, int percent, int passPercent)
    {
        Operation_ = operation;
        Percent_ = percent;
        PassPercent_ = passPercent;
        update();
    }
    void SetState(const QString& text, bool changed)
    {
        // A negative percent makes paintEvent show the state text. SetProgress with a non-negative
        // percent switches back to the bar.
        Percent_ = -1;
        State_ = text;
        Changed_ = changed;
        update();
    }
    const QString& State() const { return State_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect area = rect();
        if (Percent_ < 0) {
            painter.setPen(Changed_ ? kNavy : palette().color(QPalette::WindowText));
            painter.drawText(area, Qt::AlignCenter, State_);
            return;
        }
        // The percent is right-aligned in three characters, so 7 shows as "  7".
        const QString label = QStringLiteral("%1..%2%").arg(Operation_).arg(Percent_, 3);
        // Integer arithmetic truncates: a width of 150 at 33 percent fills 49 pixels.
        const int filled = area.width() * std::clamp(Percent_, 0, 100) / 100;
        const QRect bar(area.left(), area.top(), filled, area.height());
        painter.fillRect(bar, kNavy);
        // White over the bar, black beyond it.
        painter.setClipRect(bar);
        painter.setPen(Qt::white);
        painter.drawText(area, Qt::AlignCenter, label);
        // The second clip starts one pixel past the bar and covers the rest, so each part of the
        // label is drawn exactly once.
        painter.setClipRect(QRect(bar.right() + 1, area.top(), area.width() - filled, area.height()));
        painter.setPen(Qt::black);
        painter.drawText(area, Qt::AlignCenter, label);
        painter.setClipping(false);
        // A negative pass percent draws no pass lines.
        if (PassPercent_ >= 0) {
            const int pass = area.width() * std::clamp(PassPercent_, 0, 100) / 100;
            painter.fillRect(QRect(area.left(), area.top(), pass, kPassBarHeight), kPassColour);
            // bottom() is the last row, so adding 1 puts the 2-pixel line flush with the bottom
            // edge.
            painter.fillRect(QRect(area.left(), area.bottom() - kPassBarHeight + 1, pass, kPassBarHeight), kPassColour);
        }
    }

private:
    QString Operation_;
    int Percent_ = -1;
    int PassPercent_ = -1;
    QString State_;
    bool Changed_ = false;
};

// Panel 3: two state lights, 4 and 24 pixels from the left edge, vertically centred.
class TStatusIconsPanel : public QWidget {
public:
    explicit TStatusIconsPanel(QWidget* parent) : QWidget(parent) { setFixedWidth(kIconsPanelWidth); }

    void SetIcons(TStatusIcons icons)
    {
        Icons_ = icons;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const int top = (height() - kStateIconSize) / 2;
        const bool busy = Icons_ == TStatusIcons::Busy;
        // The first light has one colour while busy and another otherwise. The second has three
        // colours, and background batch is checked before busy.
        DrawLight(painter, 4, top, busy ? QColor(0xd0, 0x30, 0x30) : QColor(0x30, 0xa0, 0x40));
        const QColor second = Icons_ == TStatusIcons::BatchInBackground ? QColor(0x30, 0x60, 0xd0)
                              : busy                                    ? QColor(0xe0, 0xa0, 0x20)
                                                                        : QColor(0xa0, 0xa0, 0xa0);
        DrawLight(painter, 24, top, second);
    }

private:
    static void DrawLight(QPainter& painter, int left, int top, const QColor& colour)
    {
        painter.setPen(colour.darker(150));
        painter.setBrush(colour);
        // The light is inset one pixel inside the 16-pixel square, so the antialiased outline is
        // not cut off.
        painter.drawEllipse(QRectF(left + 1, top + 1, kStateIconSize - 2, kStateIconSize - 2));
    }

    TStatusIcons Icons_ = TStatusIcons::Idle;
};

TMainStatusBar::TMainStatusBar(QWidget* parent)
    : QStatusBar(parent), Hints_(new QLabel(this)), Source_(new QLabel(this)),
      Progress_(new TStatusProgressPanel(this)), Icons_(new TStatusIconsPanel(this))
{
    setSizeGripEnabled(false);
    Source_->setAlignment(Qt::AlignCenter);
    Progress_->setObjectName(QStringLiteral("ProgressPanel"));
    Source_->installEventFilter(this);
    // Panel 0 takes whatever panel 1 leaves, so the bar never holds the window wider.
    Hints_->setMinimumWidth(0);
    // The Ignored size policy keeps the hint text's length out of the bar's size hint.
    Hints_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    addWidget(Hints_, 1);
    addWidget(Source_);
    addWidget(Progress_);
    addWidget(Icons_);
}

void TMainStatusBar::ShowHint(const QString& hint)
{
    Hint_ = hint;
    // An empty hint falls back to the note.
    Hints_->setText(Hint_.isEmpty() ? Note_ : Hint_);
}

void TMainStatusBar::ShowNote(const QString& note)
{
    // An unchanged note leaves the label untouched.
    if (note == Note_)
        return;
    Note_ = note;
    // The current hint is reapplied, so the new note shows only while there is no hint.
    ShowHint(Hint_);
}

void TMainStatusBar::ShowSource(const QString& description)
{
    Source_->setText(description);
    FitSourcePanel();
}

void TMainStatusBar::FitSourcePanel()
{
    // The text keeps a few pixels of air on each side.
    const int needed = Source_->fontMetrics().horizontalAdvance(Source_->text()) + 12;
    // The cap is the text's width plus air, but at least 160. For example, 100-pixel text gives a
    // needed width of 112, so the cap is 160. On a narrow bar, 40 percent can still come out below
    // the cap.
    Source_->setFixedWidth(StatusPanelWidths(width(), std::max(160, needed)).Source);
}

void TMainStatusBar::ShowProgress(const QString& operation, int percent, int passPercent)
{
    Progress_->SetProgress(operation, percent, passPercent);
}

void TMainStatusBar::ShowState(bool hasWindow, bool changed)
{
    // With no window the state is empty. Otherwise it reads "Changed", which the panel draws in
    // kNavy, or "Done.".
    Progress_->SetState(!hasWindow ? QString()
                        : changed  ? QStringLiteral("Changed")
                                   : QStringLiteral("Done."),
                        changed);
}

void TMainStatusBar::ShowIcons(TStatusIcons icons)
{
    Icons_->SetIcons(icons);
}

QString TMainStatusBar::HintText() const
{
    return Hints_->text();
}

QString TMainStatusBar::SourceText() const
{
    return Source_->text();
}

QString TMainStatusBar::StateText() const
{
    return Progress_->State();
}

void TMainStatusBar::resizeEvent(QResizeEvent* event)
{
    QStatusBar::resizeEvent(event);
    // The source panel's width depends on the bar's width, so it must be refitted after every
    // resize.
    FitSourcePanel();
}

bool TMainStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Source_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        emit SourceClicked();
    // The event is always passed on, so the label still receives the release.
    return QStatusBar::eventFilter(watched, event);
}

}  // namespace lumbrisk
