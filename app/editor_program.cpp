#include "app/editor_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace lumbrisk {

int ReplaceByEditorProgram(char** argv)
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        std::fprintf(stderr, "Cannot find the editor program: %s\n", error.message().c_str());
        return 1;
    }
    const std::string editor = (self.parent_path() / "lumbrisk-editor").string();
    execv(editor.c_str(), argv);
    std::fprintf(stderr, "Cannot start the editor program %s: %s\n", editor.c_str(), std::strerror(errno));
    return 1;
}

}  // namespace lumbrisk
