// The image window's two picture views on real widgets: shared zoom, scrolling that follows
// from either view, keeping the centre, the arrangements, Quick Compare and the painted pixels.
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>

#include <functional>

#include "editor/display_picture.h"
#include "editor/image_views.h"
#include "editor/picture_view.h"
#include "bitmap/bitmap.h"
#include "tests/editor/qt_test_registry.h"

namespace lumbrisk {
// The ways of scrolling a view that the data rows cover: keys on either view, the wheel on the
// result, and the scroll bars of either view.
enum class TScrollAction { SourceKeys, ResultKeys, ResultWheel, SourceBars, ResultBars };
}  // namespace lumbrisk

// Lets TScrollAction be a QTest data column.
Q_DECLARE_METATYPE(lumbrisk::TScrollAction)

namespace lumbrisk {

namespace {

// Every block of `block` x `block` pixels of a test picture has its own colour.
QRgb BlockColour(int blockX, int blockY)
{
    // Red steps 9 per block column and green 7 per block row, both wrapping within 240. Blue
    // alternates 77 and 177 in a chequer, so side-by-side blocks always differ. Example: block (1,
    // 2) gives red 19, green 24, blue 177.
    return qRgb(10 + (blockX * 9) % 240, 10 + (blockY * 7) % 240, 77 + (blockX + blockY) % 2 * 100);
}

QRgb PictureColour(int x, int y, int block)
{
    // With block 1 each pixel is its own block. With block 4, pixel (5, 3) takes the colour of
    // block (1, 0).
    return BlockColour(x / block, y / block);
}

TBitmap MakePicture(int width, int height, TRowOrder order, int block = 1)
{
    // The colour of each row comes from its y, and the row is reached through ScanLine(y) in
    // either row order. A view that flipped rows would therefore show the wrong colours.
    TBitmap picture(width, height, TPixelFormat::pf24bit, order);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const QRgb colour = PictureColour(x, y, block);
            // Each pixel is stored blue, green, red, three bytes apart.
            row[3 * x] = static_cast<uint8_t>(qBlue(colour));
            row[3 * x + 1] = static_cast<uint8_t>(qGreen(colour));
            row[3 * x + 2] = static_cast<uint8_t>(qRed(colour));
        }
    }
    return picture;
}

TBitmap MakeFilled(int width, int height, QRgb colour)
{
    TBitmap picture(width, height);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<uint8_t>(qBlue(colour));
            row[3 * x + 1] = static_cast<uint8_t>(qGreen(colour));
            row[3 * x + 2] = static_cast<uint8_t>(qRed(colour));
        }
    }
    return picture;
}

QImage Screen(TPictureView* view)
{
    // Grabs only the viewport, so scroll bars and frame are left out and (0, 0) is the picture's
    // top-left when unscrolled.
    return view->viewport()->grab().toImage();
}

void Perform(TScrollAction action, TImageViews& views)
{
    switch (action) {
    case TScrollAction::SourceKeys:
    case TScrollAction::ResultKeys: {
        TPictureView* view = action == TScrollAction::SourceKeys ? views.SourceView() : views.ResultView();
        QTest::keyClick(view, Qt::Key_Right);
        QTest::keyClick(view, Qt::Key_Down);
        // PageDown makes sure the vertical position moves, which the test requires.
        QTest::keyClick(view, Qt::Key_PageDown);
        break;
    }
    case TScrollAction::ResultWheel: {
        QWidget* viewport = views.ResultView()->viewport();
        const QPointF centre(viewport->width() / 2.0, viewport->height() / 2.0);
        // An angle delta of -120 is one notch turned toward the user, delivered at the viewport's
        // centre.
        QWheelEvent wheel(centre, viewport->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        break;
    }
    case TScrollAction::SourceBars:
    case TScrollAction::ResultBars: {
        TPictureView* view = action == TScrollAction::SourceBars ? views.SourceView() : views.ResultView();
        // The horizontal bar moves one page and the vertical bar is set to 37. At 200 % both are
        // inside the range of the 800 x 600 control.
        view->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        view->verticalScrollBar()->setValue(37);
        break;
    }
    }
}

void CompareViews(const TImageViews& views)
{
    // The invariant every view test checks: both views have the same control size and the same
    // scroll position.
    QCOMPARE(views.ResultView()->ControlSize(), views.SourceView()->ControlSize());
    QCOMPARE(views.ResultView()->ScrollPosition(), views.SourceView()->ScrollPosition());
}

}  // namespace

