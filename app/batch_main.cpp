// The command-line batch program, started by `lumbrisk` in its place for "/cmdlineproc".
#include <string>
#include <vector>

#include "batch/command_line_batch.h"
#include "batch/document_file_steps.h"
#include "common/interrupt_cleanup.h"
#include "common/settings_store.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv, argv + argc);
    // A run stopped by SIGINT, SIGTERM or SIGHUP leaves no half-written file behind.
    lumbrisk::InstallInterruptCleanup();
    lumbrisk::TDocumentFileSteps steps;
    lumbrisk::TSettingsStore store;
    return lumbrisk::RunCommandLineBatch(arguments, steps, store);
}
