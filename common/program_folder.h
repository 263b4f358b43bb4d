// Where the running program lives: its own files (the editor program, profiles, help pages)
// sit beside it, wherever the user starts it from.
#pragma once

#include <string>

namespace lumbrisk {

// The folder of the running program (from /proc/self/exe, not the current folder), with a
// trailing "/"; empty when it cannot be found.
std::string ProgramFolder();

}  // namespace lumbrisk
