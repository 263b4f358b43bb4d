// The Image Prefiltering panel on an image window: levels stored per kind, one filter per area,
// which switches reach the window as changes, the reset, which controls are enabled, and the tab
// strip shared with the Compression panel.
#include <functional>
#include <memory>

#include <QLineEdit>
#include <QSlider>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

#include "batch/preferences.h"
#include "common/headless_message_boxes.h"
#include "common/settings_store.h"
#include "editor/compression_panel.h"
#include "editor/image_form.h"
#include "editor/main_window.h"
#include "editor/prefilter_panel.h"
#include "editor/qt_main_thread_calls.h"
#include "engine/profile.h"
#include "tests/editor/editor_test_support.h"
#include "tests/editor/image_test_support.h"
#include "tests/editor/qt_test_registry.h"

namespace lumbrisk {

namespace {

// Indexed by kind minus one (1 Unsharp through 5 Smooth); control names are these stems plus
// "Btn", "TrackBar" or "Edit".
constexpr const char* kStems[] = {"Unsharp", "LumaEqualize", "NoiseRemove", "RangeEqualize", "Smooth"};

// An image window with no picture, free compression, no filter in either area, and the panel
// bound to it with the window's changes forgotten.
class TPanelFixture : private testing::TStandaloneWindow {
public:
    TPanelFixture()
    {
        {
            // The inner braces end `change` before Bind, so the panel is bound to the settings
            // made here.
            auto change = Window->Document().ChangeSettings();
            // Free compression keeps the panel enabled; EnablingRules shows that lossless mode
            // disables every control.
            change->Profile().CompressionMode = cmFree;
            for (const TSettingsArea area : {TSettingsArea::Base, TSettingsArea::Selected}) {
                TAreaLevels levels = change->Levels(area);
                // No filter on, and radius 5, the value the reset restores; Reset sets every
                // kind's strength to 50, the level the tests compare against.
                levels.ActiveFilter = 0;
                levels.FilterRadius = 5;
                change->SetLevels(area, levels);
                change->FilterStrengths(area).Reset();
            }
        }
        Panel.Bind(Window.get());
        // Forgets the setup's edits, so HasChanges reports only what a test does afterwards.
        Window->MarkChanged(false);
    }

    TAreaLevels Levels(TSettingsArea area = TSettingsArea::Base) const
    {
        return Window->Document().Settings().Levels(area);
    }
    int Strength(int kind, TSettingsArea area = TSettingsArea::Base) const
    {
        return Window->Document().Settings().FilterStrengths(area).Of(kind);
    }

    template <class WidgetType = QWidget>
    WidgetType* Find(const QString& name)
    {
        auto* widget = Panel.findChild<WidgetType*>(name);
        if (widget == nullptr)
            qFatal("no control %s", qPrintable(name));
        return widget;
    }
    // Kind is 1 to 5; the button name is the stem plus "Btn", e.g. kind 3 gives "NoiseRemoveBtn".
    QToolButton* Button(int kind) { return Find<QToolButton>(QLatin1String(kStems[kind - 1]) + "Btn"); }
    QSlider* Slider(int kind) { return Find<QSlider>(QLatin1String(kStems[kind - 1]) + "TrackBar"); }

