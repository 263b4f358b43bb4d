#include "editor/window_edit.h"

namespace lumbrisk {

bool EditWindowDocument(TImageForm& window, const std::function<bool(TJPEGImage&)>& change)
{
    const bool stopped = window.Busy();
    if (stopped) {
        window.StopProcessing();
        window.WaitWhileBusy();
    }
    if (!change(window.Document()) && !stopped)
        return false;
    window.MarkChanged(true);
    return true;
}

}  // namespace lumbrisk
