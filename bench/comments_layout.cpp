// The comment list: 200 comments with five replies each, their reply texts
// composed and laid out and every cell measured, against bare Pango laying
// out the same texts at the same width (the ratio should stay within 2);
// and the comments screen's table of those rows scrolled end to end twice:
// every row is measured once, during the first pass, and the second pass
// lays out no text at all.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/BarePangoLayout.h"
#include "bench/Brief.h"
#include "bench/TableScroll.h"
#include "foundation/text/ConvertToCommonEmoticonsHelper.h"
#include "news/comments/QvNewsReplyCell.h"
#include "news/comments/ReplyText.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/TextMeasure.h"
#include "platform/ui/RowHeightCache.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace {

constexpr int kComments = bench_support::sized(200, 40);
constexpr int kReplies = 5;
constexpr double kScreenWidth = 375;
// The reply texts are laid out at the screen width less the reply inset, and bare Pango uses the
// same width.
constexpr double kWidth = kScreenWidth - reply_text::kWidthInset;

const std::vector<replyInnerModelPtr>& comments()
{
    // Built once with a fixed seed, so every benchmark and every run sees the same 200 comments.
    static const std::vector<replyInnerModelPtr> made = [] {
        const char* words[] = {"今天", "天气", "不错", "我们", "一起", "去看", "电影", "吧", "周末", "有空",
                               "吗", "哈哈", "好的", "晚上", "见", "社区", "活动", "报名", "了", "[:D]"};
        const char* names[] = {"小明", "小红", "阿飞", "大熊", "Luna", "晴天"};
        uint32_t seed = 11;
        // A linear congruential step. Returning the bits above 16 leaves out the low bits, which
        // cycle quickly in such a generator.
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return seed >> 16;
        };
        auto sentence = [&] {
            std::string text;
            // Each text is 4 to 27 words drawn from the list of 20. "[:D]" is one of the words, so
            // some texts carry an emoticon code.
            const int length = 4 + int(next() % 24);
            for (int w = 0; w < length; ++w) {
                text += words[next() % 20];
            }
            return text;
        };
        std::vector<replyInnerModelPtr> out;
        for (int i = 0; i < kComments; ++i) {
            auto comment = std::make_shared<replyInnerModel>();
            comment->ID = i + 1;
            comment->name = names[next() % 6] + std::to_string(i);
            comment->pomar = "10000" + std::to_string(2 + i % 5);
            comment->content = sentence();
            comment->time = 1700000000000LL;
            for (int r = 0; r < kReplies; ++r) {
                auto reply = std::make_shared<newsReplyMutualList>();
                reply->userName = names[next() % 6] + std::to_string(r);
                reply->fromPomar = "10000" + std::to_string(2 + next() % 5);
                // About half the replies name the comment's author as the one replied to, which
                // gives their text a second name.
                if (next() % 2) {
                    reply->toUserName = comment->name;
                    reply->toPomar = comment->pomar;
                }
                reply->content = sentence();
                comment->newsReplyMutualList.push_back(reply);
            }
            out.push_back(comment);
        }
        return out;
    }();
    return made;
}

// Every comment's containers built and its cell measured, as the row-height cache does it.
double measureAll(QvNewsReplyCell& cell)
{
    double total = 0;
    for (const auto& comment : comments()) {
        cell.setInnerModel(comment);
        total += cell.sizeThatFits({kScreenWidth, 0}).height;
    }
    return total;
}

// Every benchmark calls this, so each can run alone: the main loop bound with a manual clock, and
// a 375 × 667 screen.
void prepareScreen()
{
    auto& loop = platform::RunLoop::main();
    loop.bindToCurrentThread();
    loop.useManualClock();
    ui::Screen::setBounds(ui::Rect(0, 0, kScreenWidth, 667));
}

void BM_CommentCellsLaidOut(benchmark::State& state)
{
    prepareScreen();
    auto cell = std::make_shared<QvNewsReplyCell>(ui::TableViewCellStyle::Default, "QvNewsReplyCell");
    measureAll(*cell);  // fonts and pictures loaded once, outside the loop
    for (auto _ : state) {
        state.PauseTiming();
        // The cache is emptied outside the timed part, so each timed pass lays out every text
        // again.
        platform::clearTextMeasureCache();
        state.ResumeTiming();
        benchmark::DoNotOptimize(measureAll(*cell));
    }
    state.SetItemsProcessed(state.iterations() * kComments);
}
BENCHMARK(BM_CommentCellsLaidOut)->Unit(benchmark::kMillisecond);

