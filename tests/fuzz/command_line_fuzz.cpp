// Command-line arguments of any shape (one argument per line): the switches and the run's
// options are parsed without harm, and the first source's result name and overwrite check
// follow from them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "batch/command_line_batch.h"
#include "batch/output_naming.h"
#include "batch/run_mode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace lumbrisk;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> arguments = {"lumbrisk"};
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        arguments.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    (void)SelectRunMode(arguments);
    if (arguments.size() < 6)
        return 0;
    TBatchProcOptions options = CommandLineBatchOptions(arguments);
    for (int file = 0; file < 3; ++file) {
        options.ForceJpgExt = file == 1;
        (void)MakeResultName(arguments[4], options);
        (void)ResultReplacesSource(arguments[4], options);
        AdvanceNumbers(options);
    }
    (void)ExampleResultName(options);
    return 0;
}
