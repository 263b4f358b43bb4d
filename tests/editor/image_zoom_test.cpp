// The image window's numeric rules: zoom command steps, the zoom slider's scale, the automatic
// and fitting zooms, centring, control sizes, and where the views go in each arrangement.
#include <QtTest>

#include "editor/image_layout.h"
#include "editor/image_zoom.h"
#include "tests/editor/qt_test_registry.h"

// Registers TArrangement with Qt's meta-type system so it can be a QTest data column and be read
// back with QFETCH in the layout test.
Q_DECLARE_METATYPE(lumbrisk::TArrangement)

namespace lumbrisk {

namespace {

// Converts the layout's TRect into a QRect from its left, top, width and height, so QCOMPARE can
// compare it with the expected QRect and print both on a mismatch.
QRect ToQRect(const TRect& rect)
{
    return {rect.Left, rect.Top, rect.Width(), rect.Height()};
}

}  // namespace

// Each test slot with a matching _data slot runs once per row added there; QTest pairs them by
// name and the row name appears in any failure.
class TImageZoomTest : public QObject {
    Q_OBJECT

private slots:
    // Repeats one command from a start zoom while it is enabled and records each new zoom.
    void CommandStepsRunUntilDisabled_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("zoomIn");
        QTest::addColumn<QList<int>>("expected");
        // Rows that start between or below listed zooms (150, 250, 7) fix what each step returns
        // from an off-list value; 150 stepping in goes straight to 300, while 150 stepping out
        // gives 100.
        QTest::newRow("in from 100") << 100 << true << QList<int>{200, 300};
        QTest::newRow("out from 100") << 100 << false << QList<int>{50, 33, 25, 20, 17, 14, 12, 11, 10};
        QTest::newRow("in from 10") << 10 << true << QList<int>{11, 12, 14, 17, 20, 25, 33, 50, 100, 200, 300};
        QTest::newRow("in from 150") << 150 << true << QList<int>{300};
        QTest::newRow("in from 250") << 250 << true << QList<int>{300};
        QTest::newRow("out from 150") << 150 << false << QList<int>{100, 50, 33, 25, 20, 17, 14, 12, 11, 10};
        QTest::newRow("out from 300") << 300 << false << QList<int>{200, 100, 50, 33, 25, 20, 17, 14, 12, 11, 10};
        // A fitting zoom below the command range still steps up into it.
        QTest::newRow("in from 7") << 7 << true << QList<int>{8, 9, 10, 11, 12, 14, 17, 20, 25, 33, 50, 100, 200, 300};
        QTest::newRow("out from 10 is disabled") << 10 << false << QList<int>{};
        QTest::newRow("in from 300 is disabled") << 300 << true << QList<int>{};
    }
    // Reads the start zoom, the direction and the full sequence of zooms expected before the
    // command becomes disabled.
    void CommandStepsRunUntilDisabled()
    {
        QFETCH(int, start);
        QFETCH(bool, zoomIn);
        QFETCH(QList<int>, expected);
        QList<int> steps;
        // The check uses the same CanZoomIn or CanZoomOut test as the command, and the cap of 20
        // steps stops the loop if a step never reaches a disabled zoom; the longest expected list
        // has 14 entries.
        for (int zoom = start; (zoomIn ? CanZoomIn(zoom) : CanZoomOut(zoom)) && steps.size() < 20;) {
            zoom = zoomIn ? ZoomInStep(zoom) : ZoomOutStep(zoom);
            steps.append(zoom);
        }
        QCOMPARE(steps, expected);
    }

