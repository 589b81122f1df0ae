#pragma once

// The memory of the test's own process, where the service runs: what it
// holds now and the most it held since resetPeak().

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

// The bytes of memory the process holds now.
inline uint64_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    uint64_t size = 0;
    uint64_t resident = 0;
    statm >> size >> resident;
    return resident * uint64_t(sysconf(_SC_PAGESIZE));
}

// The most the process held since resetPeak().
inline uint64_t peakBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stoull(line.substr(6)) * 1024;
        }
    }
    return 0;
}

inline void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}