class TImageViewsTest : public QObject {
    Q_OBJECT

private slots:
    void ScrollingEitherViewMovesBoth_data()
    {
        QTest::addColumn<TScrollAction>("action");
        QTest::newRow("keys on the source") << TScrollAction::SourceKeys;
        QTest::newRow("keys on the result") << TScrollAction::ResultKeys;
        QTest::newRow("wheel on the result") << TScrollAction::ResultWheel;
        QTest::newRow("source scroll bars") << TScrollAction::SourceBars;
        QTest::newRow("result scroll bars") << TScrollAction::ResultBars;
    }
    void ScrollingEitherViewMovesBoth()
    {
        QFETCH(TScrollAction, action);
        // Source and result use different row orders, so the shared scrolling cannot depend on row
        // order.
        const TBitmap source = MakePicture(400, 300, TRowOrder::BottomUp);
        const TBitmap result = MakePicture(400, 300, TRowOrder::TopDown);
        TImageViews views;
        // At 200 % the 800 x 600 control overflows both side-by-side views, so each view can
        // scroll both ways.
        views.resize(410, 250);
        views.SetSourcePicture(&source);
        views.SetResultPicture(&result);
        views.SetResultShown(true);
        views.show();
        QVERIFY(QTest::qWaitForWindowExposed(&views));

        QSignalSpy zoomChanges(&views, &TImageViews::ZoomChanged);
        views.ZoomIn();
        QCOMPARE(views.Zoom(), 200);
        // One zoom step sends exactly one ZoomChanged.
        QCOMPARE(zoomChanges.size(), 1);
        QCOMPARE(views.SourceView()->ControlSize(), QSize(800, 600));
        Perform(action, views);
        QVERIFY(views.SourceView()->ScrollPosition().y() > 0);
        CompareViews(views);

        // Zooming out clamps the positions to the smaller range, in both views alike.
        views.ZoomOut();
        QCOMPARE(views.Zoom(), 100);
        CompareViews(views);
        // At 100 % the 400 x 300 control still overflows each view of about 200 x 250, so the
        // action scrolls again.
        Perform(action, views);
        CompareViews(views);
    }

    void ZoomingKeepsTheCentre()
    {
        const TBitmap source = MakePicture(400, 300, TRowOrder::TopDown);
        TImageViews views;
        views.resize(410, 250);
        views.SetSourcePicture(&source);
        views.SetResultPicture(&source);
        views.SetResultShown(true);
        views.show();
        QVERIFY(QTest::qWaitForWindowExposed(&views));
        TPictureView* view = views.SourceView();
        // The position may be clamped, so it is read back as the start.
        view->SetScrollPosition({150, 120});
        const QPoint start = view->ScrollPosition();
        QVERIFY(start.x() > 0 && start.y() > 0);
        // Gives the visible centre as a fraction of the control: half the client (or of the
        // control when smaller) plus the scroll, divided by the control size. Example: a 186-wide
        // client scrolled to 150 over a 400-wide control gives (93 + 150) / 400 ≈ 0.61.
        const auto centre = [view] {
            const QSize client = view->ClientSize();
            const QSize control = view->ControlSize();
            const QPoint scroll = view->ScrollPosition();
            return QPointF((std::min(control.width(), client.width()) / 2.0 + scroll.x()) / control.width(),
                           (std::min(control.height(), client.height()) / 2.0 + scroll.y()) / control.height());
        };
        const QPointF before = centre();

        views.ZoomIn();
        QCOMPARE(views.Zoom(), 200);
        const QPointF after = centre();
        // The allowed drift is one pixel of the 800 x 600 control at 200 %.
        QVERIFY2(qAbs(after.x() - before.x()) <= 1.0 / 800 && qAbs(after.y() - before.y()) <= 1.0 / 600,
                 qPrintable(QString("%1,%2 -> %3,%4").arg(before.x()).arg(before.y()).arg(after.x()).arg(after.y())));
        CompareViews(views);

        views.ZoomOut();
        // Zooming back out returns exactly to the starting position, not just close to it.
        QCOMPARE(view->ScrollPosition(), start);
        CompareViews(views);
    }

