// The Compression panel on an image window: slider positions stored as levels, ties, resets,
// the equalizer's band sets, the typed target, which edits reach the window as changes, and
// which controls are enabled.
#include <functional>
#include <memory>

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

#include "batch/preferences.h"
#include "common/headless_message_boxes.h"
#include "common/settings_store.h"
#include "editor/compression_panel.h"
#include "editor/highlight_slider.h"
#include "editor/image_form.h"
#include "editor/main_window.h"
#include "editor/qt_main_thread_calls.h"
#include "engine/profile.h"
#include "tests/editor/editor_test_support.h"
#include "tests/editor/image_test_support.h"
#include "tests/editor/qt_test_registry.h"

// Lets QTest::addColumn<TTargetKind> and QFETCH carry the target kind as a data-row value in
// TypedTargets_data.
Q_DECLARE_METATYPE(lumbrisk::TTargetKind)

namespace lumbrisk {

namespace {

// An image window with no picture (the panel edits only its settings) and the panel bound to it,
// the base levels at quality 50 and the window's changes forgotten.
TPrefsRecord PreferencesTied(bool connectedLevels)
{
    // Only the tie preference is set; every other field keeps the record's default, so fixtures
    // differ in this one flag alone.
    TPrefsRecord preferences;
    preferences.ConnectedLevels = connectedLevels;
    return preferences;
}

// Bases are built before members and destroyed after them, so the standalone window exists before
// Panel is constructed and outlives it. Private inheritance keeps the rest of TStandaloneWindow
// out of reach; only Window is re-exposed below.
class TPanelFixture : private testing::TStandaloneWindow {
public:
    // `connectedLevels`: the preference that starts new windows with the base levels tied.
    explicit TPanelFixture(bool connectedLevels = false) : TStandaloneWindow(PreferencesTied(connectedLevels))
    {
        {
            // The inner braces end `change` before Bind, so the panel binds to the settings as
            // they stand once this edit block is over.
            auto change = Window->Document().ChangeSettings();
            TJPEGProfile& profile = change->Profile();
            profile.CompressionMode = cmFree;
            // A stored quality of 50 appears as slider position 51, because quality sliders show
            // 101 minus the level (51 = 101 - 50).
            profile.LumQuality = profile.ChromQuality = 50;
            profile.SelLumQuality = profile.SelChromQuality = 50;
            profile.SelThreshold = 50;
            // All-zero bands are neutral; a band slider shows 50 minus the stored value, so each
            // band starts at position 50.
            profile.QualityEqualizerBand = {};
            profile.SelQualityEqualizerBand = {};
            profile.EqualizerFullControl = false;
            profile.Grayscale = false;
            profile.SelectiveCompression = false;
        }
        // Binding after the profile is set makes the panel's first display show these levels
        // rather than the window's defaults.
        Panel.Bind(Window.get());
        // Clears whatever the setup above reported, so every test starts with HasChanges() false
        // and only its own edits count.
        Window->MarkChanged(false);
    }

    // Writes here go straight to the document, as a menu command would; the panel learns of them
    // only through Refresh().
    TJPEGProfile& EditProfile() { return Window->Document().ChangeSettings()->Profile(); }
    // Read-only view used by the checks, so reading a level never opens a settings change.
    const TJPEGProfile& Profile() const { return Window->Document().Settings().Profile(); }
    // The document changed elsewhere (a menu command): the panel is set again, nothing reported.
    void SetSelective(bool on)
    {
        // Sets the flag behind the panel's back and then refreshes, so nothing is reported to the
        // window as an edit.
        EditProfile().SelectiveCompression = on;
        Panel.Refresh();
    }

    // Defaults to QWidget for checks that need only enabled state or visibility.
    template <class WidgetType = QWidget>
    WidgetType* Find(const char* name)
    {
        // Searches all descendants by object name; qFatal below aborts the run on a missing name
        // instead of letting the test dereference null.
        auto* widget = Panel.findChild<WidgetType*>(QLatin1String(name));
        if (widget == nullptr)
            qFatal("no control %s", name);
        return widget;
    }

