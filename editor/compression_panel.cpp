/*
 * Shows and edits the compression settings of the bound image window's document: luma and chroma
 * quality levels for the whole picture and for the selected area, the selection threshold, the
 * equalizer bands of the area on the shown tab, and the target file size or ratio. Building
 * creates the widgets once. Bind attaches a window and Refresh copies its document into the
 * controls under the Updating_ flag, so handlers fired by those programmatic changes return before
 * writing back. User moves go through Change, which edits the document through EditWindowDocument
 * and emits DocumentChanged when that call reports a change. ApplyEnabling and UpdateHighlights
 * follow every state change, whether or not a window is bound.
 */
#include "editor/compression_panel.h"

#include <initializer_list>

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/compression_panel_rules.h"
#include "editor/highlight_slider.h"
#include "editor/panel_controls.h"
#include "editor/window_edit.h"
#include "engine/profile.h"

namespace lumbrisk {

namespace {

constexpr const char* kTieHint = "Tie/untie Luma and Chroma compression values";
constexpr int kLevelSliderLength = 120;
constexpr int kBandSliderLength = 64;
// A raw slider position, since the threshold is stored as its position while qualities pass
// through PositionOfQuality.
constexpr int kDefaultThreshold = 50;

struct TLevelName {
    const char* Stem;  // of the slider's, buttons' and box's object names
    const char* Caption;
    const char* Description;  // the slider's accessible name
};

// Indexed by TLevel, so the order must stay BaseLuma, BaseChroma, SelectedLuma, SelectedChroma,
// Threshold; AddLevelRow picks an entry by the level's value.
constexpr std::array<TLevelName, 5> kLevelNames{{
    {"Lum", "Luma", "Luma compression level"},
    {"Chrom", "Chroma", "Chroma compression level"},
    {"SLum", "Luma", "Selected area luma compression level"},
    {"SChrom", "Chroma", "Selected area chroma compression level"},
    {"SThreshold", "Threshold", "Selection threshold"},
}};

// Sliders 0 and 1 edit the whole picture's qualities, 2 and 3 the selected area's, 4 the
// selection threshold, which belongs to no area's levels.
TSettingsArea AreaOfLevel(int level)
{
    return level < 2 ? TSettingsArea::Base : TSettingsArea::Selected;
}

// Even levels are luma and odd ones chroma. For example, level 3 gives ChromQuality. The reference
// points into the caller's copy, so a write only takes effect once that copy is passed back with
// SetLevels.
uint8_t& QualityOf(TAreaLevels& levels, int level)
{
    return level % 2 == 0 ? levels.LumQuality : levels.ChromQuality;
}

// Level 4 reads the profile's threshold. Other levels read a copy of their area's levels: level 2,
// for example, gives the Selected area's LumQuality.
uint8_t StoredLevel(const TDocumentSettings& settings, int level)
{
    if (level == 4)
        return settings.Profile().SelThreshold;
    TAreaLevels levels = settings.Levels(AreaOfLevel(level));
    return QualityOf(levels, level);
}

}  // namespace

// Widgets are laid out left to right in the order of `parts`. The final Refresh runs with no
// window bound, so PanelUsable is false and every control starts disabled.
TCompressionPanel::TCompressionPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ComprPanel"));
    setAccessibleName(QStringLiteral("Compression"));

    TabsHideButton_ =
        MakePanelButton(QStringLiteral("<"), QStringLiteral("Hide the tab strip"), QStringLiteral("ComprTabHideBtn"));
    connect(TabsHideButton_, &QToolButton::clicked, this, [this] { SetTabsVisible(!TabsVisible_); });

