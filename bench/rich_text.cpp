// Rich text of the reply lines: laying out 1,000 lines through the rich-text
// container against bare Pango laying out the same attributed texts (the
// ratio should stay within 1.2), the same lines again from the layout cache
// (at least ten times faster than the first pass), and a 1,000-row table of
// rich-text rows scrolled from end to end with its heights from the row-height
// cache, creating cells only for the rows on screen and a few more.

#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/BarePangoLayout.h"
#include "bench/Brief.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/RegexMatcher.h"
#include "platform/graphics/RichTextContainer.h"
#include "platform/graphics/TextMeasure.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/RowHeightCache.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextUtil.h"

namespace {

using namespace platform;

// 1,000 lines, or 100, as bench_support::sized chooses.
constexpr int kLines = bench_support::sized(1000, 100);
// 285 points. Both the composed containers and bare Pango wrap at this width, and the cell places
// its label at x 75 with this width.
constexpr double kLineWidth = 375 - 90;
const Color kLinkColor = Color::rgb(87, 107, 149);

// One reply line. target is empty when the line answers no one, and owner adds the owner badge
// tag.
struct Reply {
    std::string name;
    std::string target;
    std::string content;
    bool owner = false;
};

const std::vector<Reply>& replies()
{
    // Made once, from a fixed seed, so every run and every benchmark sees the same lines.
    static const std::vector<Reply> made = [] {
        const char* words[] = {"今天", "天气", "不错", "我们", "一起", "去看", "电影", "吧", "周末", "有空",
                               "吗", "哈哈", "好的", "晚上", "见", "社区", "活动", "报名", "了", "😀"};
        const char* names[] = {"小明", "小红", "阿飞", "大熊", "Luna", "晴天"};
        std::vector<Reply> out;
        uint32_t seed = 11;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return seed >> 16;
        };
        for (int i = 0; i < kLines; ++i) {
            Reply r;
            r.name = names[next() % 6] + std::to_string(i);
            if (next() % 2) {
                r.target = names[next() % 6];
            }
            r.owner = next() % 4 == 0;
            // Between 4 and 27 words, each drawn from the 20 in words.
            int length = 4 + int(next() % 24);
            for (int w = 0; w < length; ++w) {
                r.content += words[next() % 20];
            }
            out.push_back(r);
        }
        return out;
    }();
    return made;
}

// A reply line composed as the forum composes it.
std::shared_ptr<RichTextContainer> compose(const Reply& r, double width)
{
    // Matches tags of the form [name,width,height]. group 1 is the picture name, and groups 2 and
    // 3 are its size; the owner tag becomes a 30 by 15 image run.
    static const RegexMatcher tags("\\[(\\w+?),(\\d+?),(\\d+?)\\]");
    std::string text = r.name + (r.owner ? "[pomar_community_detailOwner,30,15]" : "") +
                       (r.target.empty() ? "" : "回复" + r.target) + ":" + r.content;
    auto c = std::make_shared<RichTextContainer>(text, width);
    for (const auto& m : tags.matchesInText(text)) {
        c->addImageRun(m.range(), m.groups[1],
                       {double(RegexMatcher::integerValue(m.groups[2]).value_or(0)),
                        double(RegexMatcher::integerValue(m.groups[3]).value_or(0))});
    }
    // The runs take ranges in UTF-16 units, so lengths are counted that way; the emoji counts as
    // two units, each Chinese character as one.
    size_t length = ui::utf16Length(text);
    size_t nameUnits = ui::utf16Length(r.name);
    c->addTextRun({0, length}, Font::systemFont(13));
    // The bold run covers only the name, on top of the whole-line run added just before it.
    c->addTextRun({0, nameUnits}, Font::boldSystemFont(13));
    c->addLinkRun({0, nameUnits}, r.name, kLinkColor);
    if (!r.target.empty()) {
        // find gives a byte offset. The prefix up to it is recounted in UTF-16 units, and 2 is
        // added for the two units of "回复", so the range starts at the target. For example,
        // "小明3回复小红:…" gives 3 + 2 = 5.
        size_t at = ui::utf16Length(text.substr(0, text.find("回复" + r.target))) + 2;
        c->addTextRun({at, ui::utf16Length(r.target)}, Font::boldSystemFont(13));
        c->addLinkRun({at, ui::utf16Length(r.target)}, r.target, kLinkColor);
    }
    return c;
}

// The heights are summed so the optimizer cannot drop any layout.
double layOutAll()
{
    double total = 0;
    for (const Reply& r : replies()) {
        total += compose(r, kLineWidth)->textHeight();
    }
    return total;
}

// --- Bare Pango: the same flattened texts and attributes, laid out directly ----------------

const std::vector<bench_support::BareText>& bareTexts()
{
    // Taken from the same composed containers, so Pango lays out exactly the text and attributes
    // the container built. Composing them stays outside any timed loop.
    static const std::vector<bench_support::BareText> made = [] {
        std::vector<bench_support::BareText> out;
        for (const Reply& r : replies()) {
            out.push_back(bench_support::BareText::of(compose(r, kLineWidth)->attributedString()));
        }
        return out;
    }();
    return made;
}

