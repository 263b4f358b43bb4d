/*
 * Builds the prefilter panel's controls and keeps them in step with the bound window's document: a
 * vertical tab bar for the two areas, a grid with one checkable button and one level slider row
 * per filter kind, and a radius row with a reset button. Each control handler writes through
 * Change, which marks the window changed only when the edit's callback returns true. Most handlers
 * then call Refresh, which reloads every control from the settings with Updating_ set, so the
 * signals those reloads fire are not taken as edits. ApplyEnabling runs at the end of each Refresh
 * to decide which controls can be used.
 */
#include "editor/prefilter_panel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QTabBar>
#include <QToolButton>

#include "editor/highlight_slider.h"
#include "editor/window_edit.h"
#include "engine/profile.h"

namespace lumbrisk {

namespace {

constexpr int kLevelSliderLength = 100;
constexpr int kRadiusSliderLength = 60;

// Stem builds the object names of a kind's button (Stem + "Btn") and of its level slider row;
// Caption is the button's text and tip and starts the slider's accessible name.
struct TFilterName {
    const char* Stem;  // of the button's, slider's, up-down's and box's object names
    const char* Caption;
};

// Kinds 1..5.
constexpr std::array<TFilterName, TPrefilterPanel::kKindCount> kFilterNames{{
    {"Unsharp", "Unsharp Masking"},
    {"LumaEqualize", "Luma Equalizing"},
    {"NoiseRemove", "Noise Removing"},
    {"RangeEqualize", "Range Equalizing"},
    {"Smooth", "Smoothing"},
}};

}  // namespace

TPrefilterPanel::TPrefilterPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PrefiltPanel"));
    setAccessibleName(QStringLiteral("Image Prefiltering"));

    Tabs_ = new QTabBar;
    Tabs_->setObjectName(QStringLiteral("PrefiltTabControl"));
    Tabs_->setAccessibleName(QStringLiteral("Prefiltering area"));
    Tabs_->setShape(QTabBar::RoundedWest);
    Tabs_->setFocusPolicy(Qt::StrongFocus);
    // Tab index 0 is "Base" and 1 is "Selected"; CurrentTab reads the area back from this index.
    Tabs_->addTab(QStringLiteral("Base"));
    Tabs_->addTab(QStringLiteral("Selected"));
    // Fires for SetCurrentTab as well as for clicks, so a tab change made in code also refreshes
    // the panel and emits CurrentTabChanged.
    connect(Tabs_, &QTabBar::currentChanged, this, &TPrefilterPanel::OnTabChosen);

    auto* filters = new QWidget;
    filters->setObjectName(QStringLiteral("PrefiltFilters"));
    auto* grid = new QGridLayout(filters);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(0);
    for (int index = 0; index < kKindCount; ++index) {
        // Kinds start at 1 because kind 0 means that no filter is active.
        const int kind = index + 1;
        const QString stem = QLatin1String(kFilterNames[index].Stem);
        const QString caption = QLatin1String(kFilterNames[index].Caption);
        QToolButton* button = MakePanelButton(caption, caption, stem + QStringLiteral("Btn"));
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(button, &QToolButton::toggled, this, [this, kind](bool on) { OnFilterToggled(kind, on); });
        FilterButtons_[index] = button;
        grid->addWidget(button, index, 0);

        Levels_[index] = MakeSliderRow({}, stem, caption + QStringLiteral(" level"), 0, 100, kLevelSliderLength);
        // Only a starting value; Refresh overwrites it once a window is bound.
        Levels_[index].Slider->setValue(TAreaFilterStrengths::kDefault);
        connect(Levels_[index].Slider, &QSlider::valueChanged, this,
                [this, kind](int position) { OnLevelMoved(kind, position); });
        Levels_[index].AddTo(*grid, index, 1);
    }

    Radius_ = MakeSliderRow(QStringLiteral("Radius"), QStringLiteral("PrefiltRadius"),
                            QStringLiteral("Prefilter radius"), kMinRadius, kMaxRadius, kRadiusSliderLength);
    Radius_.Slider->setValue(TAreaLevels{}.FilterRadius);
    Radius_.Slider->setTickPosition(QSlider::TicksBelow);
    Radius_.Slider->setTickInterval(1);
    connect(Radius_.Slider, &QSlider::valueChanged, this, &TPrefilterPanel::OnRadiusMoved);
    auto* radius = new QGridLayout;
    radius->setSpacing(2);
    Radius_.AddTo(*radius, 0);
    ResetButton_ =
        MakePanelButton(QStringLiteral("R"), QStringLiteral("Reset the prefilter"), QStringLiteral("PrefiltResetBtn"));
    connect(ResetButton_, &QToolButton::clicked, this, &TPrefilterPanel::Reset);
    radius->addWidget(ResetButton_, 0, 5);
    // The radius row sits under the last filter row and spans six columns.
    grid->addLayout(radius, kKindCount, 0, 1, 6, Qt::AlignLeft);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    layout->addWidget(Tabs_, 0, Qt::AlignTop);
    layout->addWidget(filters, 0, Qt::AlignTop);
    layout->addStretch(1);

    // With no window bound, active stays 0 and PanelUsable is false, so everything starts
    // disabled.
    Refresh();
}

void TPrefilterPanel::Bind(TImageForm* window)
{
    // Binding_ calls Refresh on its own when the binding changes, for example when the window goes
    // away; the Refresh below covers this bind.
    Binding_.Bind(window, this, [this] { Refresh(); });
    Refresh();
}

