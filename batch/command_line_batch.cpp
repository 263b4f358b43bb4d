#include "batch/command_line_batch.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "batch/batch_process.h"
#include "batch/main_thread_calls.h"
#include "batch/preferences.h"
#include "common/decimal_text.h"
#include "common/file_enumeration.h"
#include "common/path_names.h"
#include "common/text_case.h"

namespace lumbrisk {
namespace {

constexpr std::size_t kSwitchesStart = 6;
constexpr const char* kLineEnd = "\r\n";

std::string LowerCase(std::string text)
{
    for (char& character : text)
        character = FoldAsciiCase(character);
    return text;
}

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

int32_t NumberValue(const std::optional<std::string>& value)
{
    return value ? ParseDecimalInteger(*value).value_or(0) : 0;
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

}  // namespace

TCommandLineSwitches ParseCommandLineSwitches(std::span<const std::string> switchArguments)
{
    std::vector<std::string> switches;
    for (const std::string& argument : switchArguments) {
        if (argument.empty())
            break;  // everything after an empty argument is ignored
        switches.push_back(LowerCase(argument));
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
    result.NumberPrefix = NumberValue(numberPrefix);
    result.NumberSuffix = NumberValue(numberSuffix);
    result.LeadingZeroes = NumberValue(leadingZeroes);
    return result;
}

TBatchProcOptions CommandLineBatchOptions(std::span<const std::string> arguments)
{
    const TCommandLineSwitches switches =
        ParseCommandLineSwitches(arguments.size() > kSwitchesStart ? arguments.subspan(kSwitchesStart)
                                                                   : std::span<const std::string>());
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

void RunCommandLineBatch(std::span<const std::string> arguments, TBatchFileSteps& steps, TSettingsStore& store)
{
    if (arguments.size() < kSwitchesStart) {
        if (arguments.size() > 2 && !arguments[2].empty())
            std::ofstream(arguments[2], std::ios::binary | std::ios::trunc) << "Not enough actual parameters" << kLineEnd;
        return;
    }
    const std::string& logPath = arguments[2];
    std::ofstream log(logPath, std::ios::binary | std::ios::trunc);
    if (!log) {
        std::cerr << "Cannot create the log file " << logPath << "\n";
        return;
    }

    TPrefsRecord preferences;
    TBatchProcOptions storedOptions;  // read along, used only by the dialog
    LoadPreferences(store, preferences, storedOptions);

    std::vector<std::string> messages;
    std::vector<std::string> sources;
    const std::string_view sourceFolder = FolderPart(arguments[4]);
    ListFiles(sources, sourceFolder, FileNamePart(arguments[4]), false);
    if (sourceFolder.empty())
        for (std::string& source : sources)
            source.erase(0, 2);  // the "./" of the current folder: names stay as given
    if (sources.empty())
        messages.emplace_back("No source files found");
    const std::string& profile = arguments[3];
    if (IsExistingFile(profile)) {
        if (LowerCase(profile).find(".vxp") == std::string::npos)
            messages.emplace_back("Profile required");
    } else {
        messages.push_back("File not exists : " + profile);
    }
    const std::string destination = IncludeTrailingSeparator(arguments[5]);
    if (!IsExistingFolder(destination))
        messages.push_back("Destination directory not exists : " + destination);

    const TBatchProcOptions options = CommandLineBatchOptions(arguments);
    const bool replaceSources = ParseCommandLineSwitches(arguments.subspan(kSwitchesStart)).ReplaceSources;
    if (messages.empty() && !replaceSources && ResultReplacesSource(sources.front(), options))
        messages.emplace_back("Result images will overwrite source ones. Use /r option to do this");

    std::vector<std::string> errorEntries;
    if (messages.empty()) {
        TMainThreadQueue mainThread;
        TBatchProcess batch(sources, steps, mainThread);
        batch.Options = options;
        batch.Preferences = preferences;
        batch.Start();
        batch.WaitServing(mainThread);
        errorEntries = batch.ErrorList();
    }
    log << CommandLineLogText(messages, errorEntries);
}

}  // namespace lumbrisk
