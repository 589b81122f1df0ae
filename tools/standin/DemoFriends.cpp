#include "tools/standin/DemoFriends.h"

#include "platform/im/ImService.h"
#include "tools/standin/DemoMembers.h"

namespace standin {

const std::map<std::string, std::set<std::string>>& demoMemberFollows()
{
    static const std::map<std::string, std::set<std::string>> follows = {
        {"100002", {"100003", "100004", "100005"}},
        {"100003", {"10086", "100002", "100006"}},
        {"100004", {"100005"}},
    };
    return follows;
}

void installDemoFriends(const std::shared_ptr<platform::ImService>& service, const std::string& partner)
{
    std::weak_ptr<platform::ImService> weak = service;
    const std::string demoAccount = demoMembers().front().hxKey();
    service->setFirstLoginHandler([weak, partner, demoAccount](const std::string& name) {
        auto im = weak.lock();
        // Only the demo account: not the other demo members' own clients, nor
        // accounts registered during the run.
        if (!im || name != demoAccount) {
            return;
        }
        const platform::ImGroupSetting open;  // members invite, up to 200
        im->createGroupAs(partner, "周末骑行群", {name}, open, "西湖边见");
        im->createGroupAs(name, "读书会", {demoHxKey("100003"), demoHxKey("100004")}, open, "每月一本书");
        if (name == demoAccount) {
            im->blockAs(name, demoHxKey(kDemoBlockedPomar));
        }
    });
}

}  // namespace standin
