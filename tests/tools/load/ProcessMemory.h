#pragma once

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

// The memory of this process (the service and its clients), as the load
// tests measure it. The address sanitizer keeps freed memory in a
// quarantine (256 MB by default) that would count as the service's, so the
// load tests' executable keeps it small (StandinLoadTest.cpp).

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
