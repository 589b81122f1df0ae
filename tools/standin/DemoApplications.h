#pragma once

#include <memory>

namespace platform {
class ImService;
}

namespace standin {

class StandinService;

// The member who asks every account to be friends at its first login, and
// the one who applies to join the account's own group.
inline constexpr const char* kDemoFriendRequestPomar = "100005";
inline constexpr const char* kDemoJoinApplicantPomar = "100002";
inline constexpr const char* kDemoFriendRequestMessage = "你好，我们在读书会见过";
inline constexpr const char* kDemoJoinMessage = "也想每月读一本书";

// The applications' replies: "friend/applyRecord" and "friend/addByKey"
// answer success.
void installDemoApplications(StandinService& service);

// At an account's first login kDemoFriendRequestPomar sends it a friend
// request and kDemoJoinApplicantPomar applies to join the group the account
// owns (made at that login by the friends demo, which must be installed
// before). Both wait for the account on the service until it is online.
void installDemoApplications(const std::shared_ptr<platform::ImService>& service);

}  // namespace standin
