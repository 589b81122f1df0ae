/*
 * Answers the forum's section requests: the counts per section, a section's pinned topics, a
 * section's list, and a member's own topics. Each handler holds the forum store's mutex while it
 * reads the topics and builds its reply. A section's count adds a fixed historic number to its
 * live topics. Ordering and paging are done by sortDemoTopics and demoTopicPageReply.
 */
#include "tools/standin/DemoSections.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/core/Json.h"
#include "tools/standin/DemoForum.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/StandinService.h"

namespace standin {
namespace {

using platform::Json;

// A parameter written in digits alone (a minus sign allowed), or `fallback`.
int64_t digitsOr(const std::string& text, int64_t fallback)
{
    // Only digits and '-' pass, so "+5" and " 5" fall back. A lone "-", or a number too large for
    // int64_t, makes std::stoll throw, which also falls back.
    if (text.empty() || text.find_first_not_of("-0123456789") != std::string::npos) {
        return fallback;
    }
    try {
        return std::stoll(text);
    } catch (...) {
        return fallback;
    }
}

// How many of a section's most liked topics are pinned.
size_t pinnedCount(int64_t forumType)
{
    // Only sections 10 to 13 pin topics; every other section pins none.
    static const std::map<int64_t, size_t> pinned = {{10, 2}, {11, 1}, {12, 3}, {13, 2}};
    auto it = pinned.find(forumType);
    return it == pinned.end() ? 0 : it->second;
}

std::vector<const DemoTopic*> topicsOfSection(const DemoForumStore& forum, int64_t forumType)
{
    // The pointers are valid only while the caller holds the forum mutex and the topic list does
    // not change.
    std::vector<const DemoTopic*> out;
    for (const auto& topic : forum.topics) {
        if (topic.forumType == forumType) {
            out.push_back(&topic);
        }
    }
    return out;
}

}  // namespace

int64_t demoSectionHistoricCount(int64_t forumType)
{
    // A section missing from this table counts 0.
    static const std::map<int64_t, int64_t> counts = {{10, 12680}, {11, 2306}, {12, 987},  {13, 4518},
                                                      {14, 356},   {15, 75},   {1, 1203},  {2, 640},
                                                      {3, 218},    {4, 1870},  {5, 932},   {6, 305},
                                                      {7, 1461},   {8, 522},   {9, 790}};
    auto it = counts.find(forumType);
    return it == counts.end() ? 0 : it->second;
}

const char* demoMemberWithoutTopics()
{
    return "100006";
}

void installDemoSections(StandinService& service, std::shared_ptr<DemoForumStore> forum)
{
    service.setHandler("forum/counts", [forum](const ServiceRequest&, Json& reply) {
        // The id, time and daily count are fixed; only the per-section fields are computed.
        Json data = {{"id", 1}, {"time", 0}, {"countDay", "0"}};
        std::lock_guard lock(forum->mutex);
        // Section 10 with three live topics reports "12683" (12680 + 3).
        for (int64_t section = 1; section <= 15; ++section) {
            const int64_t count = demoSectionHistoricCount(section) + int64_t(topicsOfSection(*forum, section).size());
            data["type" + std::to_string(section) + "Counts"] = std::to_string(count);
        }
        reply = {{"success", 1}, {"code", 1}, {"message", ""}, {"data", data}};
    });

    service.setHandler("forum/typeTop", [forum](const ServiceRequest& request, Json& reply) {
        // A missing or non-digit forumType becomes 0. Section 0 pins nothing, so its reply lists
        // no topics.
        const int64_t forumType = digitsOr(request.parameter("forumType"), 0);
        std::lock_guard lock(forum->mutex);
        auto topics = topicsOfSection(*forum, forumType);
        // Sorts by order 4 and then keeps the first few. Section 12, for example, keeps the top
        // three.
        sortDemoTopics(topics, 4);
        topics.resize(std::min(topics.size(), pinnedCount(forumType)));
        // At most three topics are pinned, so one page of the largest size always holds them all.
        reply = demoTopicPageReply(topics, DemoPage{1, kDemoPageSizeCap}, *forum->world, requester(request));
    });

    service.setHandler("forum/typeList", [forum](const ServiceRequest& request, Json& reply) {
        const int64_t forumType = digitsOr(request.parameter("forumType"), 0);
        std::lock_guard lock(forum->mutex);
        auto topics = topicsOfSection(*forum, forumType);
        // A missing or non-digit "sort" uses order 1.
        sortDemoTopics(topics, digitsOr(request.parameter("sort"), 1));
        // The page size defaults to 20 when "pageSize" is missing.
        reply = demoTopicPageReply(topics, demoPage(request, 20), *forum->world, requester(request));
    });

    service.setHandler("forum/myForum", [forum](const ServiceRequest& request, Json& reply) {
        // An explicit "pomar" wins over the member of the token, so anyone's topics can be listed.
        const std::string pomar = request.parameter("pomar").empty() ? requester(request) : request.parameter("pomar");
        if (pomar.empty()) {
            refuse(reply, StandinService::kLoginFirst);
            return;
        }
        std::lock_guard lock(forum->mutex);
        std::vector<const DemoTopic*> mine;
        for (const auto& topic : forum->topics) {
            // Anonymous topics are left out, even when members list their own.
            if (topic.pomar == pomar && !topic.anonymous) {
                mine.push_back(&topic);
            }
        }
        // Order 2 is fixed here; this handler does not read any "sort" parameter.
        sortDemoTopics(mine, 2);
        reply = demoTopicPageReply(mine, demoPage(request, 20), *forum->world, requester(request));
        // Runs over the records already built, after paging.
        for (Json& record : reply["data"]) {
            // The cards of the Me tab show a topic's picture from "img".
            record["img"] = record["indexImg"];
        }
    });
}

}  // namespace standin
