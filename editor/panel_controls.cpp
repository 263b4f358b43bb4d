/*
 * Builds the small tool buttons and the slider rows that the panels are made of. MakeSliderRow
 * creates each control of a row, names them from one stem, connects the down and up buttons to
 * single steps of the slider, and connects the slider's value to the read-only box. TSliderRow
 * then enables the controls or places them in a grid as one group. The controls are created
 * without a parent and get one only when they are added to a layout or widget.
 */
#include "editor/panel_controls.h"

#include <initializer_list>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "editor/highlight_slider.h"

namespace lumbrisk {

QToolButton* MakePanelButton(const QString& text, const QString& description, const QString& objectName)
{
    auto* button = new QToolButton;
    button->setText(text);
    button->setToolTip(description);
    button->setAccessibleName(description);
    button->setObjectName(objectName);
    // StrongFocus lets the button take focus both by Tab and by a click.
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

void TSliderRow::SetEnabled(bool enabled) const
{
    // Caption is null when the row was built without a caption; each control that exists is
    // switched.
    for (QWidget* widget : std::initializer_list<QWidget*>{Caption, Slider, Down, Up, Box})
        if (widget != nullptr)
            widget->setEnabled(enabled);
}

void TSliderRow::AddTo(QGridLayout& grid, int row, int column) const
{
    int at = column;
    for (QWidget* widget : std::initializer_list<QWidget*>{Caption, Slider, Down, Up, Box}) {
        if (widget != nullptr)
            grid.addWidget(widget, row, at);
        // The column advances even for a missing control, so columns stay aligned across rows:
        // from column 0 with no caption, the slider goes in column 1 and the box in column 4.
        ++at;
    }
}

TSliderRow MakeSliderRow(const QString& caption, const QString& stem, const QString& description, int minimum,
                         int maximum, int length)
{
    TSliderRow row;
    if (!caption.isEmpty())
        row.Caption = new QLabel(caption);
    row.Slider = new THighlightSlider(Qt::Horizontal);
    row.Slider->setObjectName(stem + QStringLiteral("TrackBar"));
    row.Slider->setAccessibleName(description);
    row.Slider->setRange(minimum, maximum);
    // Wide ranges page by 10 and narrow ones by 1: a range of 0..100 gives 10, and 0..10 (a
    // difference of 10, under 20) gives 1.
    row.Slider->setPageStep(maximum - minimum >= 20 ? 10 : 1);
    row.Slider->setFixedWidth(length);
    // As the caption's buddy, the slider takes focus through the caption's mnemonic.
    if (row.Caption != nullptr)
        row.Caption->setBuddy(row.Slider);
    row.Down =
        MakePanelButton(QStringLiteral("-"), description + QStringLiteral(": one less"), stem + QStringLiteral("Down"));
    row.Down->setArrowType(Qt::LeftArrow);
    // While the button is held, auto-repeat keeps emitting clicked, and each repeat moves the
    // slider one step.
    row.Down->setAutoRepeat(true);
    row.Up =
        MakePanelButton(QStringLiteral("+"), description + QStringLiteral(": one more"), stem + QStringLiteral("Up"));
    row.Up->setArrowType(Qt::RightArrow);
    row.Up->setAutoRepeat(true);
    row.Box = new QLineEdit;
    row.Box->setObjectName(stem + QStringLiteral("Edit"));
    row.Box->setAccessibleName(description);
    row.Box->setReadOnly(true);
    row.Box->setFocusPolicy(Qt::StrongFocus);
    // The box is wide enough for four digits plus 8 pixels of frame and margin.
    row.Box->setFixedWidth(row.Box->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 8);
    row.Box->setAlignment(Qt::AlignRight);
    // The box's first text is set here, because valueChanged only reports later changes.
    row.Box->setText(QString::number(row.Slider->value()));

    // The pointers are copied out so the lambdas capture them rather than the row, which is
    // returned by value. Because slider and box are the context objects, each connection ends when
    // that widget is destroyed.
    THighlightSlider* slider = row.Slider;
    QLineEdit* box = row.Box;
    // triggerAction moves the slider by its single step within its range; the resulting
    // valueChanged updates the box.
    QObject::connect(row.Down, &QToolButton::clicked, slider,
                     [slider] { slider->triggerAction(QAbstractSlider::SliderSingleStepSub); });
    QObject::connect(row.Up, &QToolButton::clicked, slider,
                     [slider] { slider->triggerAction(QAbstractSlider::SliderSingleStepAdd); });
    QObject::connect(slider, &QSlider::valueChanged, box,
                     [box](int position) { box->setText(QString::number(position)); });
    return row;
}

}  // namespace lumbrisk