// The same texts straight through Pango: the reply texts as the engine
// flattens them, and each comment's text.
void BM_CommentTextsBarePango(benchmark::State& state)
{
    prepareScreen();
    // Static, so the Pango setup and the texts are built once for all repetitions. Only the height
    // calls are timed.
    static bench_support::BarePango pango(kWidth);
    static const std::vector<bench_support::BareText> texts = [] {
        std::vector<bench_support::BareText> out;
        for (const auto& comment : comments()) {
            for (const auto& reply : comment->newsReplyMutualList) {
                // Each reply's text is taken from the same container the cell builds, so Pango
                // gets the same attributed text.
                auto container = reply_text::container(*reply, comment->pomar, kWidth);
                out.push_back(bench_support::BareText::of(container->attributedString()));
            }
            bench_support::BareText text;
            text.text = ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(comment->content);
            // The comment's text is one plain span that covers all of it.
            text.spans.push_back({0, text.text.size(), false, false, {}});
            out.push_back(text);
        }
        return out;
    }();
    // A first pass before timing loads the fonts, as measureAll does for the cell benchmark.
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
    // Counted per comment, as in BM_CommentCellsLaidOut, so the two rates can be compared.
    state.SetItemsProcessed(state.iterations() * kComments);
}
BENCHMARK(BM_CommentTextsBarePango)->Unit(benchmark::kMillisecond);

// --- The table of 200 comments, as the comments screen feeds it -------------------------------

class CommentRows : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    ui::RowHeightCache heights;
    int numberOfRowsInSection(ui::TableView&, int) override { return int(comments().size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& p) override
    {
        auto cell = std::static_pointer_cast<QvNewsReplyCell>(t.dequeueReusableCell("QvNewsReplyCell", p));
        cell->setRow(p.row);
        cell->setInnerModel(comments()[size_t(p.row)]);
        return cell;
    }
    double heightForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& p) override
    {
        // The cache calls the lambda only for a row it has not measured yet. The lambda captures
        // the index path by value because it may run after this call's frame.
        return heights.heightForCell(t, "QvNewsReplyCell", p, [p](ui::TableViewCell& cell) {
            static_cast<QvNewsReplyCell&>(cell).setInnerModel(comments()[size_t(p.row)]);
        });
    }
};

void BM_CommentTableScroll(benchmark::State& state)
{
    prepareScreen();
    size_t firstPass = 0;
    size_t secondPass = 0;
    long long secondPassLayouts = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new table and a new height cache each iteration, with the text cache emptied, so the
        // first scroll measures every row from nothing.
        platform::clearTextMeasureCache();
        auto rows = std::make_shared<CommentRows>();
        auto table = std::make_shared<ui::TableView>(ui::Rect(0, 0, kScreenWidth, 667 - 64 - 44));
        table->registerClass<QvNewsReplyCell>("QvNewsReplyCell");
        table->setDataSource(rows);
        table->setDelegate(rows);
        state.ResumeTiming();
        table->layoutIfNeeded();
        bench_support::scrollThrough(*table);
        // After the first scroll, every one of the 200 rows should have been measured once.
        firstPass = rows->heights.measurements();
        // Text-measure cache misses across the second scroll count the text layouts that scroll
        // actually performs.
        const long long layoutsBefore = platform::textMeasureStats().misses;
        bench_support::scrollThrough(*table);
        secondPass = rows->heights.measurements() - firstPass;
        secondPassLayouts = platform::textMeasureStats().misses - layoutsBefore;
        // Queued main-loop work is drained before the next iteration sets up.
        platform::RunLoop::main().runUntilIdle();
    }
    // These counters keep the values of the last iteration only.
    state.counters["rows"] = kComments;
    state.counters["rows_measured_first_scroll"] = double(firstPass);
    state.counters["rows_measured_second_scroll"] = double(secondPass);
    state.counters["text_layouts_second_scroll"] = double(secondPassLayouts);
}
BENCHMARK(BM_CommentTableScroll)->Unit(benchmark::kMillisecond)->Iterations(bench_support::runs(3));

}  // namespace
