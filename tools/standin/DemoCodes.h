#pragma once

#include <cstddef>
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
// Wrong codes count per number and purpose over the last kLifetime seconds,
// whatever code they were meant for: after kWrongTries of them the number's
// codes are spent, and no code (a new one neither) is taken until the
// oldest of them is past its window. A code taken starts the count again.
// Kept in memory only: a code outlives no restart of the service; a number
// whose codes and wrong tries are all past their time is forgotten.
//
// Times are the project's clock (the main run loop's), so a test moves them.
// Thread-safe.
class DemoCodes {
public:
    enum class Purpose { Registration, Reset };

    static constexpr const char* kDemoCode = "123456";
    // Seconds a code stays good, and the window wrong codes are counted over.
    static constexpr double kLifetime = 600;
    // Codes to one number after which the registration waives the code.
    static constexpr int kWaiverCount = 3;
    // Wrong codes within the window after which a number's codes for a purpose are spent.
    static constexpr int kWrongTries = 5;

    // A code sent to `phone` now; answers the code.
    std::string send(Purpose purpose, const std::string& phone);
    // Uses up the code `code` sent to `phone` for the purpose: true when it
    // was sent in the last ten minutes, not used yet, and the number's codes
    // are not spent. A wrong code counts as a try against the number.
    bool take(Purpose purpose, const std::string& phone, const std::string& code);
    // The registration's waiver: true (and the number's codes used up) when
    // at least three unused codes went to `phone` in the last ten minutes
    // and its codes are not spent.
    bool takeWaiver(const std::string& phone);
    // Whether take() (or, for a registration, takeWaiver()) would go through
    // now, using and counting nothing: the cheap check a request passes
    // before the costly work it asks for is done.
    bool wouldTake(Purpose purpose, const std::string& phone, const std::string& code);
    // How many numbers and purposes the table holds (those with a code or a
    // wrong try still in its time).
    size_t held() const;

private:
    using Key = std::pair<Purpose, std::string>;
    struct Held {
        std::vector<double> sent;   // the times of the unused codes, oldest first
        std::vector<double> wrong;  // the times of the wrong codes
    };
    // The number's entry without the times past their window; nullptr when nothing of it is left.
    Held* liveLocked(const Key& key, double now);
    // Drops every number whose times are all past their window.
    void forgetExpiredLocked(double now);
    static bool spent(const Held& held) { return held.wrong.size() >= size_t(kWrongTries); }

    mutable std::mutex mutex_;
    std::map<Key, Held> held_;
    double lastSweep_ = 0;
};

}  // namespace standin
