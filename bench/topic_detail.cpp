// The topic page: composing and laying out 1,000 reply lines (the reply-line
// function over the shared rich-text layout) against bare Pango laying out
// the same attributed texts (the ratio should stay within 1.5), and a
// 1,000-floor table of floor cells scrolled end to end twice: every row is
// measured once, during the first pass, and the second pass measures none.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/BarePangoLayout.h"
#include "bench/Brief.h"
#include "bench/TableScroll.h"
#include "circles/detail/ForumDetailCommentCell.h"
#include "circles/detail/ForumReplyLine.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/TextMeasure.h"
#include "platform/ui/RowHeightCache.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace {

// Sets the number of reply lines and also the number of floors in the table; bench_support::sized
// chooses between 1,000 and 100.
constexpr int kReplyLines = bench_support::sized(1000, 100);
constexpr double kReplyWidth = 375 - 90;

const std::vector<ReplyLineInput>& inputs()
{
    // A generator with the fixed seed 7 builds the list once, so every run and every benchmark
    // here sees the same replies in the same order.
    static const std::vector<ReplyLineInput> made = [] {
        const char* words[] = {"今天", "天气", "不错", "我们", "一起", "去看", "电影", "吧", "周末", "有空",
                               "吗", "哈哈", "好的", "晚上", "见", "社区", "活动", "报名", "了", "[:D]"};
        const char* names[] = {"小明", "小红", "阿飞", "大熊", "Luna", "晴天"};
        std::vector<ReplyLineInput> out;
        uint32_t seed = 7;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return seed >> 16;
        };
        for (int i = 0; i < kReplyLines; ++i) {
            ReplyLineInput r;
            r.userName = names[next() % 6] + std::to_string(i);
            // About one reply in four is from "100001", the pomar later passed as the topic owner.
            // Because the other branch draws again, the number of draws per reply varies.
            r.fromPomar = next() % 4 == 0 ? "100001" : "10000" + std::to_string(2 + next() % 5);
            if (next() % 2) {
                r.toUserName = names[next() % 6];
                r.toPomar = next() % 3 == 0 ? "100001" : "100003";
            }
            // Each reply has 4 to 27 words drawn from the 20 above.
            const int length = 4 + int(next() % 24);
            for (int w = 0; w < length; ++w) {
                r.content += words[next() % 20];
            }
            out.push_back(std::move(r));
        }
        return out;
    }();
    return made;
}

double composeAll()
{
    double total = 0;
    for (const auto& reply : inputs()) {
        // The heights are summed and returned, so none of the layout work can be discarded.
        total += reply_line::container(reply_line::compose(reply, "100001", false), kReplyWidth)->textHeight();
    }
    return total;
}

void BM_ReplyLinesComposedAndLaidOut(benchmark::State& state)
{
    // This warm-up pass loads fonts and pictures. Inside the loop, the untimed cache clear makes
    // every timed pass lay out each line from scratch.
    composeAll();  // fonts and pictures loaded once, outside the loop
    for (auto _ : state) {
        state.PauseTiming();
        platform::clearTextMeasureCache();
        state.ResumeTiming();
        benchmark::DoNotOptimize(composeAll());
    }
    state.SetItemsProcessed(state.iterations() * kReplyLines);
}
BENCHMARK(BM_ReplyLinesComposedAndLaidOut)->Unit(benchmark::kMillisecond);

