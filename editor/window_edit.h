// How a panel writes into an image window's document: the window's worker reads the settings
// while it runs, so it stops first, and the window is marked changed when the edit changed a
// value or a stopped run has to be made again.
#pragma once

#include <functional>

#include "editor/image_form.h"

namespace lumbrisk {

// `change` tells whether it changed what the result depends on. Returns whether the window was
// marked changed.
bool EditWindowDocument(TImageForm& window, const std::function<bool(TJPEGImage&)>& change);

}  // namespace lumbrisk
