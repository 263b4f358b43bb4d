/*
 * Checks that SelectRunMode looks only at the first argument after the program name, matching a
 * whole switch in any letter case, and gives the editor for no argument or any other one.
 */
#include "batch/run_mode.h"

#include <gtest/gtest.h>

namespace lumbrisk {
namespace {

TEST(RunModeTest, OnlyTheFirstArgumentSelects)
{
    using TArguments = std::vector<std::string>;
    EXPECT_EQ(SelectRunMode(TArguments{"lumbrisk"}), TRunMode::Editor);
    EXPECT_EQ(SelectRunMode(TArguments{"lumbrisk", "/uninstall"}), TRunMode::Uninstall);
    EXPECT_EQ(SelectRunMode(TArguments{"lumbrisk", "/UnInstall", "x"}), TRunMode::Uninstall);
    EXPECT_EQ(SelectRunMode(TArguments{"lumbrisk", "/CmdLineProc"}), TRunMode::CommandLineBatch);
    // The switch counts only in first place; here it comes after a file name.
    EXPECT_EQ(SelectRunMode(TArguments{"lumbrisk", "photo.jpg", "/cmdlineproc"}), TRunMode::Editor);
    // A longer word that starts with the switch does not match.
    EXPECT_EQ(SelectRunMode(TArguments{"lumbrisk", "/cmdlineproc2"}), TRunMode::Editor);
}

}  // namespace
}  // namespace lumbrisk