    void ArrangementsPlaceTheViews()
    {
        const TBitmap source = MakePicture(400, 300, TRowOrder::TopDown);
        TImageViews views;
        // 411 wide gives two 200-wide views with an 11-pixel gap, the result starting at 211.
        views.resize(411, 251);
        views.SetSourcePicture(&source);
        views.SetResultPicture(&source);
        views.SetResultShown(true);
        views.show();
        QVERIFY(QTest::qWaitForWindowExposed(&views));
        QCOMPARE(views.SourceView()->geometry(), QRect(0, 0, 200, 251));
        QCOMPARE(views.ResultView()->geometry(), QRect(211, 0, 200, 251));

        views.SetArrangement(TArrangement::ResultOnly);
        QCOMPARE(views.Arrangement(), TArrangement::ResultOnly);
        QVERIFY(!views.SourceView()->isVisible());
        QCOMPARE(views.ResultView()->geometry(), views.rect());
        // The hidden source view keeps following the result's scroll, which the Vertical
        // arrangement below shows.
        views.ResultView()->SetScrollPosition({90, 80});
        const QPoint scrolled = views.ResultView()->ScrollPosition();
        QVERIFY(scrolled.x() > 0 && scrolled.y() > 0);

        views.SetArrangement(TArrangement::Vertical);
        QVERIFY(views.SourceView()->isVisible());
        QCOMPARE(views.SourceView()->geometry(), QRect(0, 0, 411, 120));
        // 251 high splits into 120 + 11 + 120, the same gap as side by side.
        QCOMPARE(views.ResultView()->geometry(), QRect(0, 131, 411, 120));
        QCOMPARE(views.SourceView()->ScrollPosition(), scrolled);
        CompareViews(views);

        // A stored setting outside the three names no arrangement, and the views keep theirs.
        QVERIFY(!ArrangementOfSetting(7));
        QVERIFY(!ArrangementOfSetting(-1));
        // Setting 2 maps to ResultOnly. Converting a setting does not change the current
        // arrangement.
        QCOMPARE(ArrangementOfSetting(2), TArrangement::ResultOnly);
        QCOMPARE(views.Arrangement(), TArrangement::Vertical);
    }

    // The result control is sized only while a result is shown, and Fit window to image makes
    // room for the whole picture in both views.
    void ResultControlAndExtraSizeToFit()
    {
        const TBitmap source = MakePicture(300, 200, TRowOrder::TopDown);
        TImageViews views;
        views.resize(300, 150);
        views.SetSourcePicture(&source);
        views.SetResultPicture(&source);
        views.show();
        QVERIFY(QTest::qWaitForWindowExposed(&views));
        views.SetZoom(100);
        QCOMPARE(views.SourceView()->ControlSize(), QSize(300, 200));
        // With a result picture set but not shown, the result control stays 0 x 0.
        QCOMPARE(views.ResultView()->ControlSize(), QSize(0, 0));
        views.SetResultShown(true);
        QCOMPARE(views.ResultView()->ControlSize(), QSize(300, 200));

        for (TArrangement arrangement : {TArrangement::Horizontal, TArrangement::Vertical, TArrangement::ResultOnly}) {
            views.SetArrangement(arrangement);
            // Each arrangement starts again from 300 x 150. The event pass lets the layout apply
            // the resize before ExtraSizeToFit is read.
            views.resize(300, 150);
            QCoreApplication::processEvents();
            views.resize(views.size() + views.ExtraSizeToFit());
            QCoreApplication::processEvents();
            for (TPictureView* view : {views.SourceView(), views.ResultView()}) {
                if (!view->isVisible())
                    continue;
                QVERIFY(view->ClientSize().width() >= 300);
                QVERIFY(view->ClientSize().height() >= 200);
                // A scroll-bar maximum of 0 means nothing is left to scroll: the whole 300 x 200
                // picture fits.
                QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
                QCOMPARE(view->verticalScrollBar()->maximum(), 0);
            }
        }
    }

    // Hiding the result (a new processing run starts) empties its control; the source view
    // must keep its place, and the result takes it again when shown.
    void HidingTheResultKeepsTheSourcePosition()
    {
        const TBitmap source = MakePicture(300, 200, TRowOrder::TopDown);
        TImageViews views;
        views.resize(300, 150);
        views.SetSourcePicture(&source);
        views.SetResultPicture(&source);
        views.SetResultShown(true);
        // At 300 % the control is 900 x 600, so (50, 40) can be reached in a 300 x 150 window.
        views.SetZoom(300);
        views.show();
        QVERIFY(QTest::qWaitForWindowExposed(&views));
        views.ResultView()->SetScrollPosition({50, 40});
        CompareViews(views);

        views.SetResultPicture(nullptr);
        views.SetResultShown(false);
        // Emptying and hiding the result must not move the source.
        QCOMPARE(views.SourceView()->ScrollPosition(), QPoint(50, 40));
        QCOMPARE(views.ResultView()->ControlSize(), QSize(0, 0));

        views.SetResultPicture(&source);
        views.SetResultShown(true);
        CompareViews(views);
        // Shown again, the result takes the source's position instead of starting at (0, 0).
        QCOMPARE(views.ResultView()->ScrollPosition(), QPoint(50, 40));
    }

