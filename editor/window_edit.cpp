/*
 * Lets a panel change an image window's document without racing its worker, and tracks which
 * window the panel is bound to.
 */
#include "editor/window_edit.h"

namespace lumbrisk {

bool EditWindowDocument(TImageForm& window, const std::function<bool(TJPEGImage&)>& change)
{
    const bool stopped = window.Busy();
    if (stopped) {
        window.StopProcessing();
        window.WaitWhileBusy();
    }
    // A stopped run is marked changed even when the edit changed nothing, so that the run is made
    // again.
    if (!change(window.Document()) && !stopped)
        return false;
    window.MarkChanged(true);
    return true;
}

void TWindowBinding::Bind(TImageForm* window, QObject* context, std::function<void()> gone)
{
    // The old window's connection is dropped first, so its `gone` cannot fire after rebinding.
    QObject::disconnect(Gone_);
    Window_ = window;
    if (window != nullptr)
        Gone_ = QObject::connect(window, &QObject::destroyed, context, [this, gone = std::move(gone)] {
            Window_ = nullptr;
            gone();
        });
}

}  // namespace lumbrisk
