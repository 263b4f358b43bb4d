/*
 * Replaces this process, through execv with the same argv, by the program `name` in the running
 * program's folder; an unreadable folder or failed exec is reported on stderr, returning 1.
 */
#include "app/mode_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/program_folder.h"

namespace lumbrisk {

int ReplaceByModeProgram(const char* name, char** argv)
{
    const std::string folder = ProgramFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "Cannot find the %s program: the running program's own path cannot be read\n", name);
        return 1;
    }
    const std::string program = folder + name;
    execv(program.c_str(), argv);
    std::fprintf(stderr, "Cannot start the program %s: %s\n", program.c_str(), std::strerror(errno));
    return 1;
}

}  // namespace lumbrisk