    void InitialScaleAndFit()
    {
        const TBitmap source = MakePicture(1000, 800, TRowOrder::TopDown);
        TImageViews views;
        views.resize(410, 300);
        views.SetSourcePicture(&source);
        views.SetResultShown(true);
        views.show();
        QVERIFY(QTest::qWaitForWindowExposed(&views));
        views.SetZoom(100);
        views.ApplyInitialScale(0);
        // Zooms 19 and 36 fit the client with both scroll bars; the larger plus one.
        QCOMPARE(views.SourceView()->ClientSize(), QSize(186, 286));
        QCOMPARE(views.Zoom(), 37);

        // The fitting zoom measures the client without scroll bars: 198 x 298 gives 19.8.
        QCOMPARE(views.ResultView()->LargestClientSize(), QSize(198, 298));
        views.ZoomToFit();
        // ZoomToFit uses the client without scroll bars, unlike the initial scale above, so the
        // two zooms differ: 20 against 37.
        QCOMPARE(views.Zoom(), 20);
        QVERIFY(views.IsZoomFit());
        QCoreApplication::processEvents();
        // The fit state survives the layout events the zoom change causes.
        QVERIFY(views.IsZoomFit());

        views.ApplyInitialScale(2);
        // Mode 2 leaves the zoom at 20, so the view is not at actual size.
        QVERIFY(!views.IsActualSize());  // keeps the zoom it has
        views.SetZoomKeepCentre(100);
        QVERIFY(views.IsActualSize());
        views.CentreView();
        const QPoint centred = views.SourceView()->ScrollPosition();
        const QSize actualClient = views.SourceView()->ClientSize();
        // At 100 % the centre of the 1000 x 800 picture, (500, 400), sits in the middle of the
        // client. A 186 x 286 client would give (407, 257).
        QCOMPARE(centred, QPoint(500 - actualClient.width() / 2, 400 - actualClient.height() / 2));
        CompareViews(views);
    }

    void ZoomNeedsASourceAndAPositiveZoom()
    {
        TImageViews views;
        QSignalSpy zoomChanges(&views, &TImageViews::ZoomChanged);
        views.SetZoom(200);
        // Without a source, zoom requests are ignored and the zoom stays 100.
        QCOMPARE(views.Zoom(), 100);
        const TBitmap source = MakePicture(30, 20, TRowOrder::TopDown);
        views.SetSourcePicture(&source);
        views.SetZoom(0);
        views.SetZoom(-5);
        // Zero and negative zooms are refused and send no signal.
        QCOMPARE(views.Zoom(), 100);
        QCOMPARE(zoomChanges.size(), 0);
        views.SetZoom(300);
        QCOMPARE(views.Zoom(), 300);
        // At 300 % there is no larger step, but there are smaller ones.
        QVERIFY(!views.CanZoomIn());
        QVERIFY(views.CanZoomOut());
        QCOMPARE(zoomChanges.size(), 1);
    }

    void QuickCompareShowsTheSourceInTheResultView()
    {
        const QRgb sourceColour = qRgb(200, 30, 40);
        const QRgb resultColour = qRgb(20, 60, 210);
        const TBitmap source = MakeFilled(60, 40, sourceColour);
        const TBitmap result = MakeFilled(60, 40, resultColour);
        TImageViews views;
        views.resize(300, 100);
        views.SetSourcePicture(&source);
        views.SetResultPicture(&result);
        views.SetResultShown(true);
        views.SetZoom(100);
        views.show();
        QVERIFY(QTest::qWaitForWindowExposed(&views));
        // (30, 20) is the middle of the 60 x 40 picture, well away from its edges.
        QCOMPARE(Screen(views.ResultView()).pixel(30, 20), resultColour);
        views.ShowSourceAsResult(true);
        // Quick Compare changes only what the result view paints. The source view keeps its
        // picture, and turning the mode off brings the result back.
        QCOMPARE(Screen(views.ResultView()).pixel(30, 20), sourceColour);
        QCOMPARE(Screen(views.SourceView()).pixel(30, 20), sourceColour);
        views.ShowSourceAsResult(false);
        QCOMPARE(Screen(views.ResultView()).pixel(30, 20), resultColour);
    }

