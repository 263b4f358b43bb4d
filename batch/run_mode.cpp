/*
 * Picks the run mode from the argument after the program name, ignoring letter case and falling
 * back to the editor.
 */
#include "batch/run_mode.h"

#include "common/text_case.h"

namespace lumbrisk {

TRunMode SelectRunMode(std::span<const std::string> arguments)
{
    if (arguments.size() < 2)
        return TRunMode::Editor;
    if (EqualsIgnoringCase(arguments[1], "/uninstall"))
        return TRunMode::Uninstall;
    if (EqualsIgnoringCase(arguments[1], "/cmdlineproc"))
        return TRunMode::CommandLineBatch;
    return TRunMode::Editor;
}

}  // namespace lumbrisk
