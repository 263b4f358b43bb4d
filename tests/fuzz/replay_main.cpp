// Replays every file of a fuzz target's seed corpus folder through that target's entry point, so
// the corpus runs as an ordinary test (under the sanitizers in the sanitized build). One program
// serves every target: the folder's name (tests/fuzz/corpus/<target>) picks the entry point.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_entries.h"

namespace {

using lumbrisk::fuzz_replay::FuzzEntries;
using lumbrisk::fuzz_replay::TFuzzEntry;

const TFuzzEntry* FindEntry(const std::string& name)
{
    for (const TFuzzEntry& entry : FuzzEntries)
        if (name == entry.Name)
            return &entry;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder, named for its fuzz target>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]).lexically_normal();
    const std::string target = (folder.has_filename() ? folder : folder.parent_path()).filename().string();
    const TFuzzEntry* entry = FindEntry(target);
    if (entry == nullptr) {
        std::fprintf(stderr, "%s: no fuzz target named \"%s\"; the targets are:\n", argv[0], target.c_str());
        for (const TFuzzEntry& known : FuzzEntries)
            std::fprintf(stderr, "  %s\n", known.Name);
        return 2;
    }
    int replayed = 0;
    for (const auto& file : std::filesystem::recursive_directory_iterator(folder)) {
        if (!file.is_regular_file())
            continue;
        std::ifstream in(file.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        entry->Run(bytes.data(), bytes.size());
        ++replayed;
    }
    std::printf("replayed %d inputs from %s through %s\n", replayed, argv[1], entry->Name);
    return replayed > 0 ? 0 : 1;
}
