#pragma once

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace standin {

// The SMS codes the service sent, by purpose and number. No SMS leaves this
// machine: every code is the demo's one, kDemoCode. What counts is that a
// code was asked for that number, for that purpose, in the last ten minutes,
// and has not been used: a code is good once, for the number it went to.
// After kWrongTries wrong codes for a number and purpose its codes are
// spent: only a new code (send) gives it tries again.
// Kept in memory only: a code outlives no restart of the service.
//
// Times are the project's clock (the main run loop's), so a test moves them.
// Thread-safe.
class DemoCodes {
public:
    enum class Purpose { Registration, Reset };

    static constexpr const char* kDemoCode = "123456";
    // Seconds a code stays good.
    static constexpr double kLifetime = 600;
    // Codes to one number after which the registration waives the code.
    static constexpr int kWaiverCount = 3;
    // Wrong codes after which a number's codes for a purpose are spent.
    static constexpr int kWrongTries = 5;

    // A code sent to `phone` now; answers the code.
    std::string send(Purpose purpose, const std::string& phone);
    // Uses up the code `code` sent to `phone` for the purpose: true when it
    // was sent in the last ten minutes and not used yet. A wrong code counts
    // as a try against the number's codes.
    bool take(Purpose purpose, const std::string& phone, const std::string& code);
    // The registration's waiver: true (and the number's codes used up) when
    // at least three unused codes went to `phone` in the last ten minutes.
    bool takeWaiver(const std::string& phone);

private:
    using Key = std::pair<Purpose, std::string>;
    // The times of the unused codes of a number, oldest first, without those past their time.
    std::vector<double>& liveLocked(const Key& key, double now);

    std::mutex mutex_;
    std::map<Key, std::vector<double>> sent_;
    std::map<Key, int> wrongTries_;  // wrong codes since the last one sent
};

}  // namespace standin
