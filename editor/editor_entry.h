// Editor mode: hands the arguments to a running copy, or shows the splash and runs the main
// window until it closes. Only this mode creates the Qt application object.
#pragma once

#include <string>
#include <vector>

namespace lumbrisk {

// `arguments` as the entry received them (index 0 is the program); `argc` and `argv` are
// handed to the application object, which may remove its own options from them. Returns the
// process exit status, which is 0.
int RunEditor(const std::vector<std::string>& arguments, int& argc, char** argv);

}  // namespace lumbrisk
