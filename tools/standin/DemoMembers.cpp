/*
 * Holds the fixed demo member table and the mascot, the look-ups over the table, and the
 * conversion between a member and the profile JSON the service sends. Both tables are
 * function-local statics built on first call, so the references and pointers the look-ups return
 * stay valid for the rest of the run. applyDemoProfileChanges folds an editor's JSON into a
 * DemoMember, and demoMemberRecord turns a member back into the reply shape, resolving labels
 * against demoLabels(). Every avatar address is built by demoServiceURL below the service host.
 */
#include "tools/standin/DemoMembers.h"

#include <algorithm>

#include "platform/core/Json.h"
#include "platform/services/Crypto.h"
#include "tools/standin/DemoPickers.h"

namespace standin {

std::string demoHxKey(const std::string& pomar)
{
    // The key depends on the member number alone, so it is recomputed on demand instead of being
    // stored; the same number always gives the same key.
    return platform::crypto::hex(platform::crypto::md5(pomar + "vz"), false);
}

std::string DemoMember::hxKey() const
{
    return demoHxKey(pomar);
}

std::string DemoMember::avatarPath() const
{
    return "pictures/avatar/" + pomar + ".png";
}

std::string DemoMember::avatarURL() const
{
    // An uploaded avatar wins over the demo picture. For example, member 10086 with no upload gets
    // demoServiceURL("pictures/avatar/10086.png").
    if (!avatar.empty()) {
        return avatar;
    }
    return hasDemoAvatar ? demoServiceURL(avatarPath()) : std::string();
}

std::string demoServiceURL(const std::string& path)
{
    return std::string("http://") + kDemoServiceHost + "/" + path;
}

const std::vector<DemoMember>& demoMembers()
{
    // Aggregate initialisation fills the fields in declaration order up to tel. occId,
    // workDescript, labelIds and avatar stay empty, and hasDemoAvatar stays true, for every entry.
    static const std::vector<DemoMember> members = {
        {"10086", "林小月", "林月", "2", "1", "产品经理", {"摄影", "旅行", "烘焙"}, "周末喜欢去西湖边骑车",
         "1993-05-20", "31", "金牛座", 128, 36, "13800138000"},
        {"100002", "周知远", "周远", "1", "1", "软件工程师", {"跑步", "咖啡", "科幻"}, "代码写累了就去江边跑步",
         "1991-09-12", "33", "处女座", 96, 21, ""},
        {"100003", "苏晴", "苏晴", "2", "1", "建筑设计师", {"绘画", "展览", "猫"}, "喜欢老房子和晴天",
         "1994-03-08", "30", "双鱼座", 88, 54, ""},
        {"100004", "陈默", "陈默", "1", "2", "中学教师", {"篮球", "历史"}, "教书，也在学着生活",
         "1990-11-23", "34", "射手座", 64, 12, ""},
        {"100005", "许安然", "许然", "2", "1", "护士", {"瑜伽", "烘焙", "旅行"}, "夜班之后的早餐最好吃",
         "1995-07-02", "29", "巨蟹座", 72, 40, ""},
        {"100006", "王一帆", "王帆", "1", "1", "摄影师", {"摄影", "徒步", "露营"}, "在路上，也在等一个人",
         "1992-01-17", "32", "摩羯座", 110, 77, ""},
    };
    return members;
}

const DemoMember& demoMascot()
{
    static const DemoMember mascot = {"520", "Corisa", "Corisa", "2", "1", "恋爱顾问", {"旅行", "烘焙"},
                                      "有什么恋爱问题都可以问我", "2014-05-20", "10", "金牛座", 0, 0, ""};
    return mascot;
}

// Scans only the member table, so the mascot's number "520" is not found here.
const DemoMember* demoMemberByPomar(const std::string& pomar)
{
    for (const auto& member : demoMembers()) {
        if (member.pomar == pomar) {
            return &member;
        }
    }
    return nullptr;
}

const DemoMember* demoMemberByHxKey(const std::string& hxKey)
{
    for (const auto& member : demoMembers()) {
        // The empty check keeps an empty key from ever matching. Each call recomputes the MD5 key
        // of every member it passes.
        if (!hxKey.empty() && member.hxKey() == hxKey) {
            return &member;
        }
    }
    return nullptr;
}

namespace {

// The member's labels as label records: the ones chosen by id, else the
// named ones the label list knows.
platform::Json memberLabelRecords(const DemoMember& member)
{
    // Copied once into a static. The result follows the label list's order, not the member's, and
    // a label the member names twice is still listed once.
    static const platform::Json known = demoLabels();
    platform::Json list = platform::Json::array();
    for (const auto& label : known) {
        const std::string id = label.value("labelId", std::string());
        const std::string name = label.value("labelName", std::string());
        // A member with chosen ids is matched by id alone. One without ids (every table entry) is
        // matched by label name, so a name that demoLabels() lacks is silently dropped.
        const bool chosen = member.labelIds.empty()
                                ? std::find(member.labels.begin(), member.labels.end(), name) != member.labels.end()
                                : std::find(member.labelIds.begin(), member.labelIds.end(), id) != member.labelIds.end();
        if (chosen) {
            list.push_back(label);
        }
    }
    return list;
}

std::string changedText(const platform::Json& changes, const char* key, const std::string& fallback)
{
    auto it = changes.find(key);
    // A missing or non-string value keeps the fallback; for example {"age": 31} as a number leaves
    // the age unchanged.
    return it != changes.end() && it->is_string() ? it->get<std::string>() : fallback;
}

}  // namespace

void applyDemoProfileChanges(DemoMember& member, const platform::Json& changes)
{
    // Null, arrays and other non-objects leave the member untouched.
    if (!changes.is_object()) {
        return;
    }
    // Each key is applied on its own; the pairing of birthday with constellation and age, or occId
    // with occupation, is not enforced here.
    member.userName = changedText(changes, "userName", member.userName);
    member.gender = changedText(changes, "gender", member.gender);
    member.emotionStage = changedText(changes, "emotionStage", member.emotionStage);
    member.birthday = changedText(changes, "birthday", member.birthday);
    member.constellation = changedText(changes, "constellation", member.constellation);
    member.age = changedText(changes, "age", member.age);
    member.occId = changedText(changes, "occId", member.occId);
    member.occupation = changedText(changes, "occupation", member.occupation);
    member.signature = changedText(changes, "signature", member.signature);
    member.workDescript = changedText(changes, "workDescript", member.workDescript);
    member.avatar = changedText(changes, "avatar", member.avatar);
    // Only an array replaces the labels. Both lists are cleared first so that ids and names stay
    // parallel. Non-string and unknown ids are skipped, so ["x"] with an unknown x empties the
    // labels, and an id given twice is kept twice.
    auto ids = changes.find("labelIds");
    if (ids != changes.end() && ids->is_array()) {
        member.labelIds.clear();
        member.labels.clear();
        for (const auto& id : *ids) {
            if (!id.is_string()) {
                continue;
            }
            static const platform::Json known = demoLabels();
            for (const auto& label : known) {
                if (label.value("labelId", std::string()) == id.get<std::string>()) {
                    member.labelIds.push_back(id.get<std::string>());
                    member.labels.push_back(label.value("labelName", std::string()));
                }
            }
        }
    }
}

platform::Json demoMemberRecord(const DemoMember& member)
{
    // "userImg" and "img" carry the same address, "is" repeats the signature, "attentionCount" is
    // always "0", and the labels go out both as names and as label records.
    return platform::Json{
        {"gender", member.gender},
        {"userName", member.userName},
        {"realName", member.realName},
        {"hxKey", member.hxKey()},
        {"message", ""},
        {"userImg", member.avatarURL()},
        {"img", member.avatarURL()},
        {"tel", member.tel},
        {"ranking", member.ranking},
        {"pomar", member.pomar},
        {"occupation", member.occupation},
        {"signature", member.signature},
        {"labels", member.labels},
        {"attentionCount", "0"},
        {"fansCount", member.fansCount},
        {"birthday", member.birthday},
        {"age", member.age},
        {"constellation", member.constellation},
        {"emotionStage", member.emotionStage},
        {"is", member.signature},
        {"workDescript", member.workDescript},
        {"occId", member.occId},
        {"labelsList", memberLabelRecords(member)},
    };
}

}  // namespace standin
