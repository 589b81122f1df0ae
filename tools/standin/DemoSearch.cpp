/*
 * Answers the demo service's user search and its three recommendation lists from a fresh copy of
 * the world's members, taken on every request. The requester is always left out. Search keeps
 * members that pass every non-empty filter (text, gender, occupation id, labels) and then cuts out
 * one page. The recommendations either shuffle the members, take every other one, or take the
 * first twenty. Items come from demoShowItem, or from the world's record of a member for the
 * requester.
 */
#include "tools/standin/DemoSearch.h"

#include <algorithm>
#include <limits>
#include <random>
#include <set>

#include "platform/core/Json.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/DemoPickers.h"
#include "tools/standin/DemoReplies.h"
#include "tools/standin/DemoRequestNumbers.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/StandinService.h"

namespace standin {
namespace {

using platform::Json;

// The id of an occupation of the demo menu by its name ("" when it has none).
std::string occupationIdOf(const std::string& name)
{
    // A depth-first walk with an explicit stack over the menu tree. The first node whose showName
    // matches wins, in this stack's order, which visits later siblings first.
    std::vector<const Json*> pending;
    // Built once, on the first call, and reused by every later lookup.
    static const Json menu = demoOccupationMenu();
    for (const auto& node : menu) {
        pending.push_back(&node);
    }
    while (!pending.empty()) {
        const Json* node = pending.back();
        pending.pop_back();
        if (node->value("showName", std::string()) == name) {
            return node->value("occId", std::string());
        }
        // Only an array under "children" is walked; a node without one is a leaf.
        if (node->contains("children") && (*node)["children"].is_array()) {
            for (const auto& child : (*node)["children"]) {
                pending.push_back(&child);
            }
        }
    }
    return {};
}

// The names of label ids (the list "3,5"), as far as they are demo labels.
std::set<std::string> labelNamesOf(const std::vector<std::string>& ids)
{
    // Ids that name no demo label are ignored. The result holds label names because members carry
    // their labels by name.
    const std::set<std::string> wanted(ids.begin(), ids.end());
    std::set<std::string> names;
    for (const auto& label : demoLabels()) {
        if (wanted.count(label.value("labelId", std::string()))) {
            names.insert(label.value("labelName", std::string()));
        }
    }
    return names;
}

bool matches(const DemoMember& member, const ServiceRequest& request)
{
    // A plain byte-wise substring match in the member number, the name or the signature; an empty
    // query skips this test.
    const std::string text = request.parameter("queryData");
    if (!text.empty() && member.pomar.find(text) == std::string::npos &&
        member.userName.find(text) == std::string::npos && member.signature.find(text) == std::string::npos) {
        return false;
    }
    const std::string gender = request.parameter("gender");
    if (!gender.empty() && member.gender != gender) {
        return false;
    }
    const std::string occId = request.parameter("occId");
    // A member without an occId is placed by looking up their occupation's name in the menu. A
    // name the menu lacks gives "", which never equals a non-empty occId, so that member is left
    // out.
    if (!occId.empty() && (member.occId.empty() ? occupationIdOf(member.occupation) : member.occId) != occId) {
        return false;
    }
    // If none of the asked ids is a demo label, `names` is empty and no member passes.
    if (!request.parameter("labels").empty()) {
        const auto names = labelNamesOf(request.list("labels"));
        const bool any = std::any_of(member.labels.begin(), member.labels.end(),
                                     [&](const std::string& name) { return names.count(name) > 0; });
        if (!any) {
            return false;
        }
    }
    return true;
}

std::string introOf(const DemoMember& member)
{
    // An age of "25" and the occupation "设计师" give "25岁 · 设计师".
    return member.age + "岁 · " + member.occupation;
}

}  // namespace

Json demoShowItem(const DemoMember& member)
{
    // The ranking is sent as text, so 3 becomes "3".
    return {{"pomar", member.pomar},         {"userName", member.userName}, {"hxKey", member.hxKey()},
            {"userImg", member.avatarURL()}, {"signature", member.signature}, {"gender", member.gender},
            {"occupation", member.occupation}, {"message", introOf(member)}, {"ranking", std::to_string(member.ranking)}};
}

void installDemoSearch(StandinService& service, std::shared_ptr<DemoWorld> world)
{
    // Each handler keeps the world alive through this shared pointer.
    auto memberOf = [world](const ServiceRequest& request) { return world->memberOf(request); };
    service.setHandler("pomar/user/query2", [memberOf, world](const ServiceRequest& request, Json& reply) {
        const std::string me = memberOf(request);
        // `found` points into this copy, so the copy must outlive the loop that builds the page.
        const std::vector<DemoMember> members = world->demoMembersNow();
        // The page size defaults to 10 when "pageSize" is missing.
        const DemoPage page = demoPage(request, 10);
        std::vector<const DemoMember*> found;
        for (const auto& member : members) {
            if (member.pomar != me && matches(member, request)) {
                found.push_back(&member);
            }
        }
        Json data = Json::array();
        // Filtering comes first and paging second, so page numbers count matching members only.
        for (size_t i = page.first(found.size()); i < page.last(found.size()); ++i) {
            data.push_back(demoShowItem(*found[i]));
        }
        reply = listReply(std::move(data));
    });

    service.setHandler("friend/album/randFriend", [memberOf, world](const ServiceRequest& request, Json& reply) {
        const std::string me = memberOf(request);
        const std::vector<DemoMember> members = world->demoMembersNow();
        std::vector<const DemoMember*> others;
        for (const auto& member : members) {
            if (member.pomar != me) {
                others.push_back(&member);
            }
        }
        // Seeded once per process and shared by every call of this handler.
        static std::mt19937 random{std::random_device{}()};
        std::shuffle(others.begin(), others.end(), random);
        // "row" is held between 0 and 100, and defaults to 5 when it is missing or not a number. A
        // "row" of 0 gives an empty list.
        const size_t rows = size_t(boundedNumber(request.parameter("row"), 5, 0, kDemoPageSizeCap));
        Json data = Json::array();
        for (size_t i = 0; i < others.size() && i < rows; ++i) {
            data.push_back(demoShowItem(*others[i]));
        }
        reply = listReply(std::move(data));
    });

    service.setHandler("friend/online", [memberOf, world](const ServiceRequest& request, Json& reply) {
        const std::string me = memberOf(request);
        const std::vector<DemoMember> members = world->demoMembersNow();
        Json data = Json::array();
        // Takes indexes 1, 3, 5 and so on: seven members give indexes 1, 3 and 5, less the
        // requester.
        for (size_t i = 1; i < members.size(); i += 2) {
            if (members[i].pomar != me) {
                data.push_back(world->record(members[i].pomar, me));
            }
        }
        reply = listReply(std::move(data));
    });

    service.setHandler("friend/twenty", [memberOf, world](const ServiceRequest& request, Json& reply) {
        const std::string me = memberOf(request);
        const std::vector<DemoMember> members = world->demoMembersNow();
        Json data = Json::array();
        for (const auto& member : members) {
            // Keeps the first twenty others in the world's order. The loop still runs over every
            // member but adds nothing past twenty.
            if (member.pomar != me && data.size() < 20) {
                data.push_back(world->record(member.pomar, me));
            }
        }
        reply = listReply(std::move(data));
    });
}

}  // namespace standin
