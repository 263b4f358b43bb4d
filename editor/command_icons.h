// The pictures of the commands on toolbars and in menus: the desktop theme's icon where the
// freedesktop naming has one that fits, otherwise (and whenever the theme lacks it) the
// program's own drawing, compiled in from data/icons.
#pragma once

#include <QIcon>

#include "editor/command_table.h"

namespace lumbrisk {

// Null for commands that show no picture in menus and sit on no toolbar.
QIcon CommandIcon(const TCommandInfo& command);

}  // namespace lumbrisk