void TPrefilterPanel::Refresh()
{
    // The old flag is restored rather than cleared, so a Refresh that runs inside another update
    // does not end that update's guard early.
    const bool updating = Updating_;
    Updating_ = true;
    int active = 0;
    if (Binding_.Window() != nullptr) {
        const TDocumentSettings& settings = Binding_.Window()->Document().Settings();
        const TAreaLevels levels = settings.Levels(CurrentTab());
        const TAreaFilterStrengths& strengths = settings.FilterStrengths(CurrentTab());
        active = levels.ActiveFilter;
        for (int index = 0; index < kKindCount; ++index) {
            // Only the active kind's button ends up checked; with active 0, none is.
            FilterButtons_[index]->setChecked(index + 1 == active);
            Levels_[index].Slider->setValue(strengths.Of(index + 1));
        }
        Radius_.Slider->setValue(levels.FilterRadius);
    }
    ApplyEnabling(active);
    Updating_ = updating;
}

TSettingsArea TPrefilterPanel::CurrentTab() const
{
    return Tabs_->currentIndex() == 1 ? TSettingsArea::Selected : TSettingsArea::Base;
}

void TPrefilterPanel::SetCurrentTab(TSettingsArea area)
{
    Tabs_->setCurrentIndex(static_cast<int>(area));
}

void TPrefilterPanel::OnFilterToggled(int kind, bool on)
{
    // Ignores the toggles that Refresh itself causes, and any toggle while no window is bound.
    if (Updating_ || Binding_.Window() == nullptr)
        return;
    // Pressing the pressed button again switches the filter off.
    SwitchFilter(on ? kind : 0, std::nullopt);
}

void TPrefilterPanel::OnLevelMoved(int kind, int position)
{
    if (Updating_ || Binding_.Window() == nullptr)
        return;
    // Moving a kind's level also makes that kind the active filter.
    SwitchFilter(kind, position);
}

void TPrefilterPanel::SwitchFilter(int kind, std::optional<int> level)
{
    // The area is read before the edit, so the edit goes to the tab that is shown.
    const TSettingsArea area = CurrentTab();
    Change([&](TJPEGImage& document) {
        TAreaLevels levels = document.Settings().Levels(area);
        const TAreaFilterStrengths& strengths = document.Settings().FilterStrengths(area);
        const int before = levels.ActiveFilter;
        // Compares the stored strength with the new level before Set overwrites it.
        const bool levelChanged = level && strengths.Of(kind) != *level;
        if (level)
            document.ChangeSettings()->FilterStrengths(area).Set(kind, static_cast<uint8_t>(*level));
        // ActiveFilter is written only when it differs, so an edit that only changes the level
        // leaves the levels untouched.
        if (before != kind) {
            levels.ActiveFilter = kind;
            document.ChangeSettings()->SetLevels(area, levels);
        }
        // A filter at level 0 leaves the picture as it is: switching it on or off changes nothing.
        const TAreaFilterStrengths& after = document.Settings().FilterStrengths(area);
        // Example: switching from kind 1 at level 40 to kind 0 gives after.Of(1) = 40 > 0, so the
        // edit counts; switching between two kinds that are both at level 0 does not, and the
        // window is not marked changed.
        const bool switched = before != kind && (after.Of(before) > 0 || after.Of(kind) > 0);
        return switched || levelChanged;
    });
    // Refreshing updates the other buttons and which level slider is enabled.
    Refresh();
}

void TPrefilterPanel::OnRadiusMoved(int radius)
{
    if (Updating_ || Binding_.Window() == nullptr)
        return;
    const TSettingsArea area = CurrentTab();
    Change([&](TJPEGImage& document) {
        TAreaLevels levels = document.Settings().Levels(area);
        // An unchanged radius writes nothing and reports no change.
        if (levels.FilterRadius == radius)
            return false;
        levels.FilterRadius = radius;
        document.ChangeSettings()->SetLevels(area, levels);
        // The radius matters only to a filter that is on.
        return levels.ActiveFilter != 0;
    });
}

void TPrefilterPanel::OnTabChosen(int /*index*/)
{
    // The controls show the new area before listeners learn of the switch.
    Refresh();
    emit CurrentTabChanged(CurrentTab());
}

void TPrefilterPanel::Reset()
{
    if (Binding_.Window() == nullptr)
        return;
    const int group = CurrentTab() == TSettingsArea::Base ? 4 : 5;
    // ResetParameterGroup's return value decides whether the window is marked changed.
    Change([group](TJPEGImage& document) { return document.ResetParameterGroup(group); });
    Refresh();
}

bool TPrefilterPanel::PanelUsable() const
{
    // Usable only while a window is bound, that window is in compression mode, and the profile is
    // not lossless.
    return Binding_.Window() != nullptr && Binding_.Window()->InterfaceMode() == TInterfaceMode::Compression &&
           Binding_.Window()->Document().Settings().Profile().CompressionMode != cmLossless;
}

void TPrefilterPanel::ApplyEnabling(int activeKind)
{
    const bool usable = PanelUsable();
    Tabs_->setEnabled(usable);
    for (int index = 0; index < kKindCount; ++index) {
        FilterButtons_[index]->setEnabled(usable);
        // Only the active kind's level can be moved, and the radius only while some filter is on.
        Levels_[index].SetEnabled(usable && index + 1 == activeKind);
    }
    Radius_.SetEnabled(usable && activeKind != 0);
    ResetButton_->setEnabled(usable);
}

void TPrefilterPanel::Change(const std::function<bool(TJPEGImage&)>& change)
{
    // Dereferences the bound window, so each caller checks that one is bound first;
    // DocumentChanged is emitted only when EditWindowDocument reports a change.
    if (EditWindowDocument(*Binding_.Window(), change))
        emit DocumentChanged(Binding_.Window());
}

}  // namespace lumbrisk
