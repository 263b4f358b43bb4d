// The command-line batch: "/cmdlineproc <log> <profile.vxp> <folder/mask> <destination>
// [switches]" compresses the files of one folder with a saved profile, without any window,
// and writes the outcome to the log file (CR LF lines: "OK!", or "Error(s):" and the
// messages). Checks are collected, not stopped at. Every result stays inside the destination
// folder. Without "/r" a run whose results would replace a source (its own or another, however
// the folders are spelt) or one another is refused before anything is written; with it, a
// result that would be the result of an earlier file still fails that file.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "batch/batch_file_steps.h"
#include "batch/output_naming.h"
#include "common/settings_store.h"

namespace lumbrisk {

// The switches after the fifth argument, read up to the first empty argument and lower-cased
// as a whole. A value is the text after the first "=" of the first argument naming the switch.
struct TCommandLineSwitches {
    bool NoFileName = false;      // "/nofn"
    bool ReplaceSources = false;  // "/r"
    bool TextPrefixGiven = false, NumberPrefixGiven = false;
    bool TextSuffixGiven = false, NumberSuffixGiven = false;
    bool LeadingZeroesGiven = false;
    std::string TextPrefix, TextSuffix;
    int32_t NumberPrefix = 0, NumberSuffix = 0, LeadingZeroes = 0;  // 0 when bare or not a number
    // One message for each number switch whose value is not a decimal integer in the 32-bit
    // range ("abc", "0x10", " 8", "99999999999"), in the order /numprefix, /numsuffix, /lz; the
    // value escaped as in the log. A bare switch gives 0 and no message.
    std::vector<std::string> NumberMessages;
};

TCommandLineSwitches ParseCommandLineSwitches(std::span<const std::string> switchArguments);

// The options of the run from the arguments (argument 0 is the program; at least five more):
// source root, destination, profile, and the naming switches (numeral beats textual).
TBatchProcOptions CommandLineBatchOptions(std::span<const std::string> arguments);

// The log text: "OK!" when there are no messages, otherwise "Error(s):" and the messages, each
// as one line. Error entries of a batch run already end with their line break and are followed
// by an empty line.
std::string CommandLineLogText(const std::vector<std::string>& checkMessages,
                               const std::vector<std::string>& errorEntries);

// The checks of the naming switches: a textual prefix or suffix holding "/" would put results
// outside the destination folder, so each such one gives a message (its text escaped as in
// the log). Numeral parts are digits and need no check; their switches' values are checked
// when they are read (TCommandLineSwitches::NumberMessages), and those messages follow these.
std::vector<std::string> CommandLineNamingMessages(const TBatchProcOptions& options);

// Exit status of a run that wrote no log: the log file could not be created or written, or
// it is the profile or one of the source files (which creating it would have truncated). The
// reason goes to standard error and nothing is processed.
inline constexpr int kLogNotWritten = 1;

// Runs the whole command-line batch on the calling thread, which serves the worker's calls
// while it waits. `arguments` holds argument 0 (the program) onwards. Returns the process
// exit status: 0 whenever the log was written, whatever it says (with fewer than five
// arguments too, even when there was nowhere to write), else kLogNotWritten. Names reach the
// log with their control characters escaped (batch/log_escaping.h).
int RunCommandLineBatch(std::span<const std::string> arguments, TBatchFileSteps& steps, TSettingsStore& store);

}  // namespace lumbrisk