    using TStandaloneWindow::Window;
    // As a member, the panel is built after the TStandaloneWindow base and destroyed before it, so
    // the window outlives the panel bound to it.
    TPrefilterPanel Panel;
};

void Click(QWidget* widget)
{
    // Clicks the widget's centre, where a user's click would land.
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// The pressed buttons as kinds, "-" for none: "3" when only Noise Removing is pressed.
QString Pressed(TPanelFixture& fixture)
{
    QString pressed;
    // Only one button can be on, so the result is a single digit or "-".
    for (int kind = 1; kind <= 5; ++kind)
        if (fixture.Button(kind)->isChecked())
            pressed += QString::number(kind);
    return pressed.isEmpty() ? QStringLiteral("-") : pressed;
}

}  // namespace

class TPrefilterPanelTest : public QObject {
    Q_OBJECT

private slots:
    void MovingALevelStoresItAndSwitchesItsFilterOn_data();
    void MovingALevelStoresItAndSwitchesItsFilterOn();
    void PressingAButtonReleasesTheOthers();
    void WhichEditsReachTheWindow();
    void ResetRestoresTheCurrentTabsDefaults_data();
    void ResetRestoresTheCurrentTabsDefaults();
    void EnablingRules_data();
    void EnablingRules();
    void TheSelectedTabEditsTheSelectedArea();
    void TabsFollowTheCompressionPanel();
};

void TPrefilterPanelTest::MovingALevelStoresItAndSwitchesItsFilterOn_data()
{
    QTest::addColumn<int>("active");  // the filter on before the move
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("position");

    // Each row gives the filter already on (0 for none), the kind whose slider moves and its new
    // position.
    QTest::newRow("unsharp, none on") << 0 << 1 << 80;
    QTest::newRow("luma equalizing, unsharp on") << 1 << 2 << 0;
    QTest::newRow("noise removing to its top") << 0 << 3 << 100;
    QTest::newRow("range equalizing, smoothing on") << 5 << 4 << 20;
    QTest::newRow("smoothing, itself on") << 5 << 5 << 65;
}

void TPrefilterPanelTest::MovingALevelStoresItAndSwitchesItsFilterOn()
{
    QFETCH(int, active);
    QFETCH(int, kind);
    QFETCH(int, position);
    TPanelFixture fixture;
    // Pressing the starting filter counts as a change, so it is forgotten before the move is
    // measured.
    if (active != 0)
        Click(fixture.Button(active));
    fixture.Window->MarkChanged(false);

    // Setting the slider works like dragging it: it stores the strength, makes this kind the
    // active filter, presses its button, enables its slider and copies the value into its edit
    // box.
    fixture.Slider(kind)->setValue(position);
    QCOMPARE(fixture.Strength(kind), position);
    QCOMPARE(fixture.Levels().ActiveFilter, kind);
    QCOMPARE(Pressed(fixture), QString::number(kind));
    QVERIFY(fixture.Slider(kind)->isEnabled());
    QCOMPARE(fixture.Find<QLineEdit>(QLatin1String(kStems[kind - 1]) + "Edit")->text(), QString::number(position));
    // The other kinds keep their levels.
    for (int other = 1; other <= 5; ++other)
        if (other != kind)
            QCOMPARE(fixture.Strength(other), 50);
    QVERIFY(fixture.Window->HasChanges());
}

void TPrefilterPanelTest::PressingAButtonReleasesTheOthers()
{
    TPanelFixture fixture;
    const struct {
        int Kind;
        const char* Pressed;
    } presses[] = {{1, "1"}, {3, "3"}, {5, "5"}, {5, "-"}, {2, "2"}, {4, "4"}};
    for (const auto& press : presses) {
        Click(fixture.Button(press.Kind));
        QCOMPARE(Pressed(fixture), QString::fromLatin1(press.Pressed));
        const int expected = press.Pressed[0] == '-' ? 0 : press.Kind;
        QCOMPARE(fixture.Levels().ActiveFilter, expected);
        for (int kind = 1; kind <= 5; ++kind)
            QCOMPARE(fixture.Slider(kind)->isEnabled(), kind == expected);
    }
    // With the base tab current, the buttons touch only the base area.
    QCOMPARE(fixture.Levels(TSettingsArea::Selected).ActiveFilter, 0);
}

void TPrefilterPanelTest::WhichEditsReachTheWindow()
{
    // Before runs with its changes then forgotten, Edit is measured, and Reported says whether the
    // window must show a change afterwards.
    struct TCase {
        const char* Name;
        std::function<void(TPanelFixture&)> Before;  // its changes forgotten
        std::function<void(TPanelFixture&)> Edit;
        bool Reported;
    };
    // Writes a strength straight into the document and refreshes the panel so that its sliders
    // show it, without going through the controls.
    const auto setLevel = [](int kind, int level) {
        return [kind, level](TPanelFixture& fixture) {
            fixture.Window->Document().ChangeSettings()->FilterStrengths(TSettingsArea::Base).Set(kind, uint8_t(level));
            fixture.Panel.Refresh();
        };
    };
    const auto press = [](int kind) { return [kind](TPanelFixture& fixture) { Click(fixture.Button(kind)); }; };
    const auto then = [](std::function<void(TPanelFixture&)> first, std::function<void(TPanelFixture&)> second) {
        return [first, second](TPanelFixture& fixture) {
            first(fixture);
            second(fixture);
        };
    };
    // By these cases a change is reported only when the effective filtering changes: switching a
    // filter at level 0 on or off, moving to the slider's current value, moving the radius with no
    // filter on, or resetting with none on, reports nothing.
    const TCase cases[] = {
        {"a filter at 50 on", [](TPanelFixture&) {}, press(1), true},
        {"a filter at 50 off", press(1), press(1), true},
        {"a filter at 0 on", setLevel(2, 0), press(2), false},
        {"a filter at 0 off", then(setLevel(2, 0), press(2)), press(2), false},
        {"from a filter at 0 to another at 0", then(then(setLevel(2, 0), setLevel(3, 0)), press(2)), press(3), false},
        {"from a filter at 0 to one at 50", then(setLevel(2, 0), press(2)), press(3), true},
        {"from a filter at 50 to one at 0", then(setLevel(3, 0), press(2)), press(3), true},
        {"the active level to where it is", press(4), [](TPanelFixture& fixture) { fixture.Slider(4)->setValue(50); },
         false},
        {"the active level one step", press(4),
         [](TPanelFixture& fixture) { QTest::keyClick(fixture.Slider(4), Qt::Key_Right); }, true},
        {"the radius with no filter on", [](TPanelFixture&) {},
         [](TPanelFixture& fixture) { fixture.Find<QSlider>("PrefiltRadiusTrackBar")->setValue(2); }, false},
        {"the radius with a filter on", press(5),
         [](TPanelFixture& fixture) { Click(fixture.Find("PrefiltRadiusUp")); }, true},
        {"reset with no filter on", setLevel(1, 90),
         [](TPanelFixture& fixture) { Click(fixture.Find("PrefiltResetBtn")); }, false},
        {"reset with a filter on", press(1), [](TPanelFixture& fixture) { Click(fixture.Find("PrefiltResetBtn")); },
         true},
    };
    // Each case gets a fresh fixture, and the first mismatch fails with that case's name.
    for (const TCase& example : cases) {
        TPanelFixture fixture;
        example.Before(fixture);
        fixture.Window->MarkChanged(false);
        example.Edit(fixture);
        if (fixture.Window->HasChanges() != example.Reported)
            QFAIL(example.Name);
    }
}

void TPrefilterPanelTest::ResetRestoresTheCurrentTabsDefaults_data()
{
    QTest::addColumn<int>("tab");
    QTest::newRow("base") << 0;
    QTest::newRow("selected") << 1;
}

void TPrefilterPanelTest::ResetRestoresTheCurrentTabsDefaults()
{
    QFETCH(int, tab);
    // Tab 0 and 1 cast straight to the base and selected areas; the other area is 1 minus the tab.
    const auto area = static_cast<TSettingsArea>(tab);
    const auto other = static_cast<TSettingsArea>(1 - tab);
    TPanelFixture fixture;
    // The other area has its own filter, which the reset leaves alone.
    fixture.Panel.SetCurrentTab(other);
    fixture.Slider(2)->setValue(10);
    fixture.Panel.SetCurrentTab(area);
    fixture.Slider(1)->setValue(90);
    // The last slider moved picks the active filter, so 7 on kind 3 replaces the unsharp filter at
    // 90.
    fixture.Slider(3)->setValue(7);
    fixture.Find<QSlider>("PrefiltRadiusTrackBar")->setValue(8);
    QCOMPARE(fixture.Levels(area).ActiveFilter, 3);
    QCOMPARE(fixture.Levels(area).FilterRadius, 8);

    // Reset returns this area to no filter, radius 5 and every strength at 50, and the controls
    // follow.
    Click(fixture.Find("PrefiltResetBtn"));
    QCOMPARE(fixture.Levels(area).ActiveFilter, 0);
    QCOMPARE(fixture.Levels(area).FilterRadius, 5);
    QCOMPARE(Pressed(fixture), QString("-"));
    QCOMPARE(fixture.Find<QSlider>("PrefiltRadiusTrackBar")->value(), 5);
    for (int kind = 1; kind <= 5; ++kind) {
        QCOMPARE(fixture.Strength(kind, area), 50);
        QCOMPARE(fixture.Slider(kind)->value(), 50);
    }
    QCOMPARE(fixture.Levels(other).ActiveFilter, 2);
    QCOMPARE(fixture.Strength(2, other), 10);
}

void TPrefilterPanelTest::EnablingRules_data()
{
    // Enabled holds one character per control in the order below, with a letter or digit when
    // enabled and "-" when not.
    QTest::addColumn<bool>("window");
    QTest::addColumn<bool>("correction");  // the interface's Correction mode
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("active");
    // Enabled: tabs, buttons, the five level sliders, radius, reset.
    QTest::addColumn<QString>("enabled");

    // With no window, in lossless mode or in Correction mode, everything is off; otherwise tabs,
    // buttons and reset are on, and the radius and slider only for the active filter.
    QTest::newRow("no window") << false << false << int(cmFree) << 2 << "---------";
    QTest::newRow("free, no filter") << true << false << int(cmFree) << 0 << "TB------R";
    QTest::newRow("free, luma equalizing") << true << false << int(cmFree) << 2 << "TB-2---rR";
    QTest::newRow("original, smoothing") << true << false << int(cmOriginal) << 5 << "TB----5rR";
    QTest::newRow("lossless") << true << false << int(cmLossless) << 2 << "---------";
    QTest::newRow("correction mode") << true << true << int(cmFree) << 2 << "---------";
}

void TPrefilterPanelTest::EnablingRules()
{
    QFETCH(bool, window);
    QFETCH(bool, correction);
    QFETCH(int, mode);
    QFETCH(int, active);
    QFETCH(QString, enabled);
    TPanelFixture fixture;
    {
        auto change = fixture.Window->Document().ChangeSettings();
        change->Profile().CompressionMode = static_cast<uint8_t>(mode);
        TAreaLevels levels = change->Levels(TSettingsArea::Base);
        levels.ActiveFilter = active;
        change->SetLevels(TSettingsArea::Base, levels);
        // Kind 4's strength of 17 checks that a disabled slider still shows its stored level.
        change->FilterStrengths(TSettingsArea::Base).Set(4, 17);
    }
    fixture.Window->SetInterfaceMode(correction ? TInterfaceMode::Correction : TInterfaceMode::Compression);
    // Binding nullptr leaves the panel without a window, which is the "no window" row.
    fixture.Panel.Bind(window ? fixture.Window.get() : nullptr);

    QString actual;
    actual += fixture.Find("PrefiltTabControl")->isEnabled() ? 'T' : '-';
    // B requires both the first and the last button to be enabled.
    actual += fixture.Button(1)->isEnabled() && fixture.Button(5)->isEnabled() ? 'B' : '-';
    for (int kind = 1; kind <= 5; ++kind)
        actual += fixture.Slider(kind)->isEnabled() ? QString::number(kind) : QStringLiteral("-");
    actual += fixture.Find("PrefiltRadiusTrackBar")->isEnabled() ? 'r' : '-';
    actual += fixture.Find("PrefiltResetBtn")->isEnabled() ? 'R' : '-';
    // The disabled rows show their stored levels all the same.
    if (window)
        QCOMPARE(fixture.Slider(4)->value(), 17);
    QCOMPARE(actual, enabled);
}

void TPrefilterPanelTest::TheSelectedTabEditsTheSelectedArea()
{
    TPanelFixture fixture;
    // The spy counts CurrentTabChanged: once for the click and again for the programmatic
    // SetCurrentTab below, so both paths emit it.
    QSignalSpy tabs(&fixture.Panel, &TPrefilterPanel::CurrentTabChanged);
    auto* strip = fixture.Find<QTabBar>("PrefiltTabControl");
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(1).center());
    QCOMPARE(fixture.Panel.CurrentTab(), TSettingsArea::Selected);
    QCOMPARE(int(tabs.size()), 1);

