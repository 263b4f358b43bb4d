// The program's icon for its windows, drawn in code as the installed scalable icon shows it
// (a framed landscape over a strip of grey steps), since Qt reads no SVG without its plug-in.
#pragma once

#include <QIcon>

namespace lumbrisk {

QIcon ProgramIcon();

}  // namespace lumbrisk