    // At zooms that blend neighbours or repeat pixels unevenly, each quadrant of a picture
    // keeps its colour away from the borders: no channel swapped, no rows flipped, nothing
    // read past an edge.
    void QuadrantsKeepTheirColours_data()
    {
        QTest::addColumn<bool>("bottomUp");
        QTest::addColumn<int>("zoom");
        for (const bool bottomUp : {false, true}) {
            const char* order = bottomUp ? "bottom-up" : "top-down";
            for (const int zoom : {11, 33, 75, 99, 150, 290})
                QTest::addRow("%s at %d %%", order, zoom) << bottomUp << zoom;
        }
    }
    void QuadrantsKeepTheirColours()
    {
        QFETCH(bool, bottomUp);
        QFETCH(int, zoom);
        // The colours are indexed as colours[lower half][right half].
        const QRgb colours[2][2] = {{qRgb(250, 10, 20), qRgb(15, 240, 30)}, {qRgb(5, 25, 235), qRgb(240, 230, 5)}};
        // With an odd width and height the halves are unequal. The split falls at column 600 and
        // row 399.
        const int width = 1201;
        const int height = 799;
        TBitmap picture(width, height, TPixelFormat::pf24bit, bottomUp ? TRowOrder::BottomUp : TRowOrder::TopDown);
        for (int y = 0; y < height; ++y) {
            uint8_t* row = picture.ScanLine(y);
            for (int x = 0; x < width; ++x) {
                const QRgb colour = colours[y < height / 2 ? 0 : 1][x < width / 2 ? 0 : 1];
                row[3 * x] = static_cast<uint8_t>(qBlue(colour));
                row[3 * x + 1] = static_cast<uint8_t>(qGreen(colour));
                row[3 * x + 2] = static_cast<uint8_t>(qRed(colour));
            }
        }
        TImageViews views;
        views.resize(1000, 700);
        views.SetSourcePicture(&picture);
        views.SetZoom(zoom);
        views.show();
        QVERIFY(QTest::qWaitForWindowExposed(&views));
        TPictureView* view = views.SourceView();
        // Centre the split lines so all four quadrants show.
        const QSize control = view->ControlSize();
        const QSize client = view->ClientSize();
        // Scrolls so the split lines sit in the middle of the client, clamped at 0 when the
        // control is smaller than the client.
        view->SetScrollPosition({std::max(0, control.width() / 2 - client.width() / 2),
                                 std::max(0, control.height() / 2 - client.height() / 2)});
        const QPoint scroll = view->ScrollPosition();
        const QImage screen = Screen(view);
        // The split in view pixels is the picture split scaled by the zoom, minus the scroll. At
        // 150 % that is 900 minus the horizontal scroll.
        const int splitX = width / 2 * zoom / 100 - scroll.x();
        const int splitY = height / 2 * zoom / 100 - scroll.y();
        // Pixels near the split can be blended or repeated, so a band around it is skipped. The
        // band widens with enlargement: 4 pixels at 290 %.
        const int margin = 2 + zoom / 100;
        int checked = 0;
        // Only pixels inside both the grab and the control are checked. Beyond the control the
        // viewport shows no picture.
        for (int y = 0; y < std::min(screen.height(), control.height() - scroll.y()); ++y) {
            for (int x = 0; x < std::min(screen.width(), control.width() - scroll.x()); ++x) {
                if (qAbs(x - splitX) <= margin || qAbs(y - splitY) <= margin)
                    continue;
                const QRgb expected = colours[y < splitY ? 0 : 1][x < splitX ? 0 : 1];
                if (screen.pixel(x, y) != expected)
                    QFAIL(qPrintable(QString("view pixel %1,%2: %3 instead of %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(screen.pixel(x, y), 8, 16)
                                         .arg(expected, 8, 16)));
                ++checked;
            }
        }
        // At least 1000 pixels must have been checked, so a nearly empty view cannot pass.
        QVERIFY(checked > 1000);
    }

    // A reduction blends neighbours at the right places: a picture whose red rises with x and
    // green with y shows, at each view pixel, the values at that pixel's centre mapped back
    // into the picture, within one level of rounding, from the bitmap or a halved copy.
    void ReductionsFollowAGradient_data()
    {
        QTest::addColumn<bool>("bottomUp");
        QTest::addColumn<int>("zoom");
        for (const bool bottomUp : {false, true}) {
            const char* order = bottomUp ? "bottom-up" : "top-down";
            QTest::addRow("%s at 99 %%", order) << bottomUp << 99;
            QTest::addRow("%s at 75 %%", order) << bottomUp << 75;
            QTest::addRow("%s at 40 %%, from the first copy", order) << bottomUp << 40;
            QTest::addRow("%s at 15 %%, from the third copy", order) << bottomUp << 15;
        }
    }
    void ReductionsFollowAGradient()
    {
        QFETCH(bool, bottomUp);
        QFETCH(int, zoom);
        const double tolerance = 1.0;
        const int size = 256;
        TBitmap picture(size, size, TPixelFormat::pf24bit, bottomUp ? TRowOrder::BottomUp : TRowOrder::TopDown);
        for (int y = 0; y < size; ++y) {
            uint8_t* row = picture.ScanLine(y);
            for (int x = 0; x < size; ++x) {
                // Blue is fixed at 128, green equals y and red equals x, so a pixel's colour tells
                // where it was read from.
                row[3 * x] = 128;
                row[3 * x + 1] = static_cast<uint8_t>(y);
                row[3 * x + 2] = static_cast<uint8_t>(x);
            }
        }
        TImageViews views;
        views.resize(600, 300);
        views.SetSourcePicture(&picture);
        views.SetZoom(zoom);
        views.show();
        QVERIFY(QTest::qWaitForWindowExposed(&views));
        const QSize control = views.SourceView()->ControlSize();
        const QImage screen = Screen(views.SourceView());
        // Picture pixels per view pixel. At 75 % the control is 192 wide, so each view pixel
        // covers about 1.33 picture pixels.
        const double pictureX = static_cast<double>(size) / control.width();
        const double pictureY = static_cast<double>(size) / control.height();
        // Away from the edges, where the taps are clamped.
        const int margin = 4;
        for (int y = margin; y < control.height() - margin; ++y) {
            for (int x = margin; x < control.width() - margin; ++x) {
                const QRgb pixel = screen.pixel(x, y);
                // Maps the view pixel's centre back into the picture. At 75 %, view x = 10 gives
                // 10.5 × 1.333 − 0.5 = 13.5, so red should be 13 or 14.
                const double expectedRed = (x + 0.5) * pictureX - 0.5;
                const double expectedGreen = (y + 0.5) * pictureY - 0.5;
                if (qAbs(qRed(pixel) - expectedRed) > tolerance || qAbs(qGreen(pixel) - expectedGreen) > tolerance ||
                    qBlue(pixel) != 128)
                    QFAIL(qPrintable(QString("view pixel %1,%2: red %3 green %4 blue %5, expected "
                                             "about %6 and %7")
                                         .arg(x)
                                         .arg(y)
                                         .arg(qRed(pixel))
                                         .arg(qGreen(pixel))
                                         .arg(qBlue(pixel))
                                         .arg(expectedRed)
                                         .arg(expectedGreen)));
            }
        }
    }

    // Scrolling moves the pixels already on screen and paints only the strips that come into
    // view; what the screen then holds must equal a fresh paint of the whole window.
    void ScrolledScreenEqualsAFreshPaint_data()
    {
        QTest::addColumn<int>("zoom");
        // 300 % repeats pixels and 75 % blends them, so both ways of painting are covered.
        QTest::newRow("crisp") << 300;
        QTest::newRow("blended") << 75;
    }
    void ScrolledScreenEqualsAFreshPaint()
    {
        QFETCH(int, zoom);
        const TBitmap picture = MakePicture(500, 400, TRowOrder::BottomUp);
        TImageViews views;
        views.resize(420, 260);
        views.SetSourcePicture(&picture);
        views.SetResultPicture(&picture);
        views.SetResultShown(true);
        views.SetZoom(zoom);
        views.show();
        QVERIFY(QTest::qWaitForWindowExposed(&views));
        QCoreApplication::processEvents();
        TPictureView* view = views.ResultView();
        // The last key moves back up, so the screen is scrolled in both directions before
        // comparing.
        for (const int key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Up}) {
            QTest::keyClick(view, static_cast<Qt::Key>(key));
            QCoreApplication::processEvents();
        }
        Perform(TScrollAction::ResultWheel, views);
        QCoreApplication::processEvents();
        QVERIFY(view->ScrollPosition().x() > 0 && view->ScrollPosition().y() > 0);
        // grabWindow reads what the screen holds after the incremental scrolls. grab() renders the
        // whole widget afresh.
        const QImage onScreen = views.screen()->grabWindow(views.winId()).toImage();
        const QImage fresh = views.grab().toImage();
        QCOMPARE(onScreen.size(), fresh.size());
        QCOMPARE(onScreen.convertToFormat(QImage::Format_RGB32), fresh.convertToFormat(QImage::Format_RGB32));
    }

