#include "tools/standin/DemoMe.h"

#include <chrono>
#include <memory>

#include "platform/core/Json.h"
#include "tools/standin/DemoForum.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/StandinService.h"

namespace standin {
namespace {

using platform::Json;

int64_t number(const std::string& text, int64_t fallback)
{
    try {
        size_t used = 0;
        const int64_t value = std::stoll(text, &used);
        return used == text.size() ? value : fallback;
    } catch (...) {
        return fallback;
    }
}

// The member a request speaks for: its "pomar", else the member of its token
// ("demo-token-<number>"), else the demo account.
std::string memberOf(const ServiceRequest& request)
{
    const std::string pomar = request.parameter("pomar");
    if (!pomar.empty()) {
        return pomar;
    }
    const std::string token = request.header("token");
    const std::string prefix = "demo-token-";
    if (token.rfind(prefix, 0) == 0 && token.size() > prefix.size()) {
        return token.substr(prefix.size());
    }
    return demoMembers().front().pomar;
}

}  // namespace

void installDemoMe(StandinService& service)
{
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    auto topics = std::make_shared<const std::vector<DemoTopic>>(makeDemoTopics(now));

    service.setHandler("forum/myForum", [topics](const ServiceRequest& request, Json& reply) {
        const std::string pomar = memberOf(request);
        const int64_t page = number(request.parameter("page"), 1);
        const int64_t pageSize = number(request.parameter("pageSize"), 20);
        Json data = Json::array();
        if (page >= 1 && pageSize >= 1) {
            int64_t index = 0;
            const int64_t first = (page - 1) * pageSize;
            // The demo topics are made newest first; anonymous ones are not listed as the member's.
            for (const auto& topic : *topics) {
                if (topic.pomar != pomar || topic.anonymous) {
                    continue;
                }
                if (index >= first && index < first + pageSize) {
                    Json record = demoTopicRecord(topic);
                    // The cards of the Me tab show a topic's picture from "img".
                    record["img"] = record["indexImg"];
                    data.push_back(std::move(record));
                }
                ++index;
            }
        }
        reply = {{"success", 1}, {"code", 1}, {"message", ""}, {"data", data}};
    });

    service.setHandler("feedback/add", [](const ServiceRequest& request, Json& reply) {
        if (request.parameter("content") == kRefusedFeedbackContent) {
            reply = {{"success", 0}, {"code", 0}, {"message", kRefusedFeedbackMessage}, {"data", nullptr}};
            return;
        }
        reply = {{"success", 1}, {"code", 1}, {"message", "反馈成功"}, {"data", nullptr}};
    });
}

}  // namespace standin
