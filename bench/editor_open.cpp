// A user's first look at a picture in the editor, timed from outside: a fresh process opens
// the picture in the main window, the image window loads and decodes it, processing starts at
// once at the given compression level, and the process ends when both views have been painted
// with the first result. The result is written to the output file, so the peer can be run with
// the same tables and sampling. The moment both views were painted goes to stderr as a reading of
// the system's monotonic clock ("painted at monotonic <seconds>"), so a caller can time the
// wait from the launch without the process's exit.
//   bench_editor_open <picture> <output.jpg> <compression level 1..100>
// The settings come from the usual per-user file; the caller points XDG_CONFIG_HOME at a
// scratch folder. The phases' times since the application object was made go to stderr.
#include <chrono>
#include <cstdio>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "common/headless_message_boxes.h"
#include "editor/image_form.h"
#include "editor/image_views.h"
#include "editor/main_window.h"
#include "editor/picture_view.h"

int main(int argc, char** argv)
{
    using namespace lumbrisk;
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <picture> <output.jpg> <compression level>\n", argv[0]);
        return 2;
    }
    QApplication application(argc, argv);
    QElapsedTimer clock;
    clock.start();
    const std::string output = argv[2];
    const int quality = 101 - std::stoi(argv[3]);
    TSettingsStore store;
    THeadlessMessageBoxes boxes;
    TMainForm form(store, boxes, {"bench_editor_open", argv[1]});
    form.show();

    bool started = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!boxes.Shown().empty()) {
            std::fprintf(stderr, "bench_editor_open: %s\n", boxes.Shown().front().Text.c_str());
            application.exit(1);
            return;
        }
        TImageForm* window = form.ActiveImageForm();
        if (window == nullptr)
            return;
        if (!started) {
            std::fprintf(stderr, "bench_editor_open: loaded and shown after %lld ms\n",
                         static_cast<long long>(clock.elapsed()));
            window->Document().ChangeSettings()->Profile().LumQuality = static_cast<uint8_t>(quality);
            window->Document().ChangeSettings()->Profile().ChromQuality = static_cast<uint8_t>(quality);
            window->StartProcessing();
            started = true;
            return;
        }
        if (window->Busy() || window->ResultSize() <= 0)
            return;
        poll.stop();
        std::fprintf(stderr, "bench_editor_open: result after %lld ms\n", static_cast<long long>(clock.elapsed()));
        window->Views().SourceView()->grab();
        window->Views().ResultView()->grab();
        const auto painted = std::chrono::steady_clock::now().time_since_epoch();
        std::fprintf(stderr, "bench_editor_open: both views painted after %lld ms\n",
                     static_cast<long long>(clock.elapsed()));
        std::fprintf(stderr, "bench_editor_open: painted at monotonic %.6f\n",
                     std::chrono::duration<double>(painted).count());
        application.exit(window->SaveResult(output, TSaveKind::Export) ? 0 : 1);
    });
    poll.start(1);
    return application.exec();
}