    // The panel now edits the selected area, so the base area keeps its fixture values of filter
    // 0, radius 5 and strength 50.
    fixture.Slider(3)->setValue(70);
    fixture.Find<QSlider>("PrefiltRadiusTrackBar")->setValue(2);
    QCOMPARE(fixture.Levels(TSettingsArea::Selected).ActiveFilter, 3);
    QCOMPARE(fixture.Levels(TSettingsArea::Selected).FilterRadius, 2);
    QCOMPARE(fixture.Strength(3, TSettingsArea::Selected), 70);
    QCOMPARE(fixture.Levels(TSettingsArea::Base).ActiveFilter, 0);
    QCOMPARE(fixture.Levels(TSettingsArea::Base).FilterRadius, 5);
    QCOMPARE(fixture.Strength(3, TSettingsArea::Base), 50);

    // Back on the base tab the controls show the base area again.
    fixture.Panel.SetCurrentTab(TSettingsArea::Base);
    QCOMPARE(Pressed(fixture), QString("-"));
    QCOMPARE(fixture.Slider(3)->value(), 50);
    QCOMPARE(fixture.Find<QSlider>("PrefiltRadiusTrackBar")->value(), 5);
    QCOMPARE(int(tabs.size()), 2);
}

void TPrefilterPanelTest::TabsFollowTheCompressionPanel()
{
    testing::TEditorScratch scratch;
    // A full main window with stored preferences and a sample picture opened and processed, so
    // both toolbar panels exist.
    testing::WritePreferences(scratch);
    TSettingsStore store(scratch.SettingsFile());
    THeadlessMessageBoxes boxes;
    TMainForm form(store, boxes, {"lumbrisk"});
    form.show();
    TImageForm* window = testing::OpenAndProcess(form, (testing::kSamples / "meadow.png").string());
    QVERIFY(window != nullptr);
    auto* prefilter = form.findChild<TPrefilterPanel*>();
    auto* compression = form.findChild<TCompressionPanel*>();
    QVERIFY(prefilter != nullptr && compression != nullptr);
    // Polls until the panel has been bound to the newly opened window.
    QTRY_COMPARE(prefilter->Window(), window);
    QCOMPARE(prefilter->parentWidget()->objectName(), QString("PrefiltToolbar"));

    auto* prefilterTabs = prefilter->findChild<QTabBar*>(QStringLiteral("PrefiltTabControl"));
    auto* compressionTabs = compression->findChild<QTabBar*>(QStringLiteral("ComprTabControl"));
    // A click on either strip's tab moves the other panel to the same area.
    QTest::mouseClick(prefilterTabs, Qt::LeftButton, {}, prefilterTabs->tabRect(1).center());
    QCOMPARE(compression->CurrentTab(), TSettingsArea::Selected);
    QTest::mouseClick(compressionTabs, Qt::LeftButton, {}, compressionTabs->tabRect(0).center());
    QCOMPARE(prefilter->CurrentTab(), TSettingsArea::Base);

    // An edit on the main window's panel reaches the window, which compresses again.
    auto* smoothing = prefilter->findChild<QToolButton*>(QStringLiteral("SmoothBtn"));
    QVERIFY(smoothing->isEnabled());
    // Clicking Smoothing turns filter 5 on for the base area of the open window.
    Click(smoothing);
    QCOMPARE(window->Document().Settings().Levels(TSettingsArea::Base).ActiveFilter, 5);
    // Polls, up to kProcessWait, until the window is idle with no pending change.
    QTRY_VERIFY_WITH_TIMEOUT(!window->Busy() && !window->HasChanges(), testing::kProcessWait);
}

}  // namespace lumbrisk

// Registers the test class; the .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
LUMBRISK_QT_TEST(lumbrisk::TPrefilterPanelTest)
#include "prefilter_panel_test.moc"