    Tabs_ = new QTabBar;
    Tabs_->setObjectName(QStringLiteral("ComprTabControl"));
    Tabs_->setAccessibleName(QStringLiteral("Compression area"));
    // Draws the tabs upright along the west side, next to the level pages.
    Tabs_->setShape(QTabBar::RoundedWest);
    Tabs_->setFocusPolicy(Qt::StrongFocus);
    // Tab index 0 is Base and 1 is Selected. The page order, CurrentTab and SetCurrentTab's cast
    // of TSettingsArea all rely on this.
    Tabs_->addTab(QStringLiteral("Base"));
    Tabs_->addTab(QStringLiteral("Selected"));

    Pages_ = new QStackedWidget;
    Pages_->addWidget(BuildLevelPage(TSettingsArea::Base));
    SelectedPage_ = BuildLevelPage(TSettingsArea::Selected);
    Pages_->addWidget(SelectedPage_);
    // Connected only after both pages exist, so OnTabChosen always finds a page for each index.
    connect(Tabs_, &QTabBar::currentChanged, this, &TCompressionPanel::OnTabChosen);

    EqualizerHideButton_ =
        MakePanelButton(QStringLiteral("<"), QStringLiteral("Hide the equalizer"), QStringLiteral("ComprEqHideBtn"));
    connect(EqualizerHideButton_, &QToolButton::clicked, this, [this] { SetEqualizerVisible(!EqualizerVisible_); });
    Equalizer_ = BuildEqualizer();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    const std::initializer_list<QWidget*> parts{TabsHideButton_,      Tabs_,      Pages_,
                                                EqualizerHideButton_, Equalizer_, BuildTarget()};
    for (QWidget* part : parts)
        layout->addWidget(part, 0, Qt::AlignTop);
    layout->addStretch(1);

    Refresh();
}

// Builds one tab's page. Luma and chroma sit in rows 0 and 1, the threshold in row 2 on the
// Selected page only, a tie button spans both level rows in column 5, and a reset button sits in
// column 6.
QWidget* TCompressionPanel::BuildLevelPage(TSettingsArea area)
{
    const bool base = area == TSettingsArea::Base;
    auto* page = new QWidget;
    page->setObjectName(base ? QStringLiteral("BasePanel") : QStringLiteral("SelectedPanel"));
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(0);
    // Chroma is taken as luma + 1, which relies on the TLevel order shown in kLevelNames.
    const TLevel luma = base ? BaseLuma : SelectedLuma;
    AddLevelRow(*grid, 0, luma);
    AddLevelRow(*grid, 1, static_cast<TLevel>(luma + 1));
    if (!base)
        AddLevelRow(*grid, 2, Threshold);

    QToolButton* tie = MakePanelButton(QStringLiteral("Tie"), QString::fromLatin1(kTieHint),
                                       base ? QStringLiteral("LumChromSyncBtn") : QStringLiteral("SLumChromSyncBtn"));
    tie->setCheckable(true);
    connect(tie, &QToolButton::toggled, this, [this, area](bool tied) { OnTieToggled(area, tied); });
    // TieButtons_ is indexed by the area's value (Base 0, Selected 1), as ShowLevels and
    // ApplyEnabling expect.
    TieButtons_[static_cast<int>(area)] = tie;
    grid->addWidget(tie, 0, 5, 2, 1);

    // Reset groups handed to ResetParameterGroup: 0 is the base levels, 1 is the selected levels
    // with the threshold, and 2 and 3 are the base and selected equalizer bands.
    const int group = base ? 0 : 1;
    QToolButton* reset = MakePanelButton(QStringLiteral("R"),
                                         base ? QStringLiteral("Reset the compression levels")
                                              : QStringLiteral("Reset the selected area's levels and threshold"),
                                         base ? QStringLiteral("ComprResetBtn") : QStringLiteral("SComprResetBtn"));
    connect(reset, &QToolButton::clicked, this, [this, group] { ResetGroup(group); });
    grid->addWidget(reset, base ? 0 : 2, 6);
    // The base levels are reset from the menu; their button stays out of the way.
    reset->setVisible(!base);
    (base ? BaseResetButton_ : SelectedResetButton_) = reset;
    // An empty stretching row keeps the level rows packed at the top of the page.
    grid->setRowStretch(3, 1);
    return page;
}

