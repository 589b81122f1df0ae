/*
 * Pads each demo news column (slow-life, interview, headline) with made-up items up to
 * kDemoColumnItems, adds three banner headlines, and answers the column and banner list requests
 * with them. demoColumnItems builds the added items once from the theme tables. demoColumn puts a
 * kind's demo items ahead of its added ones, and demoColumnRecord turns either kind of item into a
 * list record, lending each added item a demo item's picture. installDemoColumns registers a page
 * for each added item and four list handlers; the handlers keep pointers into the lists that
 * demoNewsItems and demoColumnItems return, taken when install runs.
 */
#include "tools/standin/DemoColumns.h"

#include <string>

#include "platform/core/Json.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/DemoReplies.h"
#include "tools/standin/DemoRequestNumbers.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/StandinService.h"

namespace standin {

namespace {

using platform::Json;
using K = DemoNewsKind;

struct Theme {
    const char* title;
    const char* introduction;
    const char* paragraph;
};

// addItems cycles through these rows: once a column needs more items than the table has, the
// titles repeat with a round number after them.
const Theme kSlowLifeThemes[] = {
    {"清晨的第一杯茶", "给自己留出十分钟，什么都不做。", "水开了，茶叶慢慢舒展，一天也跟着慢慢醒来。"},
    {"雨天适合读一本旧书", "窗外下雨，屋里有书和一盏灯。", "雨声是最好的背景音，读到喜欢的句子就念给身边的人听。"},
    {"周末的菜市场", "挑一把青菜，也挑一份好心情。", "菜市场里有一座城市最真实的烟火气。"},
    {"学会好好告别", "每一次好好说再见，都是对关系的尊重。", "告别不必伤感，认真说出感谢，下一次相遇会更从容。"},
    {"两个人的散步路线", "固定的路，不同的话题。", "每天晚饭后走同一条路，看四季在路边慢慢变化。"},
    {"给生活留白", "日程表上空出一格，留给意外的美好。", "不安排的时间里，往往藏着最放松的对话。"},
};

const Theme kInterviewThemes[] = {
    {"MR.Right｜修自行车的建筑师", "他说，耐心是最好的浪漫。", "周末他会在小区门口帮邻居修车，一修就是一下午。"},
    {"MS.Right｜爱爬山的医生", "山顶的风，让她学会放下。", "值完夜班，她喜欢去爬一座小山，看城市醒来。"},
    {"MR.Right｜会做饭的老师", "一碗热汤，是他表达关心的方式。", "学生们都知道，他的饭盒里总有多一份。"},
    {"MS.Right｜养猫的设计师", "她的作品里总有一只猫。", "她说，被需要的感觉，让人变得温柔。"},
};

const Theme kHeadlineThemes[] = {
    {"社区花园开放日", "本周末，楼下的花园欢迎大家来种花。", "活动现场提供种子和花盆，带上家人一起来。"},
    {"城市夜跑路线公布", "五条安全又好看的夜跑路线。", "沿河的路线最受欢迎，全程有路灯。"},
    {"周末手作市集", "手工皮具、陶艺和咖啡。", "市集在老厂房举行，从上午十点开到晚上八点。"},
    {"图书馆延长开放时间", "工作日开到晚上十点。", "新增的自习区有充足的插座和暖光台灯。"},
    {"公园音乐会本周开演", "草坪上的露天音乐会，免费入场。", "演出从傍晚六点开始，记得带上野餐垫。"},
};

// Banner i takes its title from here and its introduction and paragraph from kHeadlineThemes[i],
// so both tables need at least kDemoBannerItems rows.
const char* const kBannerTitles[] = {"本周头条：社区读书会等你来", "城市骑行节报名开始", "一起去看星星：天文观测夜"};

// The kinds with a tag picture, in turn.
const int64_t kHeadlineTypes[] = {20, 21, 22, 23, 25};

// The name is both the item's page and the path it is served at: an interview with id 203 is
// served at /files/news/interview-203.html.
std::string pageName(K kind, int64_t id)
{
    switch (kind) {
    case K::SlowLife: return "slowlife-" + std::to_string(id);
    case K::Interview: return "interview-" + std::to_string(id);
    default: return "news-" + std::to_string(id);
    }
}

// The demo item whose picture an added item shows.
const DemoNewsItem& pictureSource(K kind, int64_t index)
{
    // A headline may borrow from headline or slow-life items. The index is taken modulo the number
    // found, so with 4 candidates the id 305 picks the second one (305 % 4 = 1).
    std::vector<const DemoNewsItem*> sources;
    for (const auto& item : demoNewsItems()) {
        if (item.kind == kind || (kind == K::Headline && item.kind == K::SlowLife)) {
            sources.push_back(&item);
        }
    }
    return *sources[size_t(index) % sources.size()];
}

// Appends count items with the ids firstId, firstId + 1 and so on; a count of zero or less adds
// nothing.
template <size_t N>
void addItems(std::vector<DemoNewsItem>& items, K kind, int64_t firstId, int count, const Theme (&themes)[N])
{
    for (int i = 0; i < count; ++i) {
        const Theme& theme = themes[size_t(i) % N];
        const int64_t id = firstId + i;
        DemoNewsItem item;
        item.kind = kind;
        item.id = id;
        item.page = pageName(kind, id);
        // From the second round of themes on, a suffix tells the copies apart: with the six
        // slow-life themes, i = 6 gets "（2）" and i = 12 gets "（3）".
        item.title = std::string(theme.title) + (i < int(N) ? "" : "（" + std::to_string(i / int(N) + 1) + "）");
        item.introduction = theme.introduction;
        item.paragraphs = {theme.paragraph, item.introduction};
        // The counts come from the id, so every run shows the same numbers. Id 305 gives star 16,
        // replyTimes 0 and click 50 + 14 * 3 = 92.
        item.star = int(id % 17);
        item.replyTimes = int(id % 5);
        item.click = 50 + id % 97 * 3;
        if (kind == K::Interview) {
            // Interview authors alternate between the two member numbers by their place in the
            // batch.
            item.authorPomar = i % 2 == 0 ? "100003" : "100004";
            item.authorRemark = theme.introduction;
        }
        items.push_back(std::move(item));
    }
}

Json pageOf(const std::vector<const DemoNewsItem*>& column, const ServiceRequest& request, const DemoWorld& world)
{
    // demoPage reads the request's paging and is given 20; the loop covers the rows that
    // page.first and page.last mark out for a column of this length.
    const DemoPage page = demoPage(request, 20);
    Json data = Json::array();
    for (size_t i = page.first(column.size()); i < page.last(column.size()); ++i) {
        data.push_back(demoColumnRecord(*column[i], world));
    }
    return data;
}

// Compares addresses, so only an item stored in demoColumnItems' own vector counts; a copy of one
// does not.
bool isAdded(const DemoNewsItem& item)
{
    for (const auto& added : demoColumnItems()) {
        if (&added == &item) {
            return true;
        }
    }
    return false;
}

}  // namespace

const std::vector<DemoNewsItem>& demoColumnItems()
{
    // This is a function-local static: it is built on the first call, and every later call returns
    // the same vector with the same item addresses.
    static const std::vector<DemoNewsItem> items = [] {
        std::vector<DemoNewsItem> list;
        auto countOf = [](K kind) {
            int count = 0;
            for (const auto& item : demoNewsItems()) {
                count += item.kind == kind;
            }
            return count;
        };
        // Each column is topped up to kDemoColumnItems; with 7 demo slow-life items, 33 are added,
        // with the ids 305 to 337.
        addItems(list, K::SlowLife, 305, kDemoColumnItems - countOf(K::SlowLife), kSlowLifeThemes);
        addItems(list, K::Interview, 203, kDemoColumnItems - countOf(K::Interview), kInterviewThemes);
        addItems(list, K::Headline, 102, kDemoColumnItems - countOf(K::Headline), kHeadlineThemes);
        // Each banner goes in as a one-theme batch, so i stays below N and its title gets no
        // suffix.
        for (int i = 0; i < kDemoBannerItems; ++i) {
            const Theme banner = {kBannerTitles[i], kHeadlineThemes[i].introduction, kHeadlineThemes[i].paragraph};
            const Theme one[] = {banner};
            addItems(list, K::Headline, 151 + i, 1, one);
        }
        return list;
    }();
    return items;
}

std::vector<const DemoNewsItem*> demoColumn(DemoNewsKind kind)
{
    std::vector<const DemoNewsItem*> column;
    for (const auto& item : demoNewsItems()) {
        if (item.kind == kind) {
            column.push_back(&item);
        }
    }
    for (const auto& item : demoColumnItems()) {
        // Headlines with ids from 151 up are the banners, which only news/r/list answers. The
        // added headlines start at 102 and, since there are at most kDemoColumnItems of them, end
        // by 141.
        if (item.kind == kind && (kind != K::Headline || item.id < 151)) {
            column.push_back(&item);
        }
    }
    return column;
}

Json demoColumnRecord(const DemoNewsItem& item, const DemoWorld& world)
{
    Json record = demoNewsRecord(item, world);
    if (isAdded(item)) {
        const DemoNewsItem& source = pictureSource(item.kind, item.id);
        record["img"] = demoNewsPictureURL(source);
        record["indexImg"] = demoNewsPictureURL(source);
    }
    if (item.kind == K::Headline) {
        // The type cycles with the id over the five tag kinds: id 102 gives 102 % 5 = 2, so type
        // 22, and banner 151 gives type 21.
        record["type"] = kHeadlineTypes[size_t(item.id) % std::size(kHeadlineTypes)];
    }
    return record;
}

void installDemoColumns(StandinService& service, std::shared_ptr<DemoWorld> world)
{
    for (const auto& item : demoColumnItems()) {
        // The page shows the picture the lists show.
        DemoNewsItem shown = item;
        shown.page = pictureSource(item.kind, item.id).page;
        // The lambda owns its copy, so the page outlives this loop; the path uses the item's own
        // name, not the borrowed one.
        service.setPage("/files/news/" + item.page + ".html", [shown] { return demoNewsPageHtml(shown); });
    }
    // The columns are worked out once, here. The handlers keep copies of these pointer vectors,
    // and their copy of world keeps the world alive.
    const auto slowLife = demoColumn(K::SlowLife);
    const auto interviews = demoColumn(K::Interview);
    const auto headlines = demoColumn(K::Headline);
    service.setHandler("news/sd/list", [slowLife, world](const ServiceRequest& request, Json& reply) {
        reply = listReply(pageOf(slowLife, request, *world));
    });
    service.setHandler("news/qanto/list", [interviews, world](const ServiceRequest& request, Json& reply) {
        reply = listReply(pageOf(interviews, request, *world));
    });
    service.setHandler("news/n/list", [headlines, world](const ServiceRequest& request, Json& reply) {
        reply = listReply(pageOf(headlines, request, *world));
    });
    // The banner list takes no paging: each reply sends every banner.
    service.setHandler("news/r/list", [world](const ServiceRequest&, Json& reply) {
        Json data = Json::array();
        for (const auto& item : demoColumnItems()) {
            if (item.kind == K::Headline && item.id >= 151) {
                data.push_back(demoColumnRecord(item, *world));
            }
        }
        reply = listReply(std::move(data));
    });
}

}  // namespace standin