void BM_ReplyLinesBarePango(benchmark::State& state)
{
    // Both statics are built once. The texts come from the same compose path as the other
    // benchmark, so the two time the same attributed strings.
    static bench_support::BarePango pango(kReplyWidth);
    static const std::vector<bench_support::BareText> texts = [] {
        std::vector<bench_support::BareText> out;
        for (const auto& reply : inputs()) {
            auto container = reply_line::container(reply_line::compose(reply, "100001", false), kReplyWidth);
            out.push_back(bench_support::BareText::of(container->attributedString()));
        }
        return out;
    }();
    // This untimed pass warms Pango before the loop.
    for (const auto& t : texts) {
        pango.height(t);
    }
    for (auto _ : state) {
        double total = 0;
        for (const auto& t : texts) {
            total += pango.height(t);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kReplyLines);
}
BENCHMARK(BM_ReplyLinesBarePango)->Unit(benchmark::kMillisecond);

// --- A table of 1,000 floors ----------------------------------------------------------------

std::vector<FloorDataModelPtr> makeFloors()
{
    std::vector<FloorDataModelPtr> floors;
    size_t next = 0;
    for (int i = 0; i < kReplyLines; ++i) {
        auto floor = std::make_shared<FloorDataModel>();
        floor->ID = i + 1;
        floor->pomar = "10000" + std::to_string(2 + i % 5);
        floor->userName = "会员" + std::to_string(i);
        floor->floor = std::to_string(i + 1) + "楼";
        // One floor in five has no text: i = 3, 8, 13 and so on.
        floor->setContent(i % 5 == 3 ? "" : inputs()[size_t(i)].content);
        // Floors 1, 5, 9 and so on get two pictures, which share one model.
        if (i % 4 == 1) {
            auto picture = std::make_shared<FloorImgsModel>();
            floor->setImgs({picture, picture});
        }
        // Each floor gets 0 to 8 replies: floor 1 gets 7, floor 2 gets 5 and floor 9 gets none.
        const int replies = (i * 7) % 9;
        for (int r = 0; r < replies; ++r) {
            // Replies are taken in turn from the reply lines and wrap around once `next` passes
            // their count.
            const auto& input = inputs()[next++ % inputs().size()];
            auto reply = std::make_shared<FloorReplyModel>();
            reply->userName = input.userName;
            reply->toUserName = input.toUserName;
            reply->fromPomar = input.fromPomar;
            reply->toPomar = input.toPomar;
            reply->content = input.content;
            floor->frmList.push_back(reply);
        }
        floors.push_back(floor);
    }
    return floors;
}

// This object serves as both data source and delegate. `heights` caches row heights and counts the
// measurements the benchmark reads.
class FloorRows : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    std::vector<FloorDataModelPtr> floors = makeFloors();
    ui::RowHeightCache heights;
    int numberOfRowsInSection(ui::TableView&, int) override { return int(floors.size()); }
    // Showing a cell and measuring its height both use this one setup, so the measured cell
    // matches the displayed one.
    void configure(ForumDetailCommentCell& cell, int row)
    {
        cell.setStamp(row);
        cell.setTopicOwnerPomar("100001");
        cell.setIsAnonymous(false);
        cell.setFloorModel(floors[size_t(row)]);
    }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& p) override
    {
        auto cell = std::static_pointer_cast<ForumDetailCommentCell>(t.dequeueReusableCell("Floor", p));
        configure(*cell, p.row);
        return cell;
    }
    double heightForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& p) override
    {
        return heights.heightForCell(t, "Floor", p, [&](ui::TableViewCell& cell) {
            configure(static_cast<ForumDetailCommentCell&>(cell), p.row);
        });
    }
};

void BM_FloorTableScroll(benchmark::State& state)
{
    // The main loop is bound to this thread with a manual clock, and the screen gets fixed bounds
    // before any table exists.
    auto& loop = platform::RunLoop::main();
    loop.bindToCurrentThread();
    loop.useManualClock();
    ui::Screen::setBounds(ui::Rect(0, 0, 375, 667));
    size_t firstPass = 0;
    size_t secondPass = 0;
    for (auto _ : state) {
        // Each iteration starts untimed, with an empty text cache, new rows (and so an empty
        // height cache) and a new 548-point-high table.
        state.PauseTiming();
        platform::clearTextMeasureCache();
        auto rows = std::make_shared<FloorRows>();
        auto table = std::make_shared<ui::TableView>(ui::Rect(0, 0, 375, 548));
        table->registerClass<ForumDetailCommentCell>("Floor");
        table->setDataSource(rows);
        table->setDelegate(rows);
        state.ResumeTiming();
        table->layoutIfNeeded();
        bench_support::scrollThrough(*table);
        // The second count is the difference after the second scroll; it shows whether any row had
        // to be measured again.
        firstPass = rows->heights.measurements();
        bench_support::scrollThrough(*table);
        secondPass = rows->heights.measurements() - firstPass;
        // Work posted to the loop is drained while timing runs, so it counts toward the iteration.
        loop.runUntilIdle();
    }
    // The counters show the values from the last iteration only.
    state.counters["rows"] = kReplyLines;
    state.counters["rows_measured_first_scroll"] = double(firstPass);
    state.counters["rows_measured_second_scroll"] = double(secondPass);
}
BENCHMARK(BM_FloorTableScroll)->Unit(benchmark::kMillisecond)->Iterations(bench_support::runs(3));

}  // namespace
