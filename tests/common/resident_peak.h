// How much resident memory a piece of work took at its peak, by the kernel's high-water mark
// of this process: it is reset to the present before the work (Linux's clear_refs "5"), so
// what is measured is every allocation the work touched, whichever library made it.
#pragma once

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>

namespace lumbrisk::testing {

// A field of /proc/self/status in kilobytes ("VmHWM", "VmRSS").
inline int64_t StatusKilobytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stoll(line.substr(field.size() + 1));
    throw std::runtime_error(field + " is missing from /proc/self/status");
}

// Bytes the resident memory rose above its level before `work` at its highest while it ran.
template <typename WorkType>
int64_t PeakResidentGrowth(WorkType&& work)
{
    std::ofstream("/proc/self/clear_refs") << "5";
    const int64_t before = StatusKilobytes("VmRSS");
    work();
    return (StatusKilobytes("VmHWM") - before) * 1024;
}

}  // namespace lumbrisk::testing