// The start value is set before valueChanged is connected, so building the panel never reaches
// OnLevelMoved.
void TCompressionPanel::AddLevelRow(QGridLayout& grid, int row, TLevel level)
{
    const TLevelName& name = kLevelNames[level];
    TSliderRow& controls = Levels_[level];
    controls = MakeSliderRow(QLatin1String(name.Caption), QLatin1String(name.Stem), QLatin1String(name.Description),
                             kLevelMinPosition, kLevelMaxPosition, kLevelSliderLength);
    controls.Slider->setValue(level == Threshold ? kDefaultThreshold : PositionOfQuality(50));
    connect(controls.Slider, &QSlider::valueChanged, this,
            [this, level](int position) { OnLevelMoved(level, position); });
    controls.AddTo(grid, row);
}

QWidget* TCompressionPanel::BuildEqualizer()
{
    auto* box = new QGroupBox(QStringLiteral("Detail Quality Equalizer"));
    box->setObjectName(QStringLiteral("ComprEqualizer"));
    box->setAccessibleName(box->title());
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    for (int band = 0; band < kBandCount; ++band) {
        auto* slider = new THighlightSlider(Qt::Vertical);
        // Object and accessible names count bands from 1, while Bands_ counts from 0.
        slider->setObjectName(QStringLiteral("EqTrackBar%1").arg(band + 1));
        slider->setAccessibleName(QStringLiteral("Equalizer band %1").arg(band + 1));
        slider->setRange(kBandMinPosition, kBandMaxPosition);
        slider->setPageStep(10);
        // The neutral middle; a band grows upwards, as position 0 (band +50) is at the top.
        slider->setInvertedAppearance(true);
        slider->setInvertedControls(true);
        slider->setValue(kBandNeutralPosition);
        slider->setFixedHeight(kBandSliderLength);
        connect(slider, &QSlider::valueChanged, this, [this, band](int position) { OnBandMoved(band, position); });
        Bands_[band] = slider;
        layout->addWidget(slider);
    }
    EqualizerResetButton_ =
        MakePanelButton(QStringLiteral("R"), QStringLiteral("Reset the equalizer bands"), QStringLiteral("EqResetBtn"));
    // Resets only the bands of the area on the shown tab, because those are the bands the
    // equalizer displays.
    connect(EqualizerResetButton_, &QToolButton::clicked, this,
            [this] { ResetGroup(CurrentTab() == TSettingsArea::Base ? 2 : 3); });
    layout->addWidget(EqualizerResetButton_, 0, Qt::AlignBottom);
    return box;
}

