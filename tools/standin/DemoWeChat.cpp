/*
 * Keeps one-time login codes in a map from code to member and issue time, under one mutex. issue
 * makes a code from 16 random bytes in hex, take returns its member and erases it, and both first
 * drop entries past kLifetime on the main run loop's clock; connectPhoneWeChat has the phone's
 * WeChat issue codes for the demo account.
 */
#include "tools/standin/DemoWeChat.h"

#include "platform/core/RunLoop.h"
#include "platform/services/Crypto.h"
#include "platform/services/OutsideServices.h"
#include "tools/standin/DemoMembers.h"

namespace standin {

namespace {
constexpr size_t kCodeBytes = 16;
}  // namespace

void DemoWeChat::dropExpiredLocked(double now)
{
    // A code issued at 100 is dropped once now passes 400; at exactly 400 it still counts.
    std::erase_if(codes_, [now](const auto& entry) { return now - entry.second.at > kLifetime; });
}

std::string DemoWeChat::issue(const std::string& pomar)
{
    const std::string random = platform::crypto::randomBytes(kCodeBytes);
    if (random.size() != kCodeBytes || pomar.empty()) {
        return {};
    }
    const std::string code = platform::crypto::hex(random, false);
    const double now = platform::RunLoop::main().now();
    std::lock_guard lock(mutex_);
    dropExpiredLocked(now);
    codes_[code] = Issued{pomar, now};
    return code;
}

std::string DemoWeChat::take(const std::string& code)
{
    const double now = platform::RunLoop::main().now();
    std::lock_guard lock(mutex_);
    dropExpiredLocked(now);
    auto it = codes_.find(code);
    if (code.empty() || it == codes_.end()) {
        return {};
    }
    const std::string pomar = it->second.pomar;
    codes_.erase(it);
    return pomar;
}

void connectPhoneWeChat(const std::shared_ptr<DemoWeChat>& weChat)
{
    // Held weakly: once weChat is destroyed, the client gets an empty code.
    platform::WeChatClient::shared().setAuthorisationServer([weak = std::weak_ptr<DemoWeChat>(weChat)] {
        auto weChat = weak.lock();
        return weChat ? weChat->issue(demoMembers().front().pomar) : std::string();
    });
}

}  // namespace standin
