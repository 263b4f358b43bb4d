// The pictures of the commands on toolbars and in menus: the style's standard icons where one
// fits, otherwise a small badge with the caption's first letters.
#pragma once

#include <QIcon>

#include "editor/command_table.h"

class QStyle;

namespace lumbrisk {

// Null for commands that show no picture in menus and sit on no toolbar.
QIcon CommandIcon(const TCommandInfo& command, const QStyle& style);

}  // namespace lumbrisk
