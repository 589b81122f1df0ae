/*
 * Builds the demo service's fixed broadcast list and its discover feed, and answers the two
 * requests for them. demoBroadcasts makes the list once: three current broadcasts, then past ones
 * that each reuse one of the three recordings and pictures under an address carrying the
 * broadcast's number. installDemoUnreached serves those numbered folders from the current
 * broadcasts' files, so every listed address resolves, and pages the list for "broadcast/files".
 * The feed is built again from the news columns on each "news/o/index2" request.
 */
#include "tools/standin/DemoUnreached.h"

#include <string>

#include "platform/core/Json.h"
#include "tools/standin/DemoColumns.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/DemoNews.h"
#include "tools/standin/DemoReplies.h"
#include "tools/standin/DemoRequestNumbers.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/StandinService.h"

namespace standin {

namespace {

using platform::Json;

// Read together: current broadcast i has title i, picture i and recording i + 1.
const char* const kCurrentTitles[] = {"晚安电台：写给远方的你", "周末慢时光", "听见心动的声音"};
const char* const kCurrentPictures[] = {"broadcast-moon", "broadcast-sun", "broadcast-wave"};
// One title for each past broadcast n = 4 to kDemoBroadcastCount (20 titles for 23), read as
// kPastTitles[n - 4].
const char* const kPastTitles[] = {
    "雨夜里的一封信", "城市的晚风",   "第一次约会",     "慢慢喜欢你",   "一个人的旅行", "厨房里的小幸福",
    "异地的日子",     "和父母聊聊天", "冬天的第一场雪", "给未来的自己", "咖啡馆的午后", "骑车去海边",
    "老歌与新朋友",   "搬家那一天",   "晚归的公交车",   "阳台上的花",   "周五的电影",   "山间小路",
    "写在毕业以后",   "明天见",
};

}  // namespace

const std::vector<DemoBroadcast>& demoBroadcasts()
{
    // Built on the first call only; later calls return the same list.
    static const std::vector<DemoBroadcast> broadcasts = [] {
        std::vector<DemoBroadcast> list;
        for (int i = 0; i < 3; ++i) {
            list.push_back({kCurrentTitles[i], std::string("pictures/home/") + kCurrentPictures[i] + ".png",
                            "files/broadcast/" + std::to_string(i + 1) + ".wav"});
        }
        // A past broadcast replays one of the three recordings and pictures at an address of its own.
        for (int n = 4; n <= kDemoBroadcastCount; ++n) {
            // The past broadcasts cycle through the three sources: n = 7 gives source 0, so
            // pictures/past/7/broadcast-moon.png and files/past/7/1.wav.
            const int source = (n - 4) % 3;
            list.push_back({kPastTitles[n - 4],
                            "pictures/past/" + std::to_string(n) + "/" + kCurrentPictures[source] + ".png",
                            "files/past/" + std::to_string(n) + "/" + std::to_string(source + 1) + ".wav"});
        }
        return list;
    }();
    return broadcasts;
}

Json demoFeedItems(const DemoWorld& world)
{
    Json items = Json::array();
    const auto interviews = demoColumn(DemoNewsKind::Interview);
    const auto slowLife = demoColumn(DemoNewsKind::SlowLife);
    if (!interviews.empty()) {
        items.push_back(demoColumnRecord(*interviews.front(), world));
    }
    if (!slowLife.empty()) {
        items.push_back(demoColumnRecord(*slowLife.front(), world));
    }
    const auto headlines = demoColumn(DemoNewsKind::Headline);
    // At most eight headlines, after the one interview and one slow-life item when those columns
    // are not empty.
    for (size_t i = 0; i < headlines.size() && i < 8; ++i) {
        items.push_back(demoColumnRecord(*headlines[i], world));
    }
    return items;
}

void installDemoUnreached(StandinService& service, std::shared_ptr<DemoWorld> world)
{
    const std::string audio = service.demoFolder() + "/files/broadcast";
    const std::string pictures = service.demoFolder() + "/pictures/home";
    // Each past number's folders map onto the current broadcasts' folders, so files/past/7/1.wav
    // is the file files/broadcast/1.wav.
    for (int n = 4; n <= kDemoBroadcastCount; ++n) {
        service.serveFolder("/files/past/" + std::to_string(n), audio);
        service.serveFolder("/pictures/past/" + std::to_string(n), pictures);
    }
    service.setHandler("broadcast/files", [](const ServiceRequest& request, Json& reply) {
        const DemoPage page = demoPage(request, 10);
        Json data = Json::array();
        const auto& all = demoBroadcasts();
        for (size_t i = page.first(all.size()); i < page.last(all.size()); ++i) {
            data.push_back(
                {{"title", all[i].title}, {"img", demoServiceURL(all[i].picture)}, {"url", demoServiceURL(all[i].audio)}});
        }
        reply = {{"success", 1}, {"code", 1}, {"message", ""}, {"data", std::move(data)}};
    });
    service.setHandler("news/o/index2", [world](const ServiceRequest&, Json& reply) {
        reply = {{"success", 1}, {"code", 1}, {"message", ""}, {"data", demoFeedItems(*world)}};
    });
}

}  // namespace standin
