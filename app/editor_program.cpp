/*
 * Finds the editor program in the running program's own folder and replaces this process with it
 * through execv, keeping argv; a missing folder or a failed exec goes to stderr, returning 1.
 */
#include "app/editor_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/program_folder.h"

namespace lumbrisk {

int ReplaceByEditorProgram(char** argv)
{
    const std::string folder = ProgramFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "Cannot find the editor program: the running program's own path cannot be read\n");
        return 1;
    }
    const std::string editor = folder + "lumbrisk-editor";
    execv(editor.c_str(), argv);
    std::fprintf(stderr, "Cannot start the editor program %s: %s\n", editor.c_str(), std::strerror(errno));
    return 1;
}

}  // namespace lumbrisk
