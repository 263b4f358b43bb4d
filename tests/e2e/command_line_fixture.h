// A scratch folder laid out for command-line batch runs of the real program: "in/" for the
// sources, an existing "out/", a profile "web.vxp" and the log "log.txt".
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/profile_file.h"
#include "tests/e2e/e2e_support.h"

namespace lumbrisk::testing {

class CommandLineE2ETest : public ::testing::Test {
protected:
    TScratchFolder Folder;
    std::string Log = Folder.Folder() + "log.txt";
    std::string In = Folder.Folder() + "in/";
    std::string Out = Folder.Folder() + "out/";
    std::string Profile;

    void SetUp() override
    {
        std::filesystem::create_directories(Out);
        TJPEGImage document;
        document.ChangeSettings()->Profile().LumQuality = 70;
        document.ChangeSettings()->Profile().ChromQuality = 70;
        SaveProfileFile(document, Folder.Folder() + "web.vxp");
        Profile = Folder.Folder() + "web.vxp";
    }
    // Runs the program, expects exit status 0 and returns the log.
    std::string Run(const std::vector<std::string>& arguments)
    {
        const TProgramRun run = RunProgram(Folder, arguments);
        EXPECT_EQ(run.ExitStatus, 0) << run.Errors;
        return ReadWholeFile(Log);
    }
    std::string RunBatch(const std::string& mask, const std::string& destination,
                         std::vector<std::string> switches = {})
    {
        std::vector<std::string> arguments = {"/cmdlineproc", Log, Profile, In + mask, destination};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        return Run(arguments);
    }
    std::vector<std::string> OutputNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Out))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace lumbrisk::testing
