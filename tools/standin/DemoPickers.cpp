/*
 * Builds the demo occupation menu and label list as JSON and installs the pickers' three handlers.
 * demoOccupationMenu walks a static table of categories, turning each category, occupation and the
 * one third-level pair into a node, and a single running seat counter numbers all of them. The two
 * list handlers answer these builds unchanged on every request. The label-change handler checks a
 * choice against demoLabels before writing it to the requesting member's profile in the world.
 */
#include "tools/standin/DemoPickers.h"

#include <set>

#include "platform/core/Json.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/StandinService.h"

namespace standin {
namespace {

using platform::Json;

// A node of the menu as the service sends it.
Json node(const std::string& id, const std::string& code, const std::string& parentCode, const std::string& name,
          int64_t seat, Json children)
{
    // A node is a leaf exactly when it has no children, so the childless category "自由职业" is a leaf
    // at the top level. createDate adds seat seconds to one fixed base, so dates rise with seat.
    // treepath holds only the parent's code and its own: "C1" for a category, "C1.C1-1" for an
    // occupation, and "C1-1.C1-1-1" for a third-level node.
    const bool leaf = children.empty();
    return {{"checked", "false"},
            {"id", id},
            {"createDate", 1451577600000LL + seat * 1000},
            {"url", ""},
            {"seat", seat},
            {"occId", id},
            {"title", name},
            {"code", code},
            {"pcode", parentCode},
            {"text", name},
            {"expanded", false},
            {"icon", ""},
            {"children", std::move(children)},
            {"leaf", leaf},
            {"showName", name},
            {"treepath", parentCode.empty() ? code : parentCode + "." + code}};
}

struct Category {
    const char* name;
    std::vector<const char*> occupations;
};

}  // namespace

Json demoOccupationMenu()
{
    static const std::vector<Category> categories = {
        {"IT/互联网", {"软件工程师", "产品经理", "UI设计师", "运营专员", "测试工程师"}},
        {"金融", {"银行职员", "投资经理", "会计", "保险顾问"}},
        {"教育", {"大学教师", "中学教师", "培训讲师"}},
        {"医疗", {"医生", "护士", "药剂师"}},
        {"文化传媒", {"编辑", "记者", "摄影师", "广告策划"}},
        {"政府/事业单位", {"公务员", "事业单位职员"}},
        {"制造业", {"机械工程师", "质量管理", "生产主管"}},
        {"自由职业", {}},
    };
    Json data = Json::array();
    int64_t seat = 0;
    for (size_t c = 0; c < categories.size(); ++c) {
        // Codes and ids come from 1-based positions. The first category is "C1" with id "100", and
        // its second occupation is "C1-2" with id "102". The third-level nodes append one digit,
        // giving "1011" and "1012".
        const std::string code = "C" + std::to_string(c + 1);
        const std::string categoryId = std::to_string(100 * (c + 1));
        Json children = Json::array();
        for (size_t o = 0; o < categories[c].occupations.size(); ++o) {
            const std::string name = categories[c].occupations[o];
            const std::string childCode = code + "-" + std::to_string(o + 1);
            const std::string childId = std::to_string(100 * (c + 1) + o + 1);
            Json third = Json::array();
            if (name == "软件工程师") {
                // Seats are pre-incremented and a parent is built only after its children, so
                // children take lower seats. "前端工程师" gets 1, "后端工程师" gets 2 and "软件工程师" gets 3,
                // and each category's seat follows those of all its occupations.
                third.push_back(node(childId + "1", childCode + "-1", childCode, "前端工程师", ++seat, Json::array()));
                third.push_back(node(childId + "2", childCode + "-2", childCode, "后端工程师", ++seat, Json::array()));
            }
            children.push_back(node(childId, childCode, code, name, ++seat, std::move(third)));
        }
        data.push_back(node(categoryId, code, "", categories[c].name, ++seat, std::move(children)));
    }
    return data;
}

Json demoLabels()
{
    static const char* const names[] = {"宅", "吃货", "旅行", "健身", "摄影", "读书", "电影", "音乐", "游戏",
                                        "猫奴", "跑步", "咖啡", "烘焙", "徒步", "瑜伽", "篮球", "二次元",
                                        "文艺", "学霸", "技术宅", "暖男", "萌妹子"};
    Json data = Json::array();
    int id = 1;
    for (const char* name : names) {
        // Unlike the menu's numeric createDate, createTime and labelId are sent as strings. The
        // ids run from "1" to "22" in table order.
        data.push_back({{"status", "1"},
                        {"createTime", std::to_string(1451577600000LL + id * 1000)},
                        {"labelId", std::to_string(id)},
                        {"labelName", name}});
        ++id;
    }
    return data;
}

void installDemoPickers(StandinService& service, std::shared_ptr<DemoWorld> world)
{
    service.setHandler("occupation/menu", [](const ServiceRequest&, Json& reply) {
        reply = {{"success", 1}, {"code", 1}, {"message", ""}, {"data", demoOccupationMenu()}};
    });
    service.setHandler("label/list", [](const ServiceRequest&, Json& reply) {
        reply = {{"success", 1}, {"code", 1}, {"message", ""}, {"data", demoLabels()}};
    });
    service.setMemberHandler("home/info/change/label", [world](const ServiceRequest& request, Json& reply) {
        std::set<std::string> known;
        // The accepted ids are rebuilt from demoLabels on each request.
        for (const auto& label : demoLabels()) {
            known.insert(label.at("labelId").get<std::string>());
        }
        const std::vector<std::string>& ids = request.list("label");
        for (const auto& id : ids) {
            // Every id is checked before the count, so four ids with an unknown one among them get
            // kRefusedLabelMessage. An empty list passes both checks.
            if (!known.count(id)) {
                reply = {{"success", 0}, {"code", 0}, {"message", kRefusedLabelMessage}, {"data", nullptr}};
                return;
            }
        }
        // Duplicates are counted, not merged: "1,1,1,1" is four ids and is refused.
        if (ids.size() > 3) {
            reply = {{"success", 0}, {"code", 0}, {"message", "最多只能选择3个标签"}, {"data", nullptr}};
            return;
        }
        if (!world->changeProfile(world->memberOf(request), Json{{"labelIds", ids}})) {
            reply = {{"success", 0}, {"code", 0}, {"message", StandinService::kNotKeptMessage}, {"data", nullptr}};
            return;
        }
        reply = {{"success", 1}, {"code", 1}, {"message", "修改成功"}, {"data", nullptr}};
    });
}

}  // namespace standin
