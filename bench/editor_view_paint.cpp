// How fast the image window's two picture views repaint a 24-megapixel picture (6000 x 4000)
// in a 1600 x 1000 window: every zoom from 10 to 300 (the zoom slider's path), the zoom
// commands, and scrolling by keys, pages and the wheel at several zooms. Each frame is one
// synchronous repaint of both views, timed alone; the zoom path is also split into the
// pictures' and the scroll bars' share. The peer in the same run is one plain
// QPainter::drawImage of a 1600 x 1000 picture, the least any frame can cost; the frame budget
// of a 60 Hz screen is 16.7 ms. Also measured: the first frame at a reduced zoom (it builds
// the halved copies) and what drawImage costs for the two pixel layouts the views could use.
// "--smoke" runs everything once on a small picture; its times mean nothing.
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "editor/display_picture.h"
#include "editor/image_views.h"
#include "editor/picture_view.h"
#include "bitmap/bitmap.h"

namespace {

using namespace lumbrisk;

constexpr double kFrameBudgetMs = 1000.0 / 60;

struct TSeries {
    std::vector<double> Values;
    double Median() const
    {
        std::vector<double> sorted = Values;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0 : sorted[sorted.size() / 2];
    }
    double Worst() const { return Values.empty() ? 0 : *std::max_element(Values.begin(), Values.end()); }
};

// Wall time is what the user sees; the process's processor time (all threads: the painter
// hands some work to a thread pool) is the frame's own cost, which stays meaningful on a
// machine busy with other work.
struct TTimes {
    TSeries Wall;
    TSeries Processor;
    void Add(const std::pair<double, double>& frame)
    {
        Wall.Values.push_back(frame.first);
        Processor.Values.push_back(frame.second);
    }
};

double ProcessorMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Wall and processor milliseconds of one run of `work`.
std::pair<double, double> TimeMs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    const double processorStart = ProcessorMs();
    timer.start();
    work();
    return {static_cast<double>(timer.nsecsElapsed()) / 1e6, ProcessorMs() - processorStart};
}

// A photograph-like picture: gradients with a little noise.
TBitmap MakePicture(int width, int height, TRowOrder order)
{
    TBitmap picture(width, height, TPixelFormat::pf24bit, order);
    uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = static_cast<int>(noise >> 28);
            row[3 * x] = static_cast<uint8_t>((x / 24 + grain) & 255);
            row[3 * x + 1] = static_cast<uint8_t>((y / 16 + grain) & 255);
            row[3 * x + 2] = static_cast<uint8_t>(((x + y) / 40 + grain) & 255);
        }
    }
    return picture;
}

void Report(const char* name, const TTimes& times, double floorMs)
{
    std::printf("%-42s %4zu frames  wall median %6.2f worst %6.2f ms  processor median %6.2f "
                "worst %6.2f ms  median/peer %5.1f  %s\n",
                name, times.Wall.Values.size(), times.Wall.Median(), times.Wall.Worst(), times.Processor.Median(),
                times.Processor.Worst(), times.Processor.Median() / floorMs,
                times.Processor.Worst() <= kFrameBudgetMs ? "within 16.7 ms" : "OVER 16.7 ms");
}

// The peer: one drawImage of a source of `format` onto a window-sized target, scaled from
// `sourceSize` with or without smoothing.
double DrawImageMs(QImage::Format format, QSize sourceSize, QSize targetSize, bool smooth, int repeats)
{
    QImage source(sourceSize, format);
    source.fill(QColor(90, 140, 200));
    QImage target(targetSize, QImage::Format_ARGB32_Premultiplied);
    TTimes times;
    for (int repeat = 0; repeat < repeats; ++repeat) {
        times.Add(TimeMs([&] {
            QPainter painter(&target);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
            painter.drawImage(QRect(QPoint(0, 0), targetSize), source);
        }));
    }
    return times.Processor.Median();
}

