// Chat row heights: 2,000 mixed rows (text, picture, video, location and
// voice, one-to-one and group) sized from their models through the cell's
// class operation, cold (measuring cache emptied first) against bare Pango
// laying out the same texts at 200 points (the ratio should stay within
// 1.5), and again with the measurements cached (at least ten times faster
// than cold).

#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <memory>
#include <string>
#include <vector>

#include "chat/views/EMChatBubbleViews.h"
#include "chat/views/EMChatViewCell.h"
#include "platform/graphics/TextEngine.h"
#include "platform/graphics/TextMeasure.h"

namespace {

constexpr int kRows = 2000;

const std::vector<MessageModelPtr>& rows()
{
    static const std::vector<MessageModelPtr> made = [] {
        const char* words[] = {"今天", "天气", "不错", "我们", "一起", "去看", "电影", "吧", "周末", "有空",
                               "吗", "哈哈", "好的", "晚上", "见", "www.example.cn", "[", "ok", "😀", "！"};
        std::vector<MessageModelPtr> out;
        uint32_t seed = 7;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return seed >> 16;
        };
        for (int i = 0; i < kRows; ++i) {
            auto m = std::make_shared<MessageModel>();
            // Most rows of a chat are texts.
            const int kind = int(next() % 10);
            m->type = kind < 6 ? 1 : kind - 4;  // 1 text, 2 image, 3 video, 4 location, 5 voice
            m->isSender = next() % 2;
            m->messageType = next() % 3 == 0 ? 1 : 0;
            if (m->type == 1) {
                const int length = 1 + int(next() % 30);
                for (int w = 0; w < length; ++w) {
                    m->content += words[next() % 20];
                }
                m->content += "#" + std::to_string(i);  // every text differs
            }
            m->size = {double(100 + next() % 400), double(100 + next() % 400)};
            m->address = "滨江路 " + std::to_string(i) + " 号";
            m->time = int(next() % 60);
            out.push_back(m);
        }
        return out;
    }();
    return made;
}

double heights()
{
    double total = 0;
    for (const auto& m : rows()) {
        total += EMChatViewCell::tableViewHeightForRowAtIndexPath(nullptr, {}, *m);
    }
    return total;
}

void BM_ChatRowHeightsCold(benchmark::State& state)
{
    rows();
    for (auto _ : state) {
        state.PauseTiming();
        platform::clearTextMeasureCache();
        state.ResumeTiming();
        benchmark::DoNotOptimize(heights());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ChatRowHeightsCold)->Unit(benchmark::kMillisecond);

void BM_ChatRowHeightsCached(benchmark::State& state)
{
    rows();
    platform::clearTextMeasureCache();
    heights();
    for (auto _ : state) {
        benchmark::DoNotOptimize(heights());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ChatRowHeightsCached)->Unit(benchmark::kMillisecond);

// The bare library: one Pango layout per text row on the same context and
// font set the bubble's 14-point font resolves to, wrapping by characters at
// 200 points.
void BM_BarePangoChatTexts(benchmark::State& state)
{
    rows();
    PangoContext* context = platform::text_engine::threadContext();
    const PangoFontDescription* font = platform::text_engine::describe(EMChatTextBubbleView::textLabelFont());
    for (auto _ : state) {
        double total = 0;
        for (const auto& m : rows()) {
            if (m->type != 1) {
                continue;
            }
            PangoLayout* layout = pango_layout_new(context);
            pango_layout_set_font_description(layout, font);
            pango_layout_set_text(layout, m->content.data(), int(m->content.size()));
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);  // as the text engine wraps
            pango_layout_set_width(layout, pango_units_from_double(200));
            PangoRectangle logical;
            pango_layout_get_extents(layout, nullptr, &logical);
            total += pango_units_to_double(logical.height);
            g_object_unref(layout);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_BarePangoChatTexts)->Unit(benchmark::kMillisecond);

}  // namespace
