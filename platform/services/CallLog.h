#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace platform {

// The calls an outside-service stand-in received, as readable lines, so tests
// and the runner can see what the program asked of it.
class CallLog {
public:
    void record(std::string line);
    std::vector<std::string> lines() const;
    bool contains(const std::string& line) const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace platform