    // A result decoded at a quarter of its size paints, at 25 % and below, exactly what the
    // full picture paints there (blocks of 4 x 4 make the two halvings exact); at larger zooms
    // it is blended up over the whole control.
    void AReducedResultStandsForTheFullPicture_data()
    {
        QTest::addColumn<bool>("bottomUp");
        QTest::newRow("top-down") << false;
        QTest::newRow("bottom-up") << true;
    }
    void AReducedResultStandsForTheFullPicture()
    {
        QFETCH(bool, bottomUp);
        const TRowOrder order = bottomUp ? TRowOrder::BottomUp : TRowOrder::TopDown;
        // Blocks of 4 x 4 over 150 x 120 make 38 x 30 blocks. The one-pixel-per-block picture
        // below holds exactly one colour per block.
        const TBitmap picture = MakePicture(150, 120, order, 4);
        const TBitmap quarter = MakePicture(38, 30, order);
        TImageViews views;
        views.resize(420, 200);
        views.SetSourcePicture(&picture);
        // The reduced result is given together with the full size it stands for, so its control
        // matches the source's at every zoom.
        views.SetResultPicture(&quarter, 2, QSize(150, 120));
        views.SetResultShown(true);
        views.show();
        QVERIFY(QTest::qWaitForWindowExposed(&views));
        for (const int zoom : {25, 12}) {
            views.SetZoom(zoom);
            const QSize control = views.SourceView()->ControlSize();
            QCOMPARE(views.ResultView()->ControlSize(), control);
            // Only the control area is compared. Outside it both views show no picture.
            QCOMPARE(Screen(views.ResultView()).copy(QRect(QPoint(0, 0), control)),
                     Screen(views.SourceView()).copy(QRect(QPoint(0, 0), control)));
        }

        const QRgb colour = qRgb(200, 120, 40);
        // Blending a single colour gives back that colour, so every pixel in the result's control
        // must match it exactly. This holds at each zoom, right up to the control's edges.
        const TBitmap filled = MakeFilled(38, 30, colour);
        views.SetResultPicture(&filled, 2, QSize(150, 120));
        for (const int zoom : {50, 100, 300}) {
            views.SetZoom(zoom);
            const QImage screen = Screen(views.ResultView());
            const int width = std::min(screen.width(), views.ResultView()->ControlSize().width());
            const int height = std::min(screen.height(), views.ResultView()->ControlSize().height());
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if (screen.pixel(x, y) != colour)
                        QFAIL(qPrintable(QString("zoom %1, view pixel %2,%3: %4")
                                             .arg(zoom)
                                             .arg(x)
                                             .arg(y)
                                             .arg(screen.pixel(x, y), 8, 16)));
        }
    }

