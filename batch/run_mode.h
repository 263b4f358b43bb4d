// The program's run modes, chosen by the first argument alone.
#pragma once

#include <span>
#include <string>

namespace lumbrisk {

enum class TRunMode { Uninstall, CommandLineBatch, Editor };

// "/uninstall" and "/cmdlineproc" in any letter case as argument 1 (argument 0 is the
// program); anything else, or no argument, is the editor.
TRunMode SelectRunMode(std::span<const std::string> arguments);

}  // namespace lumbrisk
