#pragma once

#include <functional>
#include <string>

#include "platform/core/JsonFwd.h"

namespace standin {

class StandinService;

// The demo member whose profile page shows few facts: age 0, no
// constellation, in love, an occupation.
inline constexpr const char* kDemoFewFactsPomar = "100004";

// "sysUser/allUserInfo": a member's full profile by "pomar". `recordOf`
// answers the service's record of a member number (null when unknown); the
// demo members have their full facts except kDemoFewFactsPomar, and an
// unknown number is refused with "该用户不存在".
void installDemoMemberProfile(StandinService& service, std::function<platform::Json(const std::string& pomar)> recordOf);

}  // namespace standin