    // Every visible pixel of both views shows the picture pixel it stands for.
    void PaintsThePictureAtTheZoom_data()
    {
        QTest::addColumn<bool>("bottomUp");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("block");
        QTest::addColumn<QPoint>("scroll");
        for (const bool bottomUp : {false, true}) {
            const char* order = bottomUp ? "bottom-up" : "top-down";
            // The scrolled rows start at odd offsets, so the mapping is checked away from block
            // edges too.
            QTest::addRow("%s at 100 %%", order) << bottomUp << 100 << 1 << QPoint(0, 0);
            QTest::addRow("%s at 100 %%, scrolled", order) << bottomUp << 100 << 1 << QPoint(13, 9);
            QTest::addRow("%s at 300 %%", order) << bottomUp << 300 << 1 << QPoint(0, 0);
            QTest::addRow("%s at 300 %%, scrolled", order) << bottomUp << 300 << 1 << QPoint(17, 29);
            // Blocks of 2 x 2 survive a halving unchanged, so the reduction is exact too.
            QTest::addRow("%s at 50 %%", order) << bottomUp << 50 << 2 << QPoint(0, 0);
            QTest::addRow("%s at 25 %%", order) << bottomUp << 25 << 4 << QPoint(0, 0);
        }
    }
    void PaintsThePictureAtTheZoom()
    {
        QFETCH(bool, bottomUp);
        QFETCH(int, zoom);
        QFETCH(int, block);
        QFETCH(QPoint, scroll);
        const int width = 150;
        const int height = 120;
        const TBitmap picture = MakePicture(width, height, bottomUp ? TRowOrder::BottomUp : TRowOrder::TopDown, block);
        TImageViews views;
        views.resize(230, 110);
        views.SetSourcePicture(&picture);
        views.SetResultPicture(&picture);
        views.SetResultShown(true);
        views.SetZoom(zoom);
        views.show();
        QVERIFY(QTest::qWaitForWindowExposed(&views));
        // The scroll is set on the source only; the result must follow.
        views.SourceView()->SetScrollPosition(scroll);
        QCOMPARE(views.ResultView()->ScrollPosition(), scroll);

        for (TPictureView* view : {views.SourceView(), views.ResultView()}) {
            const QImage screen = Screen(view);
            const QSize control = view->ControlSize();
            const int visibleWidth = std::min(screen.width(), control.width() - scroll.x());
            const int visibleHeight = std::min(screen.height(), control.height() - scroll.y());
            // Each view must show more than 10 pixels each way, so the check covers a real area.
            QVERIFY(visibleWidth > 10 && visibleHeight > 10);
            for (int y = 0; y < visibleHeight; ++y) {
                for (int x = 0; x < visibleWidth; ++x) {
                    // Integer mapping back into the picture. At 300 % with a horizontal scroll of
                    // 17, view x = 0 is picture x = 1700 / 300 = 5.
                    const int pictureX = (x + scroll.x()) * 100 / zoom;
                    const int pictureY = (y + scroll.y()) * 100 / zoom;
                    const QRgb expected = PictureColour(pictureX, pictureY, block);
                    if (screen.pixel(x, y) != expected)
                        QFAIL(qPrintable(QString("view pixel %1,%2 (picture %3,%4): %5 instead of %6")
                                             .arg(x)
                                             .arg(y)
                                             .arg(pictureX)
                                             .arg(pictureY)
                                             .arg(screen.pixel(x, y), 8, 16)
                                             .arg(expected, 8, 16)));
                }
            }
        }
    }