    using TStandaloneWindow::Window;
    // Declared after the inherited window, so constructed after it and destroyed before it.
    TCompressionPanel Panel;
};

// Sends a real press and release at the centre, so the click goes through the widget's mouse
// handling as a user's would.
void Click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Index 0 is the base tab and 1 the selected tab; a failed QCOMPARE here returns only from this
// helper, not from the calling test.
void ChooseTab(TPanelFixture& fixture, int index)
{
    auto* tabs = fixture.Find<QTabBar>("ComprTabControl");
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    QCOMPARE(tabs->currentIndex(), index);
}

}  // namespace

class TCompressionPanelTest : public QObject {
    Q_OBJECT

private slots:
    void SliderPositionsAreStoredAsLevels_data();
    void SliderPositionsAreStoredAsLevels();
    void ResetShowsTheDefaultLevels();
    void TiedLevelsFollowEachOtherWhileBothApply();
    void TypedTargets_data();
    void TypedTargets();
    void OnlyRealChangesReachTheWindow();
    void EnablingRules_data();
    void EnablingRules();
    void BandsGoToTheCurrentTabsSet();
    void HideButtonsToggleTheirParts();
    void OnTheMainWindowItEditsTheActiveWindow();
};

// Each row gives the slider, how it is moved, the position it ends at, which level it writes and
// the value stored.
void TCompressionPanelTest::SliderPositionsAreStoredAsLevels_data()
{
    QTest::addColumn<QString>("slider");
    QTest::addColumn<int>("key");  // 0: the position is set through the slider
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("level");  // LumQuality, ChromQuality, SelLumQuality, SelChromQuality, SelThreshold
    QTest::addColumn<int>("stored");

    // Home takes the slider to its first position, 1, which stores 101 - 1 = 100.
    QTest::newRow("luma at its first position is the best quality")
        << "LumTrackBar" << int(Qt::Key_Home) << 1 << 0 << 100;
    QTest::newRow("luma at its last position is the worst") << "LumTrackBar" << int(Qt::Key_End) << 100 << 0 << 1;
    // Set directly to 30, chroma stores 101 - 30 = 71.
    QTest::newRow("chroma") << "ChromTrackBar" << 0 << 30 << 1 << 71;
    QTest::newRow("selected luma") << "SLumTrackBar" << int(Qt::Key_Home) << 1 << 2 << 100;
    QTest::newRow("selected chroma") << "SChromTrackBar" << int(Qt::Key_End) << 100 << 3 << 1;
    // Unlike the qualities, the threshold is not inverted: position 37 stores 37.
    QTest::newRow("threshold is stored as it stands") << "SThresholdTrackBar" << 0 << 37 << 4 << 37;
}

void TCompressionPanelTest::SliderPositionsAreStoredAsLevels()
{
    QFETCH(QString, slider);
    QFETCH(int, key);
    QFETCH(int, position);
    QFETCH(int, level);
    QFETCH(int, stored);
    TPanelFixture fixture;
    // Selective compression must be on, or the selected-tab sliders stay disabled (see
    // EnablingRules).
    fixture.SetSelective(true);
    // Levels 2 to 4 live on the selected tab, index 1.
    if (level >= 2)
        ChooseTab(fixture, 1);
    auto* control = fixture.Find<QSlider>(slider.toLatin1().constData());
    QVERIFY(control->isEnabled());
    // A key press exercises keyboard handling; key 0 sets the value programmatically.
    if (key != 0)
        QTest::keyClick(control, Qt::Key(key));
    else
        control->setValue(position);

    QCOMPARE(control->value(), position);
    const TJPEGProfile& profile = fixture.Profile();
    // Indexed by the `level` column, so the array order must match the comment on that column.
    const uint8_t levels[] = {profile.LumQuality, profile.ChromQuality, profile.SelLumQuality, profile.SelChromQuality,
                              profile.SelThreshold};
    QCOMPARE(int(levels[level]), stored);
    // Each slider's box shares its name with "TrackBar" replaced by "Edit", e.g. SLumTrackBar to
    // SLumEdit; the box shows the position, not the stored level.
    const QString box = QString(slider).replace(QLatin1String("TrackBar"), QLatin1String("Edit"));
    QCOMPARE(fixture.Find<QLineEdit>(box.toLatin1().constData())->text(), QString::number(position));
    QVERIFY(fixture.Window->HasChanges());
}

void TCompressionPanelTest::ResetShowsTheDefaultLevels()
{
    // Group reset sets qualities of 50, which the sliders show as 51; the threshold goes back to 50.
    TPanelFixture fixture;
    fixture.SetSelective(true);
    ChooseTab(fixture, 1);
    fixture.Find<QSlider>("SLumTrackBar")->setValue(10);
    fixture.Find<QSlider>("SChromTrackBar")->setValue(90);
    fixture.Find<QSlider>("SThresholdTrackBar")->setValue(5);
    // Clearing here proves the reset itself reports the change checked below.
    fixture.Window->MarkChanged(false);

    Click(fixture.Find<QToolButton>("SComprResetBtn"));
    // Reset stores quality 50, shown as 101 - 50 = 51.
    QCOMPARE(fixture.Find<QSlider>("SLumTrackBar")->value(), 51);
    QCOMPARE(fixture.Find<QSlider>("SChromTrackBar")->value(), 51);
    QCOMPARE(fixture.Find<QSlider>("SThresholdTrackBar")->value(), 50);
    QCOMPARE(fixture.Find<QLineEdit>("SLumEdit")->text(), QString("51"));
    QCOMPARE(int(fixture.Profile().SelLumQuality), 50);
    QVERIFY(fixture.Window->HasChanges());

    fixture.Find<QSlider>("LumTrackBar")->setValue(3);
    // click() emits the button's signal without a mouse event, so the hidden button can still be
    // exercised.
    fixture.Find<QToolButton>("ComprResetBtn")->click();  // kept hidden; the menu resets the base levels
    QCOMPARE(fixture.Find<QSlider>("LumTrackBar")->value(), 51);
    QCOMPARE(int(fixture.Profile().LumQuality), 50);
}

void TCompressionPanelTest::TiedLevelsFollowEachOtherWhileBothApply()
{
    TPanelFixture fixture;
    auto* luma = fixture.Find<QSlider>("LumTrackBar");
    auto* chroma = fixture.Find<QSlider>("ChromTrackBar");
    auto* tie = fixture.Find<QToolButton>("LumChromSyncBtn");
    QCOMPARE(tie->toolTip(), QString("Tie/untie Luma and Chroma compression values"));
    // Position 20 stores quality 81; chroma at 70 stores 31, so the tie below has something to
    // copy.
    luma->setValue(20);
    chroma->setValue(70);

    // Tying copies luma to chroma.
    Click(tie);
    QVERIFY(fixture.Window->LevelsTied(TSettingsArea::Base));
    QCOMPARE(chroma->value(), 20);
    // Chroma takes luma's position 20, so it stores 101 - 20 = 81.
    QCOMPARE(int(fixture.Profile().ChromQuality), 81);

    // Moving chroma takes luma along.
    QTest::keyClick(chroma, Qt::Key_Right);
    // Right moves chroma to 21; tied luma follows to 21 and stores 101 - 21 = 80.
    QCOMPARE(luma->value(), 21);
    QCOMPARE(int(fixture.Profile().LumQuality), 80);

    // In Full Control luma is disabled and chroma no longer pulls it.
    fixture.EditProfile().EqualizerFullControl = true;
    fixture.Panel.Refresh();
    QVERIFY(!luma->isEnabled());
    QVERIFY(!fixture.Find("LumEdit")->isEnabled());
    // Chroma moves to 60, but luma is disabled, so it keeps position 21 and quality 80.
    chroma->setValue(60);
    QCOMPARE(luma->value(), 21);
    QCOMPARE(int(fixture.Profile().LumQuality), 80);

    // Enabled again while tied, luma takes chroma's position.
    fixture.EditProfile().EqualizerFullControl = false;
    fixture.Panel.Refresh();
    QVERIFY(luma->isEnabled());
    QCOMPARE(luma->value(), 60);
    // Re-enabled while tied, luma jumps to chroma's 60 and stores 101 - 60 = 41.
    QCOMPARE(int(fixture.Profile().LumQuality), 41);

    // Greyscale disables chroma; luma then moves alone.
    fixture.EditProfile().Grayscale = true;
    fixture.Panel.Refresh();
    QVERIFY(!chroma->isEnabled());
    QVERIFY(luma->isEnabled());
    // Luma moves to 5 while chroma, disabled by greyscale, keeps 60.
    luma->setValue(5);
    QCOMPARE(chroma->value(), 60);

    // Untied, the sliders move alone.
    fixture.EditProfile().Grayscale = false;
    fixture.Panel.Refresh();
    // Still tied, re-enabled chroma takes luma's position 5.
    QCOMPARE(chroma->value(), 5);
    Click(tie);
    QVERIFY(!fixture.Window->LevelsTied(TSettingsArea::Base));
    luma->setValue(90);
    QCOMPARE(chroma->value(), 5);

    // A window starts with the base levels tied as the preferences say, the selected ones untied.
    TPanelFixture connected(true);
    QVERIFY(connected.Find<QToolButton>("LumChromSyncBtn")->isChecked());
    QVERIFY(!connected.Find<QToolButton>("SLumChromSyncBtn")->isChecked());
    QVERIFY(connected.Window->LevelsTied(TSettingsArea::Base));
    QVERIFY(!connected.Window->LevelsTied(TSettingsArea::Selected));
}

// Every row starts from a target of 7, so the `changed` column tells whether the final text moved
// it.
void TCompressionPanelTest::TypedTargets_data()
{
    QTest::addColumn<TTargetKind>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("changed");

    // The typed text is parsed by ParseTargetText, which clamps to at least 1, so "0" gives 1.
    QTest::newRow("zero ratio becomes 1") << TTargetKind::Ratio << "0" << 1 << true;
    // Typed key by key, "1", "12", "12." and "12.6" give 1, 12, 12 and 13; the last wins.
    QTest::newRow("ratio rounds") << TTargetKind::Ratio << "12.6" << 13 << true;
    QTest::newRow("size rounds") << TTargetKind::FileSize << "12.6" << 13 << true;
    QTest::newRow("zero size becomes 1") << TTargetKind::FileSize << "0" << 1 << true;
    // "a", "ab" and "abc" all fail to parse, so the target stays 7 and nothing is reported.
    QTest::newRow("not a number leaves the target") << TTargetKind::Ratio << "abc" << 7 << false;
    // After the box is cleared, the empty text fails to parse and "7" equals the current value, so
    // no change is reported.
    QTest::newRow("the same value is no change") << TTargetKind::FileSize << "7" << 7 << false;
}

void TCompressionPanelTest::TypedTargets()
{
    QFETCH(TTargetKind, kind);
    QFETCH(QString, typed);
    QFETCH(int, target);
    QFETCH(bool, changed);
    TPanelFixture fixture;
    TJPEGImage& document = fixture.Window->Document();
    // The kind is set through a settings change and the value through the document, before the
    // panel is refreshed to show both.
    document.ChangeSettings()->SetTargetKind(kind);
    if (kind == TTargetKind::Ratio)
        document.SetRatio(7);
    else
        document.SetTargetSize(7);
    fixture.Panel.Refresh();
    auto* edit = fixture.Find<QLineEdit>("ComprRatioEdit");
    // The box is editable only while a target is held.
    QVERIFY(!edit->isEnabled());
    Click(fixture.Find<QToolButton>("HoldTargetValueBtn"));
    QVERIFY(document.Settings().TargetHeld());
    QVERIFY(edit->isEnabled());
    QCOMPARE(edit->text(), QString("7"));
    // The unit list shows file size at index 0 and ratio at index 1.
    QCOMPARE(fixture.Find<QComboBox>("TargetUnitCombo")->currentIndex(), kind == TTargetKind::Ratio ? 1 : 0);
    // Holding the target reports a change; clearing it here isolates what typing reports.
    fixture.Window->MarkChanged(false);

    // Empties the box so keyClicks builds the text from nothing.
    edit->clear();
    QTest::keyClicks(edit, typed);
    QCOMPARE(document.Settings().TargetKind(), kind);
    QCOMPARE(document.TargetValue(), target);
    // Each keystroke is read as typed so far; the last one decides.
    QCOMPARE(fixture.Window->HasChanges(), changed);
}

// Each case names an edit and whether the window should see it as a change.
void TCompressionPanelTest::OnlyRealChangesReachTheWindow()
{
    struct TCase {
        const char* Name;
        std::function<void(TPanelFixture&)> Edit;
        bool Reported;
    };
    const TCase cases[] = {
        {"the document set again from elsewhere",
         [](TPanelFixture& fixture) {
             // A document change followed by Refresh updates the panel without reporting.
             fixture.EditProfile().LumQuality = 20;
             fixture.Panel.Refresh();
         },
         false},
        {"luma to its current position",
         [](TPanelFixture& fixture) {
             auto* luma = fixture.Find<QSlider>("LumTrackBar");
             // setValue(1) reports a change, which is cleared next; Home then leaves the slider at
             // 1, so nothing new is reported.
             luma->setValue(1);
             fixture.Window->MarkChanged(false);
             QTest::keyClick(luma, Qt::Key_Home);
         },
         false},
        {"luma moved one step",
         [](TPanelFixture& fixture) { QTest::keyClick(fixture.Find("LumTrackBar"), Qt::Key_Left); }, true},
        {"luma up-down", [](TPanelFixture& fixture) { Click(fixture.Find("LumUp")); }, true},
        {"hold switched on", [](TPanelFixture& fixture) { Click(fixture.Find("HoldTargetValueBtn")); }, true},
        {"unit chosen with no target held",
         [](TPanelFixture& fixture) { fixture.Find<QComboBox>("TargetUnitCombo")->setCurrentIndex(1); }, false},
        {"unit chosen with the target held",
         [](TPanelFixture& fixture) {
             Click(fixture.Find("HoldTargetValueBtn"));
             fixture.Window->MarkChanged(false);
             // The unit switch reports only because a target is held; the case above makes the
             // same switch unheld and expects nothing.
             fixture.Find<QComboBox>("TargetUnitCombo")->setCurrentIndex(1);
         },
         true},
        {"equalizer band moved",
         [](TPanelFixture& fixture) { QTest::keyClick(fixture.Find("EqTrackBar3"), Qt::Key_Up); }, true},
        {"equalizer reset with neutral bands", [](TPanelFixture& fixture) { Click(fixture.Find("EqResetBtn")); },
         false},
        {"tie with equal levels", [](TPanelFixture& fixture) { Click(fixture.Find("LumChromSyncBtn")); }, false},
    };
    // A fresh fixture per case stops one edit from leaking into the next; QFAIL reports the
    // failing case by name.
    for (const TCase& example : cases) {
        TPanelFixture fixture;
        example.Edit(fixture);
        if (fixture.Window->HasChanges() != example.Reported)
            QFAIL(example.Name);
    }
}

void TCompressionPanelTest::EnablingRules_data()
{
    QTest::addColumn<bool>("window");
    QTest::addColumn<bool>("correction");  // the interface's Correction mode
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("selective");
    QTest::addColumn<bool>("held");
    QTest::addColumn<int>("tab");
    // Enabled: tabs, base luma, selected luma, equalizer, hold button, target box and unit list.
    QTest::addColumn<QString>("enabled");

    // With no window bound every control is disabled.
    QTest::newRow("no window") << false << false << 0 << false << false << 0 << "-------";
    QTest::newRow("free, plain") << true << false << int(cmFree) << false << false << 0 << "TL-EH--";
    // On the selected tab without selective compression, the selected sliders and the equalizer
    // are disabled.
    QTest::newRow("free, plain, selected tab") << true << false << int(cmFree) << false << false << 1 << "TL--H--";
    QTest::newRow("free, selective, selected tab") << true << false << int(cmFree) << true << false << 1 << "TLSEH--";
    // Holding the target enables the target box and the unit list.
    QTest::newRow("free, target held") << true << false << int(cmFree) << false << true << 0 << "TL-EHBU";
    // The original and lossless modes disable every control, even with selective compression on
    // and a target held.
    QTest::newRow("original") << true << false << int(cmOriginal) << true << true << 0 << "-------";
    QTest::newRow("lossless") << true << false << int(cmLossless) << true << true << 0 << "-------";
    // Correction mode disables every control under otherwise permissive settings.
    QTest::newRow("correction mode") << true << true << int(cmFree) << true << true << 0 << "-------";
}

void TCompressionPanelTest::EnablingRules()
{
    QFETCH(bool, window);
    QFETCH(bool, correction);
    QFETCH(int, mode);
    QFETCH(bool, selective);
    QFETCH(bool, held);
    QFETCH(int, tab);
    QFETCH(QString, enabled);
    TPanelFixture fixture;
    {
        auto change = fixture.Window->Document().ChangeSettings();
        change->Profile().CompressionMode = static_cast<uint8_t>(mode);
        change->Profile().SelectiveCompression = selective;
        change->SetTargetHeld(held);
    }
    fixture.Window->SetInterfaceMode(correction ? TInterfaceMode::Correction : TInterfaceMode::Compression);
    // The tab is chosen before binding, so Bind applies the enabling rules to that tab.
    fixture.Panel.SetCurrentTab(static_cast<TSettingsArea>(tab));
    // Binding nullptr covers the no-window row.
    fixture.Panel.Bind(window ? fixture.Window.get() : nullptr);

    const char* controls[] = {"ComprTabControl",    "LumTrackBar",    "SLumTrackBar",   "EqTrackBar1",
                              "HoldTargetValueBtn", "ComprRatioEdit", "TargetUnitCombo"};
    const QString letters = QStringLiteral("TLSEHBU");
    QString actual;
    // Builds a string such as "TL-EH--" for a single comparison against the row.
    for (int index = 0; index < 7; ++index)
        actual += fixture.Find(controls[index])->isEnabled() ? letters[index] : QChar('-');
    QCOMPARE(actual, enabled);
}

void TCompressionPanelTest::BandsGoToTheCurrentTabsSet()
{
    TPanelFixture fixture;
    fixture.SetSelective(true);
    auto* band = fixture.Find<THighlightSlider>("EqTrackBar2");
    // Position 30 stores 50 - 30 = 20 in the base set, the set shown on tab 0.
    band->setValue(30);
    QCOMPARE(int(fixture.Profile().QualityEqualizerBand[1]), 20);
    QCOMPARE(int(fixture.Profile().SelQualityEqualizerBand[1]), 0);
    // Adjustment highlights between the neutral middle and the position.
    QCOMPARE(band->Highlight(), (TSliderHighlight{30, 50}));

    ChooseTab(fixture, 1);
    // The selected set's band is 0, shown as position 50.
    QCOMPARE(band->value(), 50);
    band->setValue(80);
    // Position 80 stores 50 - 80 = -30 in the selected set; the base set keeps 20.
    QCOMPARE(int(fixture.Profile().SelQualityEqualizerBand[1]), -30);
    QCOMPARE(int(fixture.Profile().QualityEqualizerBand[1]), 20);

    // The reset clears the shown tab's bands only.
    Click(fixture.Find("EqResetBtn"));
    QCOMPARE(int(fixture.Profile().SelQualityEqualizerBand[1]), 0);
    QCOMPARE(band->value(), 50);
    ChooseTab(fixture, 0);
    // Back on the base tab the band shows its stored 20 as position 30 again, untouched by the
    // reset.
    QCOMPARE(band->value(), 30);
    QCOMPARE(int(fixture.Profile().QualityEqualizerBand[1]), 20);

    // Full Control highlights from the position to the top of the range.
    fixture.EditProfile().EqualizerFullControl = true;
    fixture.Panel.Refresh();
    // Matches BandHighlight with Full Control on and no held target: from the position to 100.
    QCOMPARE(band->Highlight(), (TSliderHighlight{30, 100}));
}

void TCompressionPanelTest::HideButtonsToggleTheirParts()
{
    TPanelFixture fixture;
    // The panel must be shown, or isVisible() is false for every child whatever the hide buttons
    // do.
    fixture.Panel.show();
    QSignalSpy equalizerSpy(&fixture.Panel, &TCompressionPanel::EqualizerVisibleChanged);
    QSignalSpy tabsSpy(&fixture.Panel, &TCompressionPanel::TabsVisibleChanged);
    auto* tabsButton = fixture.Find<QToolButton>("ComprTabHideBtn");
    // "<" means the tabs are shown; it becomes ">" while they are hidden.
    QCOMPARE(tabsButton->text(), QString("<"));

    Click(tabsButton);
    QVERIFY(!fixture.Panel.TabsVisible());
    QVERIFY(!fixture.Find("ComprTabControl")->isVisible());
    QCOMPARE(tabsButton->text(), QString(">"));
    Click(fixture.Find("ComprEqHideBtn"));
    QVERIFY(!fixture.Panel.EqualizerVisible());
    QVERIFY(!fixture.Find("EqTrackBar1")->isVisible());
    // Each button emits its own signal exactly once per toggle.
    QCOMPARE(int(tabsSpy.size()), 1);
    QCOMPARE(int(equalizerSpy.size()), 1);
    // The signal's first argument carries the new visibility.
    QCOMPARE(equalizerSpy.front().front().toBool(), false);

    Click(tabsButton);
    QVERIFY(fixture.Panel.TabsVisible());
    QCOMPARE(tabsButton->text(), QString("<"));
}

void TCompressionPanelTest::OnTheMainWindowItEditsTheActiveWindow()
{
    // A scratch area holds the settings file the main form reads.
    testing::TEditorScratch scratch;
    testing::WritePreferences(scratch);
    TSettingsStore store(scratch.SettingsFile());
    THeadlessMessageBoxes boxes;
    TMainForm form(store, boxes, {"lumbrisk"});
    form.show();
    // OpenAndProcess returns the new image window, or null if it could not be opened.
    TImageForm* first = testing::OpenAndProcess(form, (testing::kSamples / "meadow.png").string());
    QVERIFY(first != nullptr);
    auto* panel = form.findChild<TCompressionPanel*>();
    QVERIFY(panel != nullptr);
    // The panel follows the active window through queued work, so the check is retried until it
    // holds.
    QTRY_COMPARE(panel->Window(), first);
    auto* luma = panel->findChild<QSlider*>(QStringLiteral("LumTrackBar"));
    QVERIFY(luma->isEnabled());
    // Position 51 is quality 50.
    QCOMPARE(luma->value(), 51);

    // The worst quality: the window compresses again, into a smaller result.
    const int64_t before = first->ResultSize();
    luma->setFocus();
    // End takes luma to position 100, storing quality 101 - 100 = 1.
    QTest::keyClick(luma, Qt::Key_End);
    QCOMPARE(int(first->Document().Settings().Profile().LumQuality), 1);
    // Waits until processing is done, the change has been consumed, and the result is smaller than
    // before.
    QTRY_VERIFY_WITH_TIMEOUT(!first->Busy() && !first->HasChanges() && first->ResultSize() < before,
                             testing::kProcessWait);

    // Another window: the panel edits that one and shows its levels.
    TImageForm* second = testing::OpenAndProcess(form, (testing::kSamples / "harbour.jpg").string());
    QVERIFY(second != nullptr);
    // Opening another window makes it active, and the panel rebinds to it.
    QTRY_COMPARE(panel->Window(), second);
    QCOMPARE(luma->value(), 51);
    QTest::keyClick(luma, Qt::Key_Home);
    QCOMPARE(int(second->Document().Settings().Profile().LumQuality), 100);
    // Editing the second window leaves the first window's quality at 1.
    QCOMPARE(int(first->Document().Settings().Profile().LumQuality), 1);
}

}  // namespace lumbrisk

// Registers the test class with the Qt test registry so it runs in the test binary.
LUMBRISK_QT_TEST(lumbrisk::TCompressionPanelTest)
#include "compression_panel_test.moc"
