// A process launcher for tests: records every argument vector and runs nothing.
#pragma once

#include <string>
#include <vector>

#include "common/process_launch.h"

namespace lumbrisk::testing {

class TRecordingLauncher : public TProcessLauncher {
public:
    int Run(const std::vector<std::string>& arguments) override
    {
        // Each call is recorded before FailToStart is checked, so a start that throws
        // EProcessLaunch still shows in Runs or Starts.
        Runs.push_back(arguments);
        if (FailToStart)
            throw EProcessLaunch("not started");
        return ExitStatus;
    }
    void Start(const std::vector<std::string>& arguments) override
    {
        Starts.push_back(arguments);
        if (FailToStart)
            throw EProcessLaunch("not started");
    }

    // Returned by every Run that does not throw; Start returns no status.
    int ExitStatus = 0;
    bool FailToStart = false;
    // One argument vector per call, in call order.
    std::vector<std::vector<std::string>> Runs;
    std::vector<std::vector<std::string>> Starts;
};

}  // namespace lumbrisk::testing
