#pragma once

#include <cstddef>
#include <memory>

namespace standin {

class DemoWorld;
class StandinService;

// What the client tells the service about itself, each for the member of
// the token (any other request is refused with StandinService::kLoginFirst)
// and kept in the world's store, one row a member:
// - "baiduPushInfo/add": the push channel the member's phone is reached on
//   ("userId", "channelId", "deviceType"; the part "pushBindings"), a later
//   one replacing it; a value longer than kDemoPushValueLimit is refused,
//   and so is one that is no valid text (demoTextValid: kDemoTextInvalid);
// - "logs/login": the time of the member's latest daily launch (the part
//   "loginReports").
void installDemoClientReports(StandinService& service, std::shared_ptr<DemoWorld> world);

inline constexpr size_t kDemoPushValueLimit = 128;
inline constexpr const char* kDemoPushValueTooLong = "推送参数不正确";

}  // namespace standin
