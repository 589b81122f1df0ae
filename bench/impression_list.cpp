// The impression list. A 20-impression "impressApi/news/mergeList" reply
// turned into records, each introduction measured for its row height while
// it is mapped (the measuring cache emptied before each round, as for a reply
// of new texts), against a bare nlohmann parse of the same bytes plus bare
// Pango measuring of the same introductions; and a list of 1,000 cards
// scrolled end to end through the screen itself, counting the cards it
// creates and the most alive at once against the most rows visible at once.

#include <benchmark/benchmark.h>

#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/BarePangoLayout.h"
#include "bench/Brief.h"
#include "impressions/list/QvNewImpressVC.h"
#include "impressions/list/QvQantoCell.h"
#include "impressions/records/QSImpressionFriendModel.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/TextMeasure.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "tests/support/LoopbackServer.h"

namespace {

using platform::Json;

const char* const kIntroductions[] = {
    "她会在周末穿过半个城市，只为看一栋百年老宅的窗花。她说，好的房子和好的人一样，经得起慢慢看。",
    "值完夜班，她最喜欢街角那家豆浆店。她希望另一半能陪她在清晨的街上走一走，听她讲医院里暖心的小事。",
    "代码写累了，他就去江边跑五公里。他说跑步和生活一样，不求快，只求一直在路上。",
    "白天讲朝代更替，傍晚在球场上投三分。学生们说，陈老师的课和他的球一样准。",
    "她的相机里存着三百多张云。采访中她笑着说，云每天都不一样，就像生活，总值得抬头看一看。下雨天她会泡一壶茶，把照片一张张整理好。",
    "一碗热汤，是他表达关心的方式。他希望未来的家里，厨房的灯总是亮着。",
};

Json impression(int i)
{
    return {{"impressEditId", std::to_string(600 + i)},
            {"title", "印象｜第" + std::to_string(i) + "位会员"},
            {"introduction", std::string(kIntroductions[i % 6]) + "（" + std::to_string(i) + "）"},
            {"img", "http://api.lunavy.app/pictures/news/impression-501.png"},
            {"url", "http://api.lunavy.app/files/news/impression-" + std::to_string(600 + i) + ".html"},
            {"star", std::to_string(i)},
            {"replyTimes", "3"},
            {"click", 100 + i},
            {"impressType", i % 3 ? 1 : 10},
            {"remark", "喜欢慢慢生活"},
            {"userName", "会员" + std::to_string(i)},
            {"userAge", "28"},
            {"occupation", "设计师"},
            {"pomar", std::to_string(300000 + i)},
            {"reporter", 2},
            {"source", 1},
            {"status", 1}};
}

std::string impressionReply(int count, int first = 0)
{
    Json data = Json::array();
    for (int i = 0; i < count; ++i) {
        data.push_back(impression(first + i));
    }
    return Json{{"code", 1}, {"success", true}, {"message", ""}, {"data", data}}.dump();
}

void BM_ImpressionReplyToRecords(benchmark::State& state)
{
    const std::string bytes = impressionReply(20);
    for (auto _ : state) {
        state.PauseTiming();
        platform::clearTextMeasureCache();
        state.ResumeTiming();
        auto envelope = QSImpressionFriendModel::fromJson(Json::parse(bytes));
        // Every row's introduction height, as the list asks for them when the rows show.
        double total = 0;
        for (const auto& impression : envelope->data) {
            total += impression->introHeight();
        }
        benchmark::DoNotOptimize(total);
    }
}

// Bare Pango: one context set up as the text engine sets its own (72 dpi, no
// metrics hinting, fractional glyph positions), the system family at 12
// points, word-then-character wrapping at the row's width, the engine's
// no-hyphen attribute and its line-by-line size.
struct BarePango {
    PangoContext* context;
    PangoFontDescription* font;
    double width;
    explicit BarePango(double textWidth) : width(textWidth)
    {
        context = pango_font_map_create_context(pango_cairo_font_map_get_default());
        pango_cairo_context_set_resolution(context, 72);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(context, FALSE);
        pango_context_set_language(context, pango_language_from_string("zh-cn"));
        font = pango_font_description_from_string("Noto Sans CJK SC");
        pango_font_description_set_absolute_size(font, 12 * PANGO_SCALE);
    }
    ~BarePango()
    {
        pango_font_description_free(font);
        g_object_unref(context);
    }
    double height(const std::string& text) const
    {
        PangoLayout* layout = pango_layout_new(context);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_text(layout, text.data(), int(text.size()));
        PangoAttrList* attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes, bench_support::noHyphensAttribute());
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_width(layout, pango_units_from_double(width));
        const double height = bench_support::sizeLineByLine(layout).height;
        g_object_unref(layout);
        return height;
    }
};