QWidget* TCompressionPanel::BuildTarget()
{
    auto* target = new QWidget;
    target->setObjectName(QStringLiteral("ComprTargetPanel"));
    auto* layout = new QGridLayout(target);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    TargetUnitLabel_ = new QLabel(QStringLiteral("Kbytes"));
    TargetUnitLabel_->setObjectName(QStringLiteral("TargetUnitLabel"));
    TargetEdit_ = new QLineEdit(QStringLiteral("100"));
    TargetEdit_->setObjectName(QStringLiteral("ComprRatioEdit"));
    TargetEdit_->setAccessibleName(QStringLiteral("Target value"));
    // Four characters cap a typed target at 9999.
    TargetEdit_->setMaxLength(4);
    // Wide enough for five digits plus a 10-pixel margin.
    TargetEdit_->setFixedWidth(TargetEdit_->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 10);
    TargetEdit_->setFocusPolicy(Qt::StrongFocus);
    TargetUnitLabel_->setBuddy(TargetEdit_);
    // textEdited fires only for user typing, so the setText calls in ShowTarget and OnUnitChosen
    // never come back here.
    connect(TargetEdit_, &QLineEdit::textEdited, this, &TCompressionPanel::OnTargetEdited);

    TargetUnitCombo_ = new QComboBox;
    TargetUnitCombo_->setObjectName(QStringLiteral("TargetUnitCombo"));
    TargetUnitCombo_->setAccessibleName(QStringLiteral("Target unit"));
    // Index 0 is the file size and 1 the ratio; OnUnitChosen and ShowTarget map the target kind to
    // these indices.
    TargetUnitCombo_->addItems({QStringLiteral("File Size"), QStringLiteral("Compression Ratio")});
    TargetUnitCombo_->setFocusPolicy(Qt::StrongFocus);
    connect(TargetUnitCombo_, &QComboBox::currentIndexChanged, this, &TCompressionPanel::OnUnitChosen);

    HoldTargetButton_ = MakePanelButton(QStringLiteral("Hold Target Value"), QStringLiteral("Hold Target Value"),
                                        QStringLiteral("HoldTargetValueBtn"));
    HoldTargetButton_->setCheckable(true);
    connect(HoldTargetButton_, &QToolButton::toggled, this, &TCompressionPanel::OnHoldToggled);

    layout->addWidget(TargetUnitCombo_, 0, 0, 1, 2);
    layout->addWidget(TargetEdit_, 1, 1);
    layout->addWidget(TargetUnitLabel_, 1, 0, Qt::AlignRight);
    layout->addWidget(HoldTargetButton_, 2, 0, 1, 2);
    layout->setRowStretch(3, 1);
    return target;
}

// LevelWasUsable_ is seeded from the new window before Refresh. Otherwise ApplyEnabling could
// treat its levels as newly returned and overwrite their stored values with a partner's.
void TCompressionPanel::Bind(TImageForm* window)
{
    Binding_.Bind(window, this, [this] { Refresh(); });
    for (int level = 0; level < LevelCount; ++level)
        LevelWasUsable_[level] = LevelUsable(static_cast<TLevel>(level));
    Refresh();
}

// Updating_ is restored to its previous value rather than cleared, so a nested Refresh leaves an
// outer one still guarded.
void TCompressionPanel::Refresh()
{
    const bool updating = Updating_;
    Updating_ = true;
    // Without a window the sliders keep their last values; only enabling and highlights are
    // updated.
    if (Binding_.Window() != nullptr) {
        ShowLevels();
        ShowBands();
        ShowTarget();
    }
    ApplyEnabling();
    UpdateHighlights();
    Updating_ = updating;
}

TSettingsArea TCompressionPanel::CurrentTab() const
{
    return Tabs_->currentIndex() == 1 ? TSettingsArea::Selected : TSettingsArea::Base;
}

void TCompressionPanel::SetCurrentTab(TSettingsArea area)
{
    Tabs_->setCurrentIndex(static_cast<int>(area));
}

// Returns early when nothing changes, so the signal is emitted only on a real change of
// visibility.
void TCompressionPanel::SetEqualizerVisible(bool visible)
{
    if (visible == EqualizerVisible_)
        return;
    EqualizerVisible_ = visible;
    Equalizer_->setVisible(visible);
    EqualizerHideButton_->setText(visible ? QStringLiteral("<") : QStringLiteral(">"));
    const QString description = visible ? QStringLiteral("Hide the equalizer") : QStringLiteral("Show the equalizer");
    EqualizerHideButton_->setToolTip(description);
    EqualizerHideButton_->setAccessibleName(description);
    emit EqualizerVisibleChanged(visible);
}

void TCompressionPanel::SetTabsVisible(bool visible)
{
    if (visible == TabsVisible_)
        return;
    TabsVisible_ = visible;
    Tabs_->setVisible(visible);
    TabsHideButton_->setText(visible ? QStringLiteral("<") : QStringLiteral(">"));
    const QString description = visible ? QStringLiteral("Hide the tab strip") : QStringLiteral("Show the tab strip");
    TabsHideButton_->setToolTip(description);
    TabsHideButton_->setAccessibleName(description);
    emit TabsVisibleChanged(visible);
}

