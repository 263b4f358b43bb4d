// Running the real program in a scratch folder, with its settings store inside that folder.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "engine/jpeg_image.h"
#include "tests/common/scratch_folder.h"

extern char** environ;

namespace lumbrisk::testing {

struct TProgramRun {
    int ExitStatus = -1;
    std::string Output;
    std::string Errors;  // standard error
};

// Runs the program (or another copy of it) with the arguments (argument 0 is supplied) and
// XDG_CONFIG_HOME inside `folder`; collects its standard output and standard error.
inline TProgramRun RunProgram(const TScratchFolder& folder, const std::vector<std::string>& arguments,
                              const std::string& program = LUMBRISK_PROGRAM)
{
    const std::string outputPath = folder.Folder() + "program-output.txt";
    const std::string errorsPath = folder.Folder() + "program-errors.txt";
    std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + folder.Folder() + "config"};
    for (char** variable = environ; *variable != nullptr; ++variable)
        // The program runs as scripts call it: without a display, so editor mode ends at once.
        if (std::string_view name(*variable); !name.starts_with("XDG_CONFIG_HOME=") && !name.starts_with("DISPLAY=") &&
                                              !name.starts_with("WAYLAND_DISPLAY=") &&
                                              !name.starts_with("QT_QPA_PLATFORM="))
            environment.emplace_back(*variable);
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<std::string> all = {program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    TProgramRun run;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(child, &status, 0);
        run.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.Output = ReadWholeFile(outputPath);
    run.Errors = ReadWholeFile(errorsPath);
    return run;
}

// A small JPEG file: a colour gradient of the given size, encoded by the document.
inline std::string WriteJPEGFile(const TScratchFolder& folder, const std::string& relativePath, int32_t width = 48,
                                 int32_t height = 32)
{
    TBitmap bitmap(width, height);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = bitmap.ScanLine(y);
        for (int32_t x = 0; x < width; ++x) {
            row[3 * x] = static_cast<uint8_t>(x * 5);
            row[3 * x + 1] = static_cast<uint8_t>(y * 7);
            row[3 * x + 2] = static_cast<uint8_t>((x + y) * 3);
        }
    }
    TJPEGImage document;
    document.AssignBitmap(bitmap);
    document.ChangeSettings()->Profile().LumQuality = 80;
    document.ChangeSettings()->Profile().ChromQuality = 80;
    const std::vector<uint8_t>& bytes = document.SaveToBytes();
    return folder.WriteFile(relativePath, std::string(bytes.begin(), bytes.end())).string();
}

}  // namespace lumbrisk::testing
