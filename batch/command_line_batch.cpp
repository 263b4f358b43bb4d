#include "batch/command_line_batch.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "batch/batch_process.h"
#include "batch/log_escaping.h"
#include "common/main_thread_calls.h"
#include "batch/preferences.h"
#include "batch/result_clashes.h"
#include "common/decimal_text.h"
#include "common/file_enumeration.h"
#include "common/path_names.h"
#include "common/temp_files.h"
#include "common/text_case.h"

namespace lumbrisk {
namespace {

constexpr std::size_t kSwitchesStart = 6;
constexpr const char* kLineEnd = "\r\n";
constexpr const char* kOverwriteMessage = "Result images will overwrite source ones. Use /r option to do this";

// The value of a switch among the lower-cased switch arguments, when the switch is given.
std::optional<std::string> SwitchValue(const std::vector<std::string>& switches, std::string_view name)
{
    for (const std::string& argument : switches) {
        const std::size_t equals = argument.find('=');
        if (argument == name)
            return std::string();
        if (equals != std::string::npos && std::string_view(argument).substr(0, equals) == name)
            return argument.substr(equals + 1);
    }
    return std::nullopt;
}

// The number of a switch: 0 when it is not given or given bare. A value that is not a decimal
// integer in the 32-bit range adds a message naming the switch and the value, and gives 0.
int32_t NumberValue(const std::optional<std::string>& value, std::string_view name, std::vector<std::string>& messages)
{
    if (!value || value->empty())
        return 0;
    if (const std::optional<int32_t> number = ParseDecimalInteger(*value))
        return *number;
    messages.push_back(std::string(name) +
                       " needs a whole number from -2147483648 to 2147483647 : " + EscapedLogName(*value));
    return 0;
}

bool IsExistingFile(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

bool IsExistingFolder(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

// True when both paths exist and name the same file or folder (device and inode, links
// followed), however they are spelt.
bool IsSameOnDisk(const std::string& first, const std::string& second)
{
    std::error_code error;
    const bool same = std::filesystem::equivalent(first, second, error);
    return same && !error;
}

std::string FolderOnDisk(std::string_view folderPart)
{
    return folderPart.empty() ? std::string(".") : std::string(folderPart);
}

// The files of the source argument (folder part and mask), in listing order.
std::vector<std::string> ListSources(const std::string& sourceArgument)
{
    std::vector<std::string> sources;
    const std::string_view sourceFolder = FolderPart(sourceArgument);
    ListFiles(sources, sourceFolder, FileNamePart(sourceArgument), false);
    if (sourceFolder.empty())
        for (std::string& source : sources)
            source.erase(0, 2);  // the "./" of the current folder: names stay as given
    return sources;
}

// True when creating the log would truncate the profile or one of the sources.
bool LogIsAnInput(const std::string& logPath, std::span<const std::string> inputs)
{
    return std::any_of(inputs.begin(), inputs.end(),
                       [&](const std::string& input) { return IsSameOnDisk(logPath, input); });
}

// The overwrite check: the file-name parts compared without their extensions, as the naming
// rule has it, but the folders by identity, so that "in/.", "in//", a link to the source
// folder or a relative spelling of it count as the source folder.
bool ResultReplacesSourceOnDisk(const std::string& source, const TBatchProcOptions& options)
{
    TBatchProcOptions keepExtension = options;
    keepExtension.ForceJpgExt = false;
    const std::string result = MakeResultName(source, keepExtension);
    return StripAllExtensions(FileNamePart(result)) == StripAllExtensions(FileNamePart(source)) &&
           IsSameOnDisk(FolderOnDisk(FolderPart(result)), FolderOnDisk(FolderPart(source)));
}

}  // namespace

TCommandLineSwitches ParseCommandLineSwitches(std::span<const std::string> switchArguments)
{
    std::vector<std::string> switches;
    for (const std::string& argument : switchArguments) {
        if (argument.empty())
            break;  // everything after an empty argument is ignored
        switches.push_back(AsciiLowerCase(argument));
    }
    TCommandLineSwitches result;
    result.NoFileName = SwitchValue(switches, "/nofn").has_value();
    result.ReplaceSources = SwitchValue(switches, "/r").has_value();
    const auto textPrefix = SwitchValue(switches, "/textprefix");
    const auto numberPrefix = SwitchValue(switches, "/numprefix");
    const auto textSuffix = SwitchValue(switches, "/textsuffix");
    const auto numberSuffix = SwitchValue(switches, "/numsuffix");
    const auto leadingZeroes = SwitchValue(switches, "/lz");
    result.TextPrefixGiven = textPrefix.has_value();
    result.NumberPrefixGiven = numberPrefix.has_value();
    result.TextSuffixGiven = textSuffix.has_value();
    result.NumberSuffixGiven = numberSuffix.has_value();
    result.LeadingZeroesGiven = leadingZeroes.has_value();
    result.TextPrefix = textPrefix.value_or("");
    result.TextSuffix = textSuffix.value_or("");
    result.NumberPrefix = NumberValue(numberPrefix, "/numprefix", result.NumberMessages);
    result.NumberSuffix = NumberValue(numberSuffix, "/numsuffix", result.NumberMessages);
    result.LeadingZeroes = NumberValue(leadingZeroes, "/lz", result.NumberMessages);
    return result;
}

TBatchProcOptions CommandLineBatchOptions(std::span<const std::string> arguments)
{
    const TCommandLineSwitches switches = ParseCommandLineSwitches(
        arguments.size() > kSwitchesStart ? arguments.subspan(kSwitchesStart) : std::span<const std::string>());
    TBatchProcOptions options;
    options.SrcFolder = std::string(FolderPart(arguments[4]));
    options.DestFolder = IncludeTrailingSeparator(arguments[5]);
    options.ProfileFile = arguments[3];
    options.FNContOrig = !switches.NoFileName;
    if (switches.NumberPrefixGiven) {
        options.FNPrefType = nkNumber;
        options.FNPrefInitN = switches.NumberPrefix;
    } else if (switches.TextPrefixGiven) {
        options.FNPrefType = nkText;
        options.FNPrefix = switches.TextPrefix;
    }
    if (switches.NumberSuffixGiven) {
        options.FNSufType = nkNumber;
        options.FNSufInitN = switches.NumberSuffix;
    } else if (switches.TextSuffixGiven) {
        options.FNSufType = nkText;
        options.FNSuffix = switches.TextSuffix;
    }
    options.FNLeadZeroes = switches.LeadingZeroesGiven;
    options.FNLeadZeroesN = switches.LeadingZeroes;
    return options;
}

std::string CommandLineLogText(const std::vector<std::string>& checkMessages,
                               const std::vector<std::string>& errorEntries)
{
    if (checkMessages.empty() && errorEntries.empty())
        return std::string("OK!") + kLineEnd;
    std::string text = std::string("Error(s):") + kLineEnd;
    for (const std::string& message : checkMessages)
        text += message + kLineEnd;
    for (const std::string& entry : errorEntries)
        text += entry + kLineEnd;
    return text;
}

std::vector<std::string> CommandLineNamingMessages(const TBatchProcOptions& options)
{
    std::vector<std::string> messages;
    if (options.FNPrefType == nkText && options.FNPrefix.find(kPathSeparator) != std::string::npos)
        messages.push_back("File name prefix must not contain \"/\" : " + EscapedLogName(options.FNPrefix));
    if (options.FNSufType == nkText && options.FNSuffix.find(kPathSeparator) != std::string::npos)
        messages.push_back("File name suffix must not contain \"/\" : " + EscapedLogName(options.FNSuffix));
    return messages;
}

int RunCommandLineBatch(std::span<const std::string> arguments, TBatchFileSteps& steps, TSettingsStore& store)
{
    const auto runStart = std::chrono::system_clock::now();
    // The inputs are listed before the log is created: a log that would replace one of them is
    // refused and nothing is written.
    const std::vector<std::string> sources =
        arguments.size() > 4 ? ListSources(arguments[4]) : std::vector<std::string>();
    std::vector<std::string> inputs = sources;
    if (arguments.size() > 3)
        inputs.push_back(arguments[3]);

    if (arguments.size() < kSwitchesStart) {
        if (arguments.size() > 2 && !arguments[2].empty() && !LogIsAnInput(arguments[2], inputs))
            std::ofstream(arguments[2], std::ios::binary | std::ios::trunc)
                << "Not enough actual parameters" << kLineEnd;
        return 0;
    }
    const std::string& logPath = arguments[2];
    if (LogIsAnInput(logPath, inputs)) {
        std::cerr << "The log file " << EscapedLogName(logPath)
                  << " is the profile or one of the source files; nothing was processed\n";
        return kLogNotWritten;
    }
    std::ofstream log(logPath, std::ios::binary | std::ios::trunc);
    if (!log) {
        std::cerr << "Cannot create the log file " << EscapedLogName(logPath) << "; nothing was processed\n";
        return kLogNotWritten;
    }

    TPrefsRecord preferences;
    TBatchProcOptions storedOptions;  // read along, used only by the dialog
    LoadPreferences(store, preferences, storedOptions);

    std::vector<std::string> messages;
    if (sources.empty())
        messages.emplace_back("No source files found");
    const std::string& profile = arguments[3];
    if (IsExistingFile(profile)) {
        if (AsciiLowerCase(profile).find(".vxp") == std::string::npos)
            messages.emplace_back("Profile required");
    } else {
        messages.push_back("File not exists : " + EscapedLogName(profile));
    }
    const std::string destination = IncludeTrailingSeparator(arguments[5]);
    if (!IsExistingFolder(destination))
        messages.push_back("Destination directory not exists : " + EscapedLogName(destination));

    const TBatchProcOptions options = CommandLineBatchOptions(arguments);
    for (std::string& message : CommandLineNamingMessages(options))
        messages.push_back(std::move(message));
    for (std::string& message : ParseCommandLineSwitches(arguments.subspan(kSwitchesStart)).NumberMessages)
        messages.push_back(std::move(message));
    const bool replaceSources = ParseCommandLineSwitches(arguments.subspan(kSwitchesStart)).ReplaceSources;
    if (messages.empty() && !replaceSources) {
        // The first source's own check as it always was; a clash of any result with any source
        // or another result is named on the line after the same text.
        if (ResultReplacesSourceOnDisk(sources.front(), options)) {
            messages.emplace_back(kOverwriteMessage);
        } else if (const auto clash = FirstExpectedClash(sources, options)) {
            messages.emplace_back(kOverwriteMessage);
            messages.push_back(EscapedLogName(clash->Text()));
        }
    }

    std::vector<std::string> errorEntries;
    if (messages.empty()) {
        // What a killed run left in the destination is ours to clear; a live run's files are
        // locked and newer.
        RemoveStaleTemporaryFiles(destination, runStart);
        TMainThreadQueue mainThread;
        TBatchProcess batch(sources, steps, mainThread);
        batch.Options = options;
        batch.Preferences = preferences;
        batch.WorkerCount = preferences.BatchWorkers;
        batch.ResultsMayReplaceSources = replaceSources;
        batch.Start();
        batch.WaitServing(mainThread);
        errorEntries = batch.ErrorList();  // their names escaped by the run
    }
    log << CommandLineLogText(messages, errorEntries);
    log.close();
    if (!log) {
        std::cerr << "Cannot write the log file " << EscapedLogName(logPath) << "\n";
        return kLogNotWritten;
    }
    return 0;
}

}  // namespace lumbrisk
