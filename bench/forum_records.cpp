// The forum's topic lists. A 20-topic reply turned into topic records with
// their layout heights, against a bare parse of the same bytes plus bare
// measuring of the same texts; and a 1,000-topic list scrolled end to end
// with the forum's cards, whose rows take their heights from the records,
// against the same table of plain cells with fixed heights. The counters
// report how many cards were made and how many rows were measured.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/Brief.h"
#include "circles/list/QvForumListCell.h"
#include "circles/records/ForumListModel.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/TextMeasure.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "tests/support/LoopbackServer.h"

namespace {

using platform::Json;

const char* const kTopicTexts[] = {
    "从杭州到成都两千公里，每个周五晚上的火车票都攒在一个盒子里。今天他说不用再攒了。",
    "电影散场的时候人很多，他突然拉住我的手说怕走散",
    "想约喜欢的女生出去，看电影太普通，吃饭又怕冷场，大家有什么推荐吗？[:D]",
    "理发师说短发显精神",
    "风有点大，带了两杯热奶茶，等一个人也等一场日落。",
};

Json topic(int i)
{
    Json imgs = Json::array();
    for (int p = 0; p < i % 7; ++p) {
        imgs.push_back({{"originalImg", "http://api.lunavy.app/pictures/forum/lake.png"},
                        {"miniImg", "http://api.lunavy.app/pictures/forum/mini/lake.png"},
                        {"width", 480 + p},
                        {"height", 360}});
    }
    return {{"id", 1000 + i},
            {"anonymous", i % 5 == 0},
            {"top", 0},
            {"topTime", 0},
            {"title", "话题标题" + std::to_string(i)},
            {"content", std::string(kTopicTexts[i % 5]) + std::to_string(i)},
            {"recommend", 0},
            {"imgs", imgs},
            {"forumType", 10 + i % 5},
            {"replyTimes", "12"},
            {"img", ""},
            {"userId", 10086},
            {"createTime", 1700000000000LL - i * 60000LL},
            {"frList", ""},
            {"userName", "林小月"},
            {"headImg", "http://api.lunavy.app/pictures/avatar/10086.png"},
            {"pomar", "10086"},
            {"nice", i},
            {"indexImg", ""},
            {"phone", "iPhone"}};
}

std::string topicReply(int count)
{
    Json data = Json::array();
    for (int i = 0; i < count; ++i) {
        data.push_back(topic(i));
    }
    return Json{{"code", 1}, {"success", true}, {"message", ""}, {"data", data}}.dump();
}

void BM_TopicReplyToRecords(benchmark::State& state)
{
    const std::string bytes = topicReply(20);
    for (auto _ : state) {
        auto envelope = ForumListModel::fromJson(Json::parse(bytes));
        // Every row's text height, as the list asks for them when the rows show.
        double total = 0;
        for (const auto& topic : envelope->data) {
            total += topic->contentHeight();
        }
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(envelope->data.back()->detailPhotosViewHeight);
    }
}

// The bare library: the same parse, and the same texts measured in the same font and width.
void BM_BareParseAndMeasure(benchmark::State& state)
{
    const std::string bytes = topicReply(20);
    const platform::Font font = platform::Font::systemFont(14);
    const double width = float(ui::Screen::bounds().width() - 50);
    for (auto _ : state) {
        Json parsed = Json::parse(bytes);
        double sum = 0;
        for (const auto& t : parsed["data"]) {
            sum += platform::measureText(t["content"].get<std::string>(), font,
                                         {width, platform::kUnlimitedTextExtent})
                       .height;
        }
        benchmark::DoNotOptimize(sum);
    }
}

constexpr int kTopics = bench_support::sized(1000, 100);
constexpr double kListHeight = 554;

// A list of topic cards sized from their records.
class TopicRows : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    explicit TopicRows(bool cards) : cards_(cards)
    {
        Json data = Json::array();
        for (int i = 0; i < kTopics; ++i) {
            data.push_back(topic(i));
        }
        topics = ForumListModel::fromJson(Json{{"success", 1}, {"data", data}})->data;
    }
    int numberOfRowsInSection(ui::TableView&, int) override { return int(topics.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override
    {
        auto cell = table.dequeueReusableCell("Row", path);
        if (cards_) {
            std::static_pointer_cast<QvForumListCell>(cell)->setModel(topics[size_t(path.row)]);
        } else {
            cell->textLabel()->setText(topics[size_t(path.row)]->title);
        }
        return cell;
    }
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override
    {
        ++heightsAsked;
        if (!cards_) {
            return 150;
        }
        const auto& t = *topics[size_t(path.row)];
        return t.contentHeight() + t.photoViewHeight + 111;
    }

    std::vector<ForumListDataModelPtr> topics;
    int heightsAsked = 0;

private:
    bool cards_;
};

void scrollList(benchmark::State& state, bool cards)
{
    auto& loop = platform::RunLoop::main();
    loop.bindToCurrentThread();
    loop.useManualClock();
    // The cards' pictures load from the service host, here a loopback server that has none.
    testing_support::LoopbackServer server;
    server.redirectServiceHost("api.lunavy.app:80");
    server.replyToAll(testing_support::CannedReply::failure(404));
    auto rows = std::make_shared<TopicRows>(cards);
    int created = 0;
    size_t mostVisible = 0;
    for (auto _ : state) {
        created = 0;
        rows->heightsAsked = 0;
        auto table = std::make_shared<ui::TableView>(platform::Rect(0, 0, 375, kListHeight));
        table->registerClass(
            [&created, cards]() -> std::shared_ptr<ui::TableViewCell> {
                ++created;
                if (cards) {
                    return std::make_shared<QvForumListCell>(ui::TableViewCellStyle::Default, "Row");
                }
                return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Row");
            },
            "Row");
        table->setDataSource(rows);
        table->setDelegate(rows);
        table->layoutIfNeeded();
        const double end = table->maxContentOffset().y;
        for (double y = 0;; y += 120) {
            table->setContentOffset({0, std::min(y, end)});
            table->layoutIfNeeded();
            mostVisible = std::max(mostVisible, table->visibleCells().size());
            if (y >= end) {
                break;
            }
        }
        loop.runUntilIdle();
    }
    loop.runUntil([] { return false; }, 0.2);
    state.counters["cells_created"] = created;
    state.counters["most_visible_rows"] = double(mostVisible);
    state.counters["heights_asked_per_row"] = double(rows->heightsAsked) / kTopics;
    state.counters["rows"] = kTopics;
}

void BM_TopicListScroll(benchmark::State& state)
{
    scrollList(state, true);
}

// The bare library: the same table and scroll with plain cells of a fixed height.
void BM_BarePlainListScroll(benchmark::State& state)
{
    scrollList(state, false);
}

}  // namespace

BENCHMARK(BM_TopicReplyToRecords)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareParseAndMeasure)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TopicListScroll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePlainListScroll)->Unit(benchmark::kMillisecond);