    // A frame is resampled a band of rows at a time; where the bands end must not show. A
    // tall area painted in one call equals the same area painted one row per call, for
    // reductions from each kind of level, the picture's own size and crisp enlargements whose
    // repeated rows straddle band ends.
    void BandsDoNotShowInTheFrame_data()
    {
        QTest::addColumn<bool>("bottomUp");
        QTest::addColumn<int>("zoom");
        for (const bool bottomUp : {false, true}) {
            const char* order = bottomUp ? "bottom-up" : "top-down";
            for (const int zoom : {20, 37, 50, 75, 100, 170, 300})
                QTest::addRow("%s at %d %%", order, zoom) << bottomUp << zoom;
        }
    }
    void BandsDoNotShowInTheFrame()
    {
        QFETCH(bool, bottomUp);
        QFETCH(int, zoom);
        TBitmap picture(1201, 1601, TPixelFormat::pf24bit, bottomUp ? TRowOrder::BottomUp : TRowOrder::TopDown);
        // A fixed seed makes the noise the same on every run. Neighbouring pixels are unrelated,
        // so a seam between bands changes pixels.
        uint32_t noise = 2024;
        for (int y = 0; y < picture.Height(); ++y) {
            uint8_t* row = picture.ScanLine(y);
            for (int i = 0; i < 3 * picture.Width(); ++i) {
                noise = noise * 1664525u + 1013904223u;
                row[i] = static_cast<uint8_t>(noise >> 24);
            }
        }
        TDisplayPicture display;
        display.Assign(&picture);
        // The control size at this zoom. At 37 % that is 444 x 592.
        const QSize control(picture.Width() * zoom / 100, picture.Height() * zoom / 100);
        // Wide and tall enough for several bands, starting inside the picture.
        const int top = control.height() / 3;
        // The area is inset by one pixel at the sides, starts a third of the way down and is at
        // most 400 rows tall. At 37 % it starts at row 197 and is 394 rows tall.
        const QRect area(1, top, control.width() - 2, std::min(400, control.height() - top - 1));
        // The same scratch serves both paints, so nothing it holds from earlier calls may change
        // the pixels.
        TDisplayPicture::TFrameScratch scratch;
        const auto paint = [&](const std::function<void(QPainter&)>& draw) {
            QImage image(area.size(), QImage::Format_RGB32);
            // A black fill makes any pixel Draw leaves unpainted show up in the comparison.
            image.fill(Qt::black);
            QPainter painter(&image);
            // Moves the area's top-left corner to the image's origin, so both paints write into
            // the same image coordinates.
            painter.translate(-area.topLeft());
            draw(painter);
            return image;
        };
        const QImage whole = paint([&](QPainter& painter) { display.Draw(painter, control, area, scratch); });
        const QImage byRows = paint([&](QPainter& painter) {
            // One Draw call per row, so no band of rows is ever painted in one call.
            for (int y = area.top(); y <= area.bottom(); ++y)
                display.Draw(painter, control, QRect(area.left(), y, area.width(), 1), scratch);
        });
        // The area must be large enough at every zoom. The smallest case, 20 %, gives 238 x 213 =
        // 50694 pixels.
        QVERIFY(area.width() * area.height() > 48 * 1024);
        QCOMPARE(whole, byRows);
    }
};

}  // namespace lumbrisk

LUMBRISK_QT_TEST(lumbrisk::TImageViewsTest)
#include "image_views_test.moc"
