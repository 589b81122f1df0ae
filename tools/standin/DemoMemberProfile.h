#pragma once

#include <memory>

namespace standin {

class DemoWorld;
class StandinService;

// The demo member whose profile page shows few facts: age 0, no
// constellation, in love, an occupation.
inline constexpr const char* kDemoFewFactsPomar = "100004";

// "sysUser/allUserInfo": a member's full profile by "pomar", as `world`
// knows the member now; the demo members have their full facts except
// kDemoFewFactsPomar, and an unknown number is refused with "该用户不存在".
void installDemoMemberProfile(StandinService& service, std::shared_ptr<DemoWorld> world);

}  // namespace standin