void BM_RichTextLayout(benchmark::State& state)
{
    layOutAll();  // fonts and pictures loaded once, outside the loop
    for (auto _ : state) {
        state.PauseTiming();
        // Cleared untimed, so each timed pass is a first layout rather than a cache hit.
        clearTextMeasureCache();
        state.ResumeTiming();
        benchmark::DoNotOptimize(layOutAll());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_RichTextLayout)->Unit(benchmark::kMillisecond);

void BM_BarePangoLayout(benchmark::State& state)
{
    // Static, so both arguments share one Pango object; only noHyphens changes between them. The
    // loop below lays out every text once, untimed.
    static bench_support::BarePango pango(kLineWidth);
    pango.noHyphens = state.range(0) != 0;
    const auto& texts = bareTexts();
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
    state.SetItemsProcessed(state.iterations() * kLines);
}
// 1: with the attribute the engine gives every text (no hyphen where a line
// breaks inside a word), the like-for-like comparison; 0: without it.
BENCHMARK(BM_BarePangoLayout)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The same lines composed again (as cells do on every configuration): heights from the cache.
void BM_RichTextLayoutFromCache(benchmark::State& state)
{
    // Clears the cache and then fills it with one untimed pass, so every timed pass reads heights
    // from the cache.
    clearTextMeasureCache();
    layOutAll();
    for (auto _ : state) {
        benchmark::DoNotOptimize(layOutAll());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_RichTextLayoutFromCache)->Unit(benchmark::kMillisecond);

// --- A table of rich-text rows ------------------------------------------------------------------

class ReplyCell : public ui::TableViewCell {
public:
    ReplyCell(ui::TableViewCellStyle style, const std::string& id) : TableViewCell(style, id)
    {
        label = std::make_shared<ui::RichTextLabel>();
        contentView()->addSubview(label);
    }
    void setReply(const Reply& r)
    {
        label->setTextContainer(compose(r, kLineWidth));
        // The label sits 8 points down. sizeThatFits adds 16, which leaves 8 above and 8 below the
        // text.
        label->setFrame(ui::Rect(75, 8, kLineWidth, label->textContainer()->textHeight()));
    }
    Size sizeThatFits(Size size) const override { return {size.width, label->textContainer()->textHeight() + 16}; }
    std::shared_ptr<ui::RichTextLabel> label;
};

class ReplyRows : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    ui::RowHeightCache heights;
    int numberOfRowsInSection(ui::TableView&, int) override { return kLines; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& p) override
    {
        // The cast holds because the only factory registered under "Reply" makes ReplyCell.
        auto cell = std::static_pointer_cast<ReplyCell>(t.dequeueReusableCell("Reply", p));
        cell->setReply(replies()[size_t(p.row)]);
        return cell;
    }
    double heightForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& p) override
    {
        // heights.measurements() counts the measurements made; the counters read it. The lambda
        // configures the cell whenever a height is measured.
        return heights.heightForCell(t, "Reply", p, [&](ui::TableViewCell& cell) {
            static_cast<ReplyCell&>(cell).setReply(replies()[size_t(p.row)]);
        });
    }
};

void BM_RichTextTableScroll(benchmark::State& state)
{
    auto& loop = RunLoop::main();
    loop.bindToCurrentThread();
    loop.useManualClock();
    clearTextMeasureCache();
    auto rows = std::make_shared<ReplyRows>();
    // Counts the factory's calls. It is captured by reference and read after the loop.
    int created = 0;
    auto table = std::make_shared<ui::TableView>(Rect(0, 0, 375, 603));
    table->registerClass(
        [&created] {
            ++created;
            return std::make_shared<ReplyCell>(ui::TableViewCellStyle::Default, "Reply");
        },
        "Reply");
    table->setDataSource(rows);
    table->setDelegate(rows);
    table->layoutIfNeeded();
    // Heights measured by the first layout, kept apart from those measured while scrolling.
    size_t firstMeasurements = rows->heights.measurements();
    size_t mostVisible = 0;
    for (auto _ : state) {
        double end = table->maxContentOffset().y;
        // Steps of 60 points, with the last step clamped to the end. For end 130 the offsets are
        // 0, 60, 120, 130; for end 0, only 0.
        for (double y = 0;; y += 60) {
            table->setContentOffset({0, std::min(y, end)});
            mostVisible = std::max(mostVisible, table->visibleCells().size());
            if (y >= end) {
                break;
            }
        }
        // Back to the top, reloaded and drained of queued work, so each iteration scrolls the same
        // fresh table.
        table->setContentOffset({0, 0});
        table->reloadData();  // heights again from the cache
        table->layoutIfNeeded();
        loop.runUntilIdle();
    }
    state.counters["rows"] = kLines;
    // Compared with most_visible_rows, this shows whether cells were reused.
    // heights_measured_while_scrolling shows how many heights the cache did not supply.
    state.counters["cells_created"] = created;
    state.counters["most_visible_rows"] = double(mostVisible);
    state.counters["heights_measured_first_layout"] = double(firstMeasurements);
    state.counters["heights_measured_while_scrolling"] = double(rows->heights.measurements() - firstMeasurements);
}
BENCHMARK(BM_RichTextTableScroll)->Unit(benchmark::kMillisecond);

}  // namespace
