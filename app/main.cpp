// Program entry: the first argument alone selects the run mode. The exit status is 0 in every
// mode; the command-line batch reports its outcome in its log file, and only a batch that
// could write no log at all, or an editor program that cannot be started, ends with another
// status.
#include <string>
#include <vector>

#include "app/editor_program.h"
#include "batch/command_line_batch.h"
#include "batch/document_file_steps.h"
#include "batch/run_mode.h"
#include "common/interrupt_cleanup.h"
#include "common/settings_store.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv, argv + argc);
    // A run stopped by SIGINT, SIGTERM or SIGHUP leaves no half-written file behind.
    lumbrisk::InstallInterruptCleanup();
    switch (lumbrisk::SelectRunMode(arguments)) {
    case lumbrisk::TRunMode::Uninstall:
        break;
    case lumbrisk::TRunMode::CommandLineBatch: {
        lumbrisk::TDocumentFileSteps steps;
        lumbrisk::TSettingsStore store;
        return lumbrisk::RunCommandLineBatch(arguments, steps, store);
    }
    case lumbrisk::TRunMode::Editor:
        return lumbrisk::ReplaceByEditorProgram(argv);
    }
    return 0;
}
