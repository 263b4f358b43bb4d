// The editor's Qt Test program: `editor_tests <test class> [Qt Test options]` runs one registered
// class (CTest runs each as a test of its own); without a known class it lists the classes.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/editor/qt_test_registry.h"

namespace lumbrisk::qt_tests {
namespace {

std::map<std::string, TRunTest>& Tests()
{
    static std::map<std::string, TRunTest> tests;
    return tests;
}

}  // namespace

bool RegisterTest(const char* className, TRunTest run)
{
    if (!Tests().emplace(className, run).second) {
        std::fprintf(stderr, "two Qt test classes named %s\n", className);
        std::abort();
    }
    return true;
}

}  // namespace lumbrisk::qt_tests

int main(int argc, char** argv)
{
    const auto& tests = lumbrisk::qt_tests::Tests();
    const auto test = argc >= 2 ? tests.find(argv[1]) : tests.end();
    if (test == tests.end()) {
        std::fprintf(stderr, "usage: %s <test class> [Qt Test options]; the classes are:\n", argv[0]);
        for (const auto& [name, run] : tests)
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    // Qt Test sees the program's name and the options after the class.
    std::vector<char*> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    arguments.push_back(nullptr);
    return test->second(argc - 1, arguments.data());
}
