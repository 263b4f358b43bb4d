// Program entry: the first argument alone selects the run mode, and the mode's own program
// beside this one takes the process over. The exit status is 0 in every mode; the command-line
// batch reports its outcome in its log file, and only a batch that could write no log at all,
// or a mode program that cannot be started, ends with another status.
#include <string>
#include <vector>

#include "app/mode_program.h"
#include "batch/run_mode.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv, argv + argc);
    switch (lumbrisk::SelectRunMode(arguments)) {
    case lumbrisk::TRunMode::Uninstall: break;
    case lumbrisk::TRunMode::CommandLineBatch: return lumbrisk::ReplaceByModeProgram(lumbrisk::kBatchProgram, argv);
    case lumbrisk::TRunMode::Editor: return lumbrisk::ReplaceByModeProgram(lumbrisk::kEditorProgram, argv);
    }
    return 0;
}
