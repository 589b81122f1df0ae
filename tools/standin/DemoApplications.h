#pragma once

#include <memory>

namespace platform {
class ImService;
}

namespace standin {

class DemoWorld;
class StandinService;

// The member who asks every account to be friends at its first login, and
// the one who applies to join the account's own group.
inline constexpr const char* kDemoFriendRequestPomar = "100005";
inline constexpr const char* kDemoJoinApplicantPomar = "100002";
inline constexpr const char* kDemoFriendRequestMessage = "你好，我们在读书会见过";
inline constexpr const char* kDemoJoinMessage = "也想每月读一本书";

// The applications, each for the member of the token (any other request is
// refused with StandinService::kLoginFirst) about another member's chat
// account "hxKey": one the service knows (kDemoUnknownAccount), not her own
// (kDemoOwnAccount).
// - "friend/applyRecord": her request to be friends (status 0) or her answer
//   to one, accepted (1) or refused (2); any other status is refused
//   (kDemoApplicationStatusWrong). Kept in the world's store, part
//   "friendApplications", one row a member and account, the latest status.
// - "friend/addByKey": the account added to her friends; kept in the part
//   "friendsAdded", one row a member and account.
// Both answer success with an empty object.
void installDemoApplications(StandinService& service, std::shared_ptr<DemoWorld> world);
inline constexpr const char* kDemoUnknownAccount = "该用户不存在";
inline constexpr const char* kDemoOwnAccount = "不能添加自己为好友";
inline constexpr const char* kDemoApplicationStatusWrong = "申请状态不正确";

// At an account's first login kDemoFriendRequestPomar sends it a friend
// request and kDemoJoinApplicantPomar applies to join the group the account
// owns (made at that login by the friends demo, which must be installed
// before). Both wait for the account on the service until it is online.
void installDemoApplications(const std::shared_ptr<platform::ImService>& service);

}  // namespace standin
