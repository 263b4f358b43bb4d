// The image window a panel edits, and how a panel writes into its document: the window's worker reads the settings
// while it runs, so it stops first, and the window is marked changed when the edit changed a
// value or a stopped run has to be made again.
#pragma once

#include <functional>

#include "editor/image_form.h"

namespace lumbrisk {

// The window a panel is bound to, cleared when the window is destroyed. A plain pointer, not a
// QPointer: reading one while the window is being destroyed casts an object that is no longer an
// image window.
class TWindowBinding {
public:
    // `gone` runs (in `context`) once the window is destroyed and the binding cleared.
    void Bind(TImageForm* window, QObject* context, std::function<void()> gone);
    TImageForm* Window() const { return Window_; }

private:
    TImageForm* Window_ = nullptr;
    QMetaObject::Connection Gone_;
};

// `change` tells whether it changed what the result depends on. Returns whether the window was
// marked changed.
bool EditWindowDocument(TImageForm& window, const std::function<bool(TJPEGImage&)>& change);

}  // namespace lumbrisk
