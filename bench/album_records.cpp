// The album page. A 20-post album reply (text and five comments each) turned
// into album records with every height computed, against a bare parse of the
// same bytes plus bare measuring of the same texts; and a 200-post album
// scrolled end to end through the page itself, whose cells are built once per
// displayed row and released when they leave the screen, against the same
// table of plain reused cells. The counters report the most cells alive at
// once, the most rows visible at once, and the cells still alive at the end.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/TextMeasure.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "profile/album/AlbumModel.h"
#include "profile/album/MinePhotoAlbumVC.h"
#include "tests/support/LoopbackServer.h"

namespace {

using platform::Json;

const char* const kPostTexts[] = {
    "周末去西湖边骑车，风很舒服",
    "下班路上的晚霞，停下来拍了几张。城市的灯一盏一盏亮起来，突然觉得今天也没那么累了。",
    "今天做的戚风终于没有塌[:D]",
    "和朋友去看了一场展览，每一幅都想带回家",
};
const char* const kPostComments[] = {"好美啊！", "下次带上我[:p]", "这是哪里？拍得真好，周末一起去吧", "羡慕了",
                                     "看起来好好吃"};

Json post(int i)
{
    Json imgs = Json::array();
    for (int p = 0; p < i % 10; ++p) {
        imgs.push_back("http://api.lunavy.app/pictures/album/sunrise.png");
    }
    Json comments = Json::array();
    for (int c = 0; c < 5; ++c) {
        comments.push_back({{"userName", "苏晴"},
                            {"message", kPostComments[(i + c) % 5]},
                            {"pomar", "100003"},
                            {"hxKey", "k"},
                            {"gender", "2"},
                            {"userImg", ""},
                            {"ranking", 3}});
    }
    return {{"id", 1000 + i},
            {"content", std::string(kPostTexts[i % 4]) + std::to_string(i)},
            {"imgs", imgs},
            {"comment", comments},
            {"star", i},
            {"hasStar", i % 2 == 0},
            {"createTime", 1700000000000LL - i * 60000LL}};
}

std::string albumReply(int count)
{
    Json data = Json::array();
    for (int i = 0; i < count; ++i) {
        data.push_back(post(i));
    }
    return Json{{"code", 1}, {"success", true}, {"message", ""}, {"data", data}}.dump();
}

// Both sides run once before their loop: the first pass loads the fonts and
// measures every text (the iteration count is worked out in the first
// repetition, which a cold pass would leave at one).
void BM_AlbumReplyToRecords(benchmark::State& state)
{
    const std::string bytes = albumReply(20);
    auto pass = [&] {
        auto envelope = AlbumModel::fromJson(Json::parse(bytes));
        // Every row's heights, as the page asks for them when the rows show.
        double total = 0;
        for (const auto& post : envelope->data) {
            total += MinePhotoAlbumVC::rowHeight(*post);
        }
        benchmark::DoNotOptimize(total);
    };
    pass();
    for (auto _ : state) {
        pass();
    }
}

// The bare library: the same parse, the same texts measured in the same fonts and widths.
void BM_BareAlbumParseAndMeasure(benchmark::State& state)
{
    const std::string bytes = albumReply(20);
    const platform::Font textFont = platform::Font::systemFont(16);
    const platform::Font commentFont = platform::Font::systemFont(15);
    const double w = ui::Screen::bounds().width();
    const double textWidth = float(w - 60 * w / 720);
    const double commentWidth = float(w - 60 * w / 720 - 20);
    auto pass = [&] {
        Json parsed = Json::parse(bytes);
        double sum = 0;
        for (const auto& p : parsed["data"]) {
            sum += platform::measureText(p["content"].get<std::string>(), textFont,
                                         {textWidth, platform::kUnlimitedTextExtent})
                       .height;
            for (const auto& c : p["comment"]) {
                sum += platform::measureText(c["userName"].get<std::string>() + ": " + c["message"].get<std::string>(),
                                             commentFont, {commentWidth, platform::kUnlimitedTextExtent})
                           .height;
            }
        }
        benchmark::DoNotOptimize(sum);
    };
    pass();
    for (auto _ : state) {
        pass();
    }
}

constexpr int kPosts = 200;

std::vector<dataModelPtr> albumPosts()
{
    Json data = Json::array();
    for (int i = 0; i < kPosts; ++i) {
        data.push_back(post(i));
    }
    return AlbumModel::fromJson(Json{{"success", 1}, {"data", data}})->data;
}

// Scrolls a table from top to end in steps, counting the live cells.
template <class LiveCount>
void scrollThrough(ui::TableView& table, LiveCount live, size_t& mostLive, size_t& mostVisible)
{
    table.layoutIfNeeded();
    const double end = table.maxContentOffset().y;
    for (double y = 0;; y += 150) {
        table.setContentOffset({0, std::min(y, end)});
        table.layoutIfNeeded();
        mostVisible = std::max(mostVisible, table.visibleCells().size());
        mostLive = std::max(mostLive, live());
        if (y >= end) {
            break;
        }
    }
}

struct Environment {
    Environment()
    {
        auto& loop = platform::RunLoop::main();
        loop.bindToCurrentThread();
        loop.useManualClock();
        // Pictures, profile and pages come from a loopback server that has none.
        server.redirectServiceHost("api.lunavy.app:80");
        server.replyToAll(testing_support::CannedReply::failure(404));
    }
    testing_support::LoopbackServer server;
};

void BM_AlbumPageScroll(benchmark::State& state)
{
    Environment environment;
    const auto posts = albumPosts();
    size_t mostLive = 0, mostVisible = 0, liveAtEnd = 0;
    for (auto _ : state) {
        auto page = std::make_shared<MinePhotoAlbumVC>();
        page->setPomarString("100003");
        page->view()->setFrame(ui::Rect(0, 0, 375, 667));
        page->pager.standIn(posts);
        std::vector<std::weak_ptr<ui::TableViewCell>> built;
        page->tableView->reloadData();
        auto live = [&] {
            for (const auto& cell : page->tableView->visibleCells()) {
                if (std::none_of(built.begin(), built.end(), [&](const auto& w) { return w.lock() == cell; })) {
                    built.push_back(cell);
                }
            }
            built.erase(std::remove_if(built.begin(), built.end(), [](const auto& w) { return w.expired(); }),
                        built.end());
            return built.size();
        };
        scrollThrough(*page->tableView, live, mostLive, mostVisible);
        liveAtEnd = live();
        platform::RunLoop::main().runUntilIdle();
    }
    state.counters["most_live_cells"] = double(mostLive);
    state.counters["most_visible_rows"] = double(mostVisible);
    state.counters["live_cells_at_end"] = double(liveAtEnd);
    state.counters["rows"] = kPosts;
}

// The bare library: the same rows and heights in a table of plain reused cells.
class PlainRows : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    std::vector<dataModelPtr> posts = albumPosts();
    int numberOfRowsInSection(ui::TableView&, int) override { return int(posts.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override
    {
        auto cell = table.dequeueReusableCell("Row", path);
        cell->textLabel()->setText(posts[size_t(path.row)]->content);
        return cell;
    }
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override
    {
        return MinePhotoAlbumVC::rowHeight(*posts[size_t(path.row)]);
    }
};

void BM_BareAlbumPlainListScroll(benchmark::State& state)
{
    Environment environment;
    auto rows = std::make_shared<PlainRows>();
    size_t mostLive = 0, mostVisible = 0;
    for (auto _ : state) {
        auto table = std::make_shared<ui::TableView>(platform::Rect(0, 0, 375, 667));
        table->registerClass<ui::TableViewCell>("Row");
        table->setDataSource(rows);
        table->setDelegate(rows);
        scrollThrough(*table, [&] { return table->visibleCells().size(); }, mostLive, mostVisible);
        platform::RunLoop::main().runUntilIdle();
    }
    state.counters["most_visible_rows"] = double(mostVisible);
    state.counters["rows"] = kPosts;
}

}  // namespace

BENCHMARK(BM_AlbumReplyToRecords)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareAlbumParseAndMeasure)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlbumPageScroll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareAlbumPlainListScroll)->Unit(benchmark::kMillisecond);
