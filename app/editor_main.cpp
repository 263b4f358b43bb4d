// The editor program, started by `lumbrisk` in its place in editor mode.
#include <string>
#include <vector>

#include "common/interrupt_cleanup.h"
#include "editor/editor_entry.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv, argv + argc);
    // A run stopped by SIGINT, SIGTERM or SIGHUP leaves no half-written file behind.
    lumbrisk::InstallInterruptCleanup();
    return lumbrisk::RunEditor(arguments, argc, argv);
}