void SendKey(QWidget* widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

void SendWheel(TPictureView* view, int notches)
{
    QWidget* viewport = view->viewport();
    const QPointF centre(viewport->width() / 2.0, viewport->height() / 2.0);
    QWheelEvent wheel(centre, viewport->mapToGlobal(centre), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
}

void RunPicture(const char* orderName, TRowOrder order, QSize pictureSize, QSize windowSize, double floorMs,
                int scrollSteps)
{
    std::printf("\n%s picture %d x %d, views %d x %d\n", orderName, pictureSize.width(), pictureSize.height(),
                windowSize.width(), windowSize.height());
    const TBitmap source = MakePicture(pictureSize.width(), pictureSize.height(), order);
    const TBitmap result = MakePicture(pictureSize.width(), pictureSize.height(), order);
    {
        // What a new picture costs at its first reduced paint: the halved copies down to 10 %.
        TDisplayPicture display;
        display.Assign(&source);
        QImage target(1, 1, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&target);
        TDisplayPicture::TFrameScratch frame;
        const auto built = TimeMs([&] { display.Draw(painter, pictureSize / 10, QRect(0, 0, 1, 1), frame); });
        std::printf("%-42s wall %.2f ms, processor %.2f ms\n", "halved copies for 10 %", built.first, built.second);
    }
    TImageViews views;
    views.resize(windowSize);
    views.SetSourcePicture(&source);
    views.SetResultPicture(&result);
    views.SetResultShown(true);
    views.show();
    QCoreApplication::processEvents();
    // A zoom repaints everything; a scroll step is timed with its event, and only the strips
    // that come into view are painted when the event loop next runs.
    const auto frame = [&views] { return TimeMs([&views] { views.repaint(); }); };
    const auto scrollFrame = [](const std::function<void()>& step) {
        return TimeMs([&step] {
            step();
            QCoreApplication::processEvents();
        });
    };

    views.ApplyInitialScale(1);
    const auto first = frame();
    std::printf("%-42s wall %.2f ms, processor %.2f ms at zoom %d\n", "first frame at the fitting zoom", first.first,
                first.second, views.Zoom());

    // Each zoom is also painted again in parts: the two pictures alone (what the views'
    // resampling costs) and the scroll bars alone (what the style costs), so a slow frame
    // shows which part it came from.
    TTimes slider;
    TTimes pictures;
    TTimes bars;
    for (int zoom = 10; zoom <= 300; ++zoom) {
        views.SetZoomKeepCentre(zoom);
        slider.Add(frame());
        pictures.Add(TimeMs([&views] {
            views.SourceView()->viewport()->repaint();
            views.ResultView()->viewport()->repaint();
        }));
        bars.Add(TimeMs([&views] {
            for (TPictureView* view : {views.SourceView(), views.ResultView()}) {
                view->horizontalScrollBar()->repaint();
                view->verticalScrollBar()->repaint();
            }
        }));
    }
    Report("every zoom 10..300, keeping the centre", slider, floorMs);
    Report("  the same, the two pictures alone", pictures, floorMs);
    Report("  the same, the scroll bars alone", bars, floorMs);

    TTimes commands;
    views.SetZoomKeepCentre(10);
    while (views.CanZoomIn()) {
        views.ZoomIn();
        commands.Add(frame());
    }
    while (views.CanZoomOut()) {
        views.ZoomOut();
        commands.Add(frame());
    }
    Report("zoom commands 10 -> 300 -> 10", commands, floorMs);

    for (const int zoom : {25, 33, 50, 75, 100, 200, 300}) {
        views.SetZoomKeepCentre(zoom);
        views.CentreView();
        TTimes scrolling;
        TPictureView* view = views.ResultView();
        QCoreApplication::processEvents();
        for (int step = 0; step < scrollSteps; ++step) {
            for (const int key : {Qt::Key_Right, Qt::Key_Down})
                scrolling.Add(scrollFrame([view, key] { SendKey(view, key); }));
            const int notches = step % 2 == 0 ? 1 : -2;
            scrolling.Add(scrollFrame([view, notches] { SendWheel(view, notches); }));
            const int page = step % 2 == 0 ? Qt::Key_PageDown : Qt::Key_PageUp;
            scrolling.Add(scrollFrame([&views, page] { SendKey(views.SourceView(), page); }));
        }
        char name[64];
        std::snprintf(name, sizeof name, "scrolling at %d %% (keys, wheel, pages)", zoom);
        Report(name, scrolling, floorMs);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const QSize picture = smoke ? QSize(600, 400) : QSize(6000, 4000);
    const QSize window = smoke ? QSize(320, 200) : QSize(1600, 1000);
    const int repeats = smoke ? 1 : 30;

    std::printf("drawImage onto a %d x %d ARGB32 premultiplied target (processor time, median of %d):\n",
                window.width(), window.height(), repeats);
    const double floorMs = DrawImageMs(QImage::Format_RGB32, window, window, false, repeats);
    std::printf("  RGB32  1:1           %7.2f ms   <- the peer, the cost floor of a frame\n", floorMs);
    std::printf("  BGR888 1:1           %7.2f ms\n",
                DrawImageMs(QImage::Format_BGR888, window, window, false, repeats));
    const QSize third = window / 3;
    std::printf("  RGB32  300 %% crisp   %7.2f ms\n", DrawImageMs(QImage::Format_RGB32, third, window, false, repeats));
    std::printf("  BGR888 300 %% crisp   %7.2f ms\n",
                DrawImageMs(QImage::Format_BGR888, third, window, false, repeats));
    const QSize twice = window * 2;
    std::printf("  RGB32  50 %% smooth   %7.2f ms\n", DrawImageMs(QImage::Format_RGB32, twice, window, true, repeats));
    std::printf("  BGR888 50 %% smooth   %7.2f ms\n", DrawImageMs(QImage::Format_BGR888, twice, window, true, repeats));

    {
        // Qt's own first paint (style, fonts) is not the picture's cost.
        TImageViews warmUp;
        warmUp.resize(window);
        warmUp.show();
        warmUp.repaint();
    }
    RunPicture("bottom-up", TRowOrder::BottomUp, picture, window, floorMs, smoke ? 1 : 10);
    RunPicture("top-down", TRowOrder::TopDown, picture, window, floorMs, smoke ? 1 : 10);
    return 0;
}