void BM_BareImpressionParseAndMeasure(benchmark::State& state)
{
    const std::string bytes = impressionReply(20);
    const BarePango pango(float(ui::Screen::bounds().width() - 26));
    for (auto _ : state) {
        Json parsed = Json::parse(bytes);
        double sum = 0;
        for (const auto& record : parsed["data"]) {
            sum += pango.height(record["introduction"].get<std::string>());
        }
        benchmark::DoNotOptimize(sum);
    }
}

constexpr int kImpressions = bench_support::sized(1000, 100);

struct ImpressionEnvironment {
    ImpressionEnvironment()
    {
        auto& loop = platform::RunLoop::main();
        loop.bindToCurrentThread();
        loop.useManualClock();
        // Pictures come from a loopback server that has none.
        server.redirectServiceHost("api.lunavy.app:80");
        server.replyToAll(testing_support::CannedReply::failure(404));
    }
    testing_support::LoopbackServer server;
};

void BM_ImpressionListScroll(benchmark::State& state)
{
    ImpressionEnvironment environment;
    const auto records = QSImpressionFriendModel::fromJson(Json::parse(impressionReply(kImpressions)))->data;
    size_t mostLive = 0, mostVisible = 0, created = 0, liveAtEnd = 0;
    for (auto _ : state) {
        auto list = std::make_shared<QvNewImpressVC>();
        // The table alone, without the screen's first refresh.
        auto table = list->tableView();
        table->setFrame(ui::Rect(0, 0, 375, 667));
        std::vector<std::weak_ptr<QvQantoCell>> built;
        table->registerClass(
            [&built] {
                auto cell = QvQantoCell::loadFromNib();
                built.push_back(cell);
                return cell;
            },
            QvQantoCell::kIdentifier);
        list->pager.standIn(records);
        table->reloadData();
        table->layoutIfNeeded();
        const double end = table->maxContentOffset().y;
        for (double y = 0;; y += 150) {
            table->setContentOffset({0, std::min(y, end)});
            table->layoutIfNeeded();
            mostVisible = std::max(mostVisible, table->visibleCells().size());
            const size_t live = size_t(std::count_if(built.begin(), built.end(), [](const auto& w) { return !w.expired(); }));
            mostLive = std::max(mostLive, live);
            if (y >= end) {
                break;
            }
        }
        created = built.size();
        liveAtEnd = size_t(std::count_if(built.begin(), built.end(), [](const auto& w) { return !w.expired(); }));
        platform::RunLoop::main().runUntilIdle();
    }
    state.counters["cards_created"] = double(created);
    state.counters["most_live_cards"] = double(mostLive);
    state.counters["most_visible_rows"] = double(mostVisible);
    state.counters["live_cards_at_end"] = double(liveAtEnd);
    state.counters["rows"] = kImpressions;
}

}  // namespace

BENCHMARK(BM_ImpressionReplyToRecords)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareImpressionParseAndMeasure)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImpressionListScroll)->Unit(benchmark::kMillisecond);