// Highlights follow every move, including programmatic ones. Storing and tying only happen for
// user moves. For example, moving BaseLuma to 30 while the base levels are tied sets BaseChroma to
// 30. BaseChroma's handler then sets BaseLuma to 30, which it already holds, so no further
// valueChanged follows and the exchange stops.
void TCompressionPanel::OnLevelMoved(TLevel level, int position)
{
    UpdateHighlights();
    if (Updating_ || Binding_.Window() == nullptr)
        return;
    StoreLevel(level, position);
    if (level != Threshold) {
        const TSettingsArea area = level <= BaseChroma ? TSettingsArea::Base : TSettingsArea::Selected;
        // Luma and chroma sit next to each other, luma first.
        const auto partner = static_cast<TLevel>(level % 2 == 0 ? level + 1 : level - 1);
        if (Binding_.Window()->LevelsTied(area) && LevelUsable(partner))
            Levels_[partner].Slider->setValue(position);
    }
}

// Tying copies luma onto chroma, never the reverse. The chroma slider's own handler then stores
// the copied value.
void TCompressionPanel::OnTieToggled(TSettingsArea area, bool tied)
{
    if (Updating_ || Binding_.Window() == nullptr)
        return;
    Binding_.Window()->SetLevelsTied(area, tied);
    const TLevel luma = area == TSettingsArea::Base ? BaseLuma : SelectedLuma;
    const auto chroma = static_cast<TLevel>(luma + 1);
    if (tied && LevelUsable(chroma))
        Levels_[chroma].Slider->setValue(Levels_[luma].Slider->value());
}

void TCompressionPanel::OnBandMoved(int band, int position)
{
    UpdateHighlights();
    if (Updating_ || Binding_.Window() == nullptr)
        return;
    // The bands edited are always those of the area on the shown tab.
    const TSettingsArea area = CurrentTab();
    const int8_t value = BandOfPosition(position);
    Change([&](TJPEGImage& document) {
        TAreaLevels levels = document.Settings().Levels(area);
        if (levels.Bands[band] == value)
            return false;
        levels.Bands[band] = value;
        document.ChangeSettings()->SetLevels(area, levels);
        return true;
    });
}

void TCompressionPanel::OnTargetEdited(const QString& text)
{
    if (Updating_ || Binding_.Window() == nullptr)
        return;
    // Text that ParseTargetText rejects is left in the edit and changes nothing.
    const std::optional<int32_t> value = ParseTargetText(text.toStdString());
    if (!value)
        return;
    Change([&](TJPEGImage& document) {
        if (document.TargetValue() == *value)
            return false;
        if (document.Settings().TargetKind() == TTargetKind::Ratio)
            document.SetRatio(static_cast<float>(*value));
        else
            document.SetTargetSize(*value);
        // The target changes the result only while it is held, so an unheld edit is stored without
        // reporting a change.
        return document.Settings().TargetHeld();
    });
}

void TCompressionPanel::OnUnitChosen(int index)
{
    // The unit label is updated even while Updating_ is set, so ShowTarget's change of the combo
    // keeps the label in step.
    TargetUnitLabel_->setText(index == 1 ? QStringLiteral("1:") : QStringLiteral("Kbytes"));
    if (Updating_ || Binding_.Window() == nullptr)
        return;
    const TTargetKind kind = index == 1 ? TTargetKind::Ratio : TTargetKind::FileSize;
    Change([&](TJPEGImage& document) {
        if (document.Settings().TargetKind() == kind)
            return false;
        document.ChangeSettings()->SetTargetKind(kind);
        // Another kind of target changes the result only while the target is held.
        return document.Settings().TargetHeld();
    });
    // Shows the value the document now holds for the new kind.
    TargetEdit_->setText(QString::number(Binding_.Window()->Document().TargetValue()));
}