    void SliderPositionMapsToZoom_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("zoom");
        QTest::newRow("top") << 0 << 300;
        // Between positions 0 and 20 each position is worth 5 percent, so position 19 gives 200 +
        // 5 = 205.
        QTest::newRow("just above 200") << 19 << 205;
        QTest::newRow("200") << 20 << 200;
        QTest::newRow("middle of 100..200") << 35 << 150;    // 200 - round(49.95)
        QTest::newRow("actual size") << 50 << 100;           // 200 - round(99.9)
        QTest::newRow("one below actual size") << 51 << 98;  // 100 - round(1.8)
        QTest::newRow("bottom") << 100 << 10;
    }
    void SliderPositionMapsToZoom()
    {
        QFETCH(int, position);
        QFETCH(int, zoom);
        QCOMPARE(SliderPositionToZoom(position), zoom);
    }

    void ZoomMapsToSliderPosition_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("position");
        QTest::newRow("300") << 300 << 0;
        // Zooms outside 10 to 300 clamp to the ends of the slider, so 1000 gives position 0 and 4
        // gives position 100.
        QTest::newRow("above the range clamps to 300") << 1000 << 0;
        QTest::newRow("200") << 200 << 20;
        QTest::newRow("150") << 150 << 35;
        QTest::newRow("100") << 100 << 50;
        QTest::newRow("55") << 55 << 75;  // round(105.5 - 30.56)
        QTest::newRow("10") << 10 << 100;
        QTest::newRow("below the range clamps to 10") << 4 << 100;
    }
    void ZoomMapsToSliderPosition()
    {
        QFETCH(int, zoom);
        QFETCH(int, position);
        QCOMPARE(ZoomToSliderPosition(zoom), position);
    }

    // Moving the slider and then setting the zoom it gave must leave the slider where it was.
    void EverySliderPositionSurvivesTheRoundTrip()
    {
        // Only this direction is checked for all 101 positions; zoom to position to zoom cannot
        // hold in general, since 300 and 1000 both map to position 0.
        for (int position = 0; position <= 100; ++position)
            QCOMPARE(ZoomToSliderPosition(SliderPositionToZoom(position)), position);
    }

    void ResultDecodeHalvings_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("halvings");
        // The rows match the largest count of halvings of 100 that stays at or above the zoom: 50
        // allows one, 25 allows two, 12.5 allows three, so 51 gets 0 and 13 gets 2.
        QTest::newRow("300") << 300 << 0;
        QTest::newRow("100") << 100 << 0;
        QTest::newRow("51") << 51 << 0;
        QTest::newRow("50, exactly half") << 50 << 1;
        QTest::newRow("26") << 26 << 1;
        QTest::newRow("25") << 25 << 2;
        QTest::newRow("13") << 13 << 2;
        QTest::newRow("12") << 12 << 3;
        QTest::newRow("10, the decoder's smallest scale at most") << 10 << 3;
    }
    void ResultDecodeHalvings()
    {
        QFETCH(int, zoom);
        QFETCH(int, halvings);
        // The call is qualified because inside this class the unqualified name finds the test slot
        // of the same name rather than the free function.
        QCOMPARE(lumbrisk::ResultDecodeHalvings(zoom), halvings);
    }

    void AutomaticInitialZoom_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("zoom");
        // With an 800 by 500 view and a 4000 by 3000 picture the ratios are 20 and about 16.7,
        // rounded to 17; the larger plus one gives 21. The rows where only one side overflows keep
        // 100.
        QTest::newRow("larger picture: 20 and 17, larger plus one") << QSize(800, 500) << QSize(4000, 3000) << 21;
        QTest::newRow("narrower than the view keeps 100") << QSize(800, 500) << QSize(600, 3000) << 100;
        QTest::newRow("lower than the view keeps 100") << QSize(800, 500) << QSize(4000, 400) << 100;
        QTest::newRow("smaller picture keeps 100") << QSize(800, 500) << QSize(400, 300) << 100;
        QTest::newRow("exact fit keeps 100") << QSize(800, 500) << QSize(800, 500) << 100;
        // Both sides are exactly twice the view, so both ratios are 50 and the result is 51.
        QTest::newRow("twice the view") << QSize(800, 500) << QSize(1600, 1000) << 51;
        QTest::newRow("no picture keeps 100") << QSize(800, 500) << QSize(0, 0) << 100;
    }
    void AutomaticInitialZoom()
    {
        QFETCH(QSize, client);
        QFETCH(QSize, picture);
        QFETCH(int, zoom);
        QCOMPARE(lumbrisk::AutomaticInitialZoom(client.width(), client.height(), picture.width(), picture.height()),
                 zoom);
    }

    void FitZoom_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("zoom");
        // FitZoom takes the smaller ratio: 500 / 3000 is about 16.7, giving 17, and in the next
        // row 600 / 4000 gives 15 before 800 / 3000.
        QTest::newRow("height limits") << QSize(800, 500) << QSize(4000, 3000) << 17;
        QTest::newRow("width limits") << QSize(600, 800) << QSize(4000, 3000) << 15;
        // 25 / 200 is 12.5, which rounds to the even 12; the fit can also exceed 100, as 800 / 200
        // = 400 does in the next row.
        QTest::newRow("half rounds to even") << QSize(25, 400) << QSize(200, 200) << 12;
        QTest::newRow("enlarges a small picture") << QSize(800, 600) << QSize(200, 100) << 400;
        QTest::newRow("no picture") << QSize(800, 600) << QSize(0, 10) << 0;
    }
    void FitZoom()
    {
        QFETCH(QSize, client);
        QFETCH(QSize, picture);
        QFETCH(int, zoom);
        QCOMPARE(lumbrisk::FitZoom(client.width(), client.height(), picture.width(), picture.height()), zoom);
    }

    void ControlLengthRoundsHalvesToEven_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("pictureSize");
        QTest::addColumn<int>("length");
        // 50 percent of 7 is 3.5, rounded to the even 4, and 50 percent of 5 is 2.5, rounded to
        // the even 2; the other rows have no fraction.
        QTest::newRow("3.5 up") << 50 << 7 << 4;
        QTest::newRow("2.5 down") << 50 << 5 << 2;
        QTest::newRow("33 % of 6000") << 33 << 6000 << 1980;
        QTest::newRow("300 % of 7") << 300 << 7 << 21;
        QTest::newRow("11 % of 4000") << 11 << 4000 << 440;
    }
    void ControlLengthRoundsHalvesToEven()
    {
        QFETCH(int, zoom);
        QFETCH(int, pictureSize);
        QFETCH(int, length);
        QCOMPARE(ControlLength(zoom, pictureSize), length);
    }

    void CentreFractionAndItsScrollPosition()
    {
        // The fraction is the scroll offset plus half the client, divided by the control length:
        // (100 + 200) / 1000 = 0.3. A zero-sized or smaller control gives 0.5.
        QCOMPARE(CentreFraction(0, 400, 0), 0.5);
        QCOMPARE(CentreFraction(300, 400, 0), 0.5);  // a control inside the client is centred
        QCOMPARE(CentreFraction(1000, 400, 100), 0.3);
        // The inverse takes fraction times control length minus half the client: 0.3 × 2000 − 200
        // = 400; with a 401 client the half is truncated to 200, and 0.05 gives −100, clamped to
        // 0.
        QCOMPARE(ScrollPositionForCentre(2000, 400, 0.3), 400);
        QCOMPARE(ScrollPositionForCentre(2000, 401, 0.3), 400);  // half the client truncated
        QCOMPARE(ScrollPositionForCentre(2000, 400, 0.05), 0);   // never above the start
        // The round trip keeps the position when nothing changed.
        QCOMPARE(ScrollPositionForCentre(1000, 400, CentreFraction(1000, 400, 100)), 100);
    }

    void Layout_data()
    {
        QTest::addColumn<TArrangement>("arrangement");
        QTest::addColumn<QSize>("client");
        QTest::addColumn<int>("statusBar");
        QTest::addColumn<QRect>("source");
        QTest::addColumn<QRect>("spacer");
        QTest::addColumn<QRect>("result");
        QTest::addColumn<bool>("sourceShown");
        // The status bar height is removed first (600 − 20 = 580); the two views get equal shares
        // of what is left after a 10-pixel spacer, and an odd remainder widens the spacer: 395 +
        // 11 + 395 = 801.
        QTest::newRow("horizontal, odd width: the spacer takes the odd pixel")
            << TArrangement::Horizontal << QSize(801, 600) << 20 << QRect(0, 0, 395, 580) << QRect(395, 0, 11, 580)
            << QRect(406, 0, 395, 580) << true;
        QTest::newRow("horizontal, even width")
            << TArrangement::Horizontal << QSize(800, 600) << 20 << QRect(0, 0, 395, 580) << QRect(395, 0, 10, 580)
            << QRect(405, 0, 395, 580) << true;
        // Vertically, 600 − 21 leaves 579, split as 284 + 11 + 284; with 601 the 580 left splits
        // as 285 + 10 + 285.
        QTest::newRow("vertical, odd height above the status bar")
            << TArrangement::Vertical << QSize(801, 600) << 21 << QRect(0, 0, 801, 284) << QRect(0, 284, 801, 11)
            << QRect(0, 295, 801, 284) << true;
        QTest::newRow("vertical, even height")
            << TArrangement::Vertical << QSize(801, 601) << 21 << QRect(0, 0, 801, 285) << QRect(0, 285, 801, 10)
            << QRect(0, 295, 801, 285) << true;
        QTest::newRow("result only fills the area above the status bar")
            << TArrangement::ResultOnly << QSize(801, 601) << 21 << QRect() << QRect() << QRect(0, 0, 801, 580)
            << false;
        // When the client is narrower than the spacer, the spacer takes the whole width and both
        // views get zero width; a zero status bar leaves the full height.
        QTest::newRow("narrower than the spacer") << TArrangement::Horizontal << QSize(7, 50) << 0 << QRect(0, 0, 0, 50)
                                                  << QRect(0, 0, 7, 50) << QRect(7, 0, 0, 50) << true;
    }
    void Layout()
    {
        QFETCH(TArrangement, arrangement);
        QFETCH(QSize, client);
        QFETCH(int, statusBar);
        QFETCH(QRect, source);
        QFETCH(QRect, spacer);
        QFETCH(QRect, result);
        QFETCH(bool, sourceShown);
        const TImageLayout layout = LayOutImageViews(arrangement, client.width(), client.height(), statusBar);
        QCOMPARE(layout.SourceShown, sourceShown);
        // Source and spacer are only compared when the source is shown, because the result-only
        // rows expect empty rectangles for them.
        if (sourceShown) {
            QCOMPARE(ToQRect(layout.Source), source);
            QCOMPARE(ToQRect(layout.Spacer), spacer);
        }
        QCOMPARE(ToQRect(layout.Result), result);
    }
};

}  // namespace lumbrisk

// Hands the test class to the registration macro from qt_test_registry.h; the generated moc file
// included below supplies the meta-object code that Q_OBJECT and the private slots need.
LUMBRISK_QT_APPLESS_TEST(lumbrisk::TImageZoomTest)
#include "image_zoom_test.moc"
