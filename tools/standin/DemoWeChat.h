#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace standin {

// WeChat's side of a login through WeChat, as the service meets it: the
// authorisation codes handed to the phone's WeChat for an authorisation its
// member confirmed. A code is random, names the member whose WeChat is bound
// to it, is good once, and only for kLifetime seconds of the service's clock
// (the main run loop's, so a test moves it). Kept in memory only: a code
// outlives no restart of the service. Thread-safe.
class DemoWeChat {
public:
    // Seconds a code stays good.
    static constexpr double kLifetime = 300;

    // A new code for `pomar`'s confirmed authorisation ("" when the random source fails).
    std::string issue(const std::string& pomar);
    // Uses up `code`: the member it was issued for, or "" for a code never
    // issued, used before or past its time.
    std::string take(const std::string& code);

private:
    struct Issued {
        std::string pomar;
        double at = 0;
    };
    void dropExpiredLocked(double now);

    std::mutex mutex_;
    std::map<std::string, Issued> codes_;
};

// Makes `weChat` the one that issues the codes of the phone's WeChat
// (platform::WeChatClient) for the authorisations its member confirms; the
// phone's WeChat is bound to the demo account. Replaces an earlier one.
void connectPhoneWeChat(const std::shared_ptr<DemoWeChat>& weChat);

}  // namespace standin