// Holding opens or closes the target edit and combo and alters the highlights, hence the two calls
// after the change.
void TCompressionPanel::OnHoldToggled(bool held)
{
    if (Updating_ || Binding_.Window() == nullptr)
        return;
    Change([&](TJPEGImage& document) {
        if (document.Settings().TargetHeld() == held)
            return false;
        document.ChangeSettings()->SetTargetHeld(held);
        return true;
    });
    ApplyEnabling();
    UpdateHighlights();
}

// Refresh is needed because the equalizer shows the bands of the chosen area and is enabled by the
// tab.
void TCompressionPanel::OnTabChosen(int index)
{
    Pages_->setCurrentIndex(index);
    Refresh();
    emit CurrentTabChanged(CurrentTab());
}

void TCompressionPanel::ResetGroup(int group)
{
    if (Binding_.Window() == nullptr)
        return;
    // The result of ResetParameterGroup decides whether DocumentChanged is emitted.
    Change([&](TJPEGImage& document) { return document.ResetParameterGroup(group); });
    // Reloads every control, since the reset happens in the document and not through the sliders.
    Refresh();
}

// Threshold positions are stored as they are, and other levels through QualityOfPosition. Unlike
// OnLevelMoved it ignores Updating_, so ApplyEnabling can store during a Refresh. Equal values are
// skipped.
void TCompressionPanel::StoreLevel(TLevel level, int position)
{
    const auto value = static_cast<uint8_t>(level == Threshold ? position : QualityOfPosition(position));
    Change([&](TJPEGImage& document) {
        if (StoredLevel(document.Settings(), level) == value)
            return false;
        if (level == Threshold) {
            document.ChangeSettings()->Profile().SelThreshold = value;
            return true;
        }
        TAreaLevels levels = document.Settings().Levels(AreaOfLevel(level));
        QualityOf(levels, level) = value;
        document.ChangeSettings()->SetLevels(AreaOfLevel(level), levels);
        return true;
    });
}

// The panel edits only in the Compression interface mode with a document in Free compression mode.
bool TCompressionPanel::PanelUsable() const
{
    return Binding_.Window() != nullptr && Binding_.Window()->InterfaceMode() == TInterfaceMode::Compression &&
           Binding_.Window()->Document().Settings().Profile().CompressionMode == cmFree;
}

// Base luma is handed to the equalizer under full control, base chroma is unused for greyscale,
// and the three selected-area sliders need selective compression.
bool TCompressionPanel::LevelUsable(TLevel level) const
{
    if (!PanelUsable())
        return false;
    const TJPEGProfile& profile = Binding_.Window()->Document().Settings().Profile();
    switch (level) {
    case BaseLuma: return !profile.EqualizerFullControl;
    case BaseChroma: return !profile.Grayscale;
    default: return profile.SelectiveCompression;
    }
}

// Runs under Updating_, so neither the slider changes nor the tie buttons' toggles are written
// back.
void TCompressionPanel::ShowLevels()
{
    const TDocumentSettings& settings = Binding_.Window()->Document().Settings();
    for (int level = 0; level < LevelCount; ++level) {
        const uint8_t stored = StoredLevel(settings, level);
        Levels_[level].Slider->setValue(level == Threshold ? stored : PositionOfQuality(stored));
    }
    for (int area = 0; area < 2; ++area)
        TieButtons_[area]->setChecked(Binding_.Window()->LevelsTied(static_cast<TSettingsArea>(area)));
}

void TCompressionPanel::ShowBands()
{
    // Shows the bands of the current tab's area, which OnTabChosen relies on.
    const TEqualizerBands bands = Binding_.Window()->Document().Settings().Levels(CurrentTab()).Bands;
    for (int band = 0; band < kBandCount; ++band)
        Bands_[band]->setValue(PositionOfBand(bands[band]));
}

void TCompressionPanel::ShowTarget()
{
    const TJPEGImage& document = Binding_.Window()->Document();
    HoldTargetButton_->setChecked(document.Settings().TargetHeld());
    TargetUnitCombo_->setCurrentIndex(document.Settings().TargetKind() == TTargetKind::Ratio ? 1 : 0);
    TargetEdit_->setText(QString::number(document.TargetValue()));
}

