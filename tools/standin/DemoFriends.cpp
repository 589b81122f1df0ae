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
        // Every account but the partner's own, whose group it is.
        if (!im || name == partner) {
            return;
        }
        const platform::ImGroupSetting open;  // members invite, up to 200
        // One riding group of the partner's for everyone: the first account to
        // log in starts it, the next ones join it (a full one is started anew).
        const std::string riding = im->groupOwnedBy(partner, "周末骑行群");
        if (riding.empty() || im->addGroupMembersAs(partner, riding, {name})) {
            im->createGroupAs(partner, "周末骑行群", {name}, open, "西湖边见");
        }
        // Two demo members besides the account and the partner read along.
        std::vector<std::string> readers;
        for (const char* pomar : {"100003", "100004", "100005"}) {
            const std::string reader = demoHxKey(pomar);
            if (reader != name && readers.size() < 2) {
                readers.push_back(reader);
            }
        }
        const std::string own = im->createGroupAs(name, "读书会", readers, open, "每月一本书");
        if (name == demoAccount) {
            // One demo member was once put out of the demo account's reading group and may not come back.
            im->banGroupMembers(own, {demoHxKey(kDemoBannedPomar)});
            im->blockAs(name, demoHxKey(kDemoBlockedPomar));
        }
    });
    installDemoPublicGroups(service);
}

void installDemoPublicGroups(const std::shared_ptr<platform::ImService>& service)
{
    // A service that kept an earlier run's groups has them already.
    if (service->restored()) {
        return;
    }
    static const char* const kTopics[] = {"周末徒步", "城市骑行", "读书分享", "羽毛球约战", "咖啡探店", "摄影外拍",
                                          "桌游之夜", "夜跑打卡", "电影放映", "烘焙交流", "吉他弹唱", "英语角"};
    static const char* const kCities[] = {"杭州", "上海", "南京", "苏州", "宁波", "北京"};
    static const char* const kOwners[] = {"100002", "100003", "100004", "100005", "100006"};
    // Kept in one write: the first run's start makes them all.
    service->keepTogether([&service] {
        size_t n = 0;
        for (const char* city : kCities) {
            for (const char* topic : kTopics) {
                if (n >= kDemoPublicGroupCount) {
                    return;
                }
                platform::ImGroupSetting setting;
                // Every other group takes anyone at once; the rest need the owner's approval.
                setting.groupStyle =
                    n % 2 == 0 ? platform::ImGroupStylePublicOpenJoin : platform::ImGroupStylePublicJoinNeedApproval;
                const std::string owner = demoHxKey(kOwners[n % 5]);
                const std::string subject = std::string(city) + "·" + topic;
                service->createGroupAs(owner, subject, {}, setting,
                                       std::string("一起") + topic + "，" + city + "的朋友都欢迎。每周固定活动，"
                                       "新人先看群公告，有问题找群主。");
                ++n;
            }
        }
    });
}

}  // namespace standin