// The Selected page and its tie and reset buttons also need selective compression. The target
// edit, combo and unit label open only while the target is held.
void TCompressionPanel::ApplyEnabling()
{
    const bool usable = PanelUsable();
    const bool selective = usable && Binding_.Window()->Document().Settings().Profile().SelectiveCompression;
    Tabs_->setEnabled(usable);
    Pages_->setEnabled(usable);
    SelectedPage_->setEnabled(selective);
    for (int level = 0; level < LevelCount; ++level) {
        const auto current = static_cast<TLevel>(level);
        const bool levelUsable = LevelUsable(current);
        Levels_[level].SetEnabled(levelUsable);
        // A level that comes back while tied follows its partner, as a move of the partner
        // would have taken it along meanwhile.
        if (levelUsable && !LevelWasUsable_[level] && current != Threshold) {
            const TSettingsArea area = current <= BaseChroma ? TSettingsArea::Base : TSettingsArea::Selected;
            const auto partner = static_cast<TLevel>(level % 2 == 0 ? level + 1 : level - 1);
            if (Binding_.Window()->LevelsTied(area) && LevelUsable(partner)) {
                Levels_[level].Slider->setValue(Levels_[partner].Slider->value());
                // The store is made directly because inside Refresh Updating_ stops OnLevelMoved
                // from saving the followed value.
                StoreLevel(current, Levels_[level].Slider->value());
            }
        }
        // Remembered so that the next call can tell a level that has just become usable.
        LevelWasUsable_[level] = levelUsable;
    }
    TieButtons_[0]->setEnabled(usable);
    TieButtons_[1]->setEnabled(selective);
    SelectedResetButton_->setEnabled(selective);
    BaseResetButton_->setEnabled(usable);
    // On the Selected tab the equalizer edits selected-area bands, so it also needs selective
    // compression.
    Equalizer_->setEnabled(usable && (CurrentTab() == TSettingsArea::Base || selective));
    HoldTargetButton_->setEnabled(usable);
    const bool targetOpen = usable && Binding_.Window()->Document().Settings().TargetHeld();
    TargetEdit_->setEnabled(targetOpen);
    TargetUnitCombo_->setEnabled(targetOpen);
    TargetUnitLabel_->setEnabled(targetOpen);
}

// Also runs without a window: the profile is then null and `held` and `fullControl` are false.
void TCompressionPanel::UpdateHighlights()
{
    const TJPEGProfile* profile =
        Binding_.Window() != nullptr ? &Binding_.Window()->Document().Settings().Profile() : nullptr;
    const bool held = Binding_.Window() != nullptr && Binding_.Window()->Document().Settings().TargetHeld();
    const bool fullControl = profile != nullptr && profile->EqualizerFullControl;
    for (const TLevel level : {BaseLuma, BaseChroma}) {
        const TLevel other = level == BaseLuma ? BaseChroma : BaseLuma;
        Levels_[level].Slider->SetHighlight(BaseLevelHighlight(Levels_[level].Slider->value(), held,
                                                               Levels_[other].Slider->value(), LevelUsable(other)));
    }
    // Selected-area sliders and the threshold highlight from the minimum up to their value.
    for (int level : {SelectedLuma, SelectedChroma, Threshold})
        Levels_[level].Slider->SetHighlight({kLevelMinPosition, Levels_[level].Slider->value()});
    for (THighlightSlider* band : Bands_)
        band->SetHighlight(BandHighlight(band->value(), fullControl, held));
}

// Dereferences the bound window; every caller first checks that one is bound or that a level is
// usable, which implies one.
void TCompressionPanel::Change(const std::function<bool(TJPEGImage&)>& change)
{
    if (EditWindowDocument(*Binding_.Window(), change))
        emit DocumentChanged(Binding_.Window());
}

}  // namespace lumbrisk
