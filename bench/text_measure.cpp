// Measuring 10,000 short Chinese texts: cold (empty cache, every text laid out)
// and cached (every text measured before).

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "bench/BarePangoLayout.h"
#include "bench/Brief.h"
#include "platform/graphics/TextEngine.h"
#include "platform/graphics/TextMeasure.h"

using namespace platform;

namespace {

const std::vector<std::string>& shortTexts()
{
    static const std::vector<std::string> texts = [] {
        const char* words[] = {"今天", "天气", "不错", "我们", "一起", "去看", "电影", "吧", "周末", "有空",
                               "吗", "哈哈", "好的", "晚上", "见", "社区", "活动", "报名", "了", "😀"};
        const int count = sizeof(words) / sizeof(words[0]);
        std::vector<std::string> made;
        uint32_t seed = 7;
        for (int i = 0; i < bench_support::sized(10000, 500); ++i) {
            std::string text;
            int length = 3 + static_cast<int>(seed % 6);
            for (int w = 0; w < length; ++w) {
                seed = seed * 1103515245u + 12345u;
                text += words[(seed >> 16) % count];
            }
            text += std::to_string(i);  // every text differs
            made.push_back(text);
        }
        return made;
    }();
    return texts;
}

void measureAll(benchmark::State& state, double width)
{
    Font font = Font::systemFont(14);
    for (const std::string& text : shortTexts()) {
        benchmark::DoNotOptimize(measureText(text, font, {width, 0}));
    }
}

void BM_MeasureCold(benchmark::State& state)
{
    double width = static_cast<double>(state.range(0));
    shortTexts();
    measureText("预热", Font::systemFont(14), {0, 0});  // the font set-up is not part of the loop
    for (auto _ : state) {
        state.PauseTiming();
        clearTextMeasureCache();
        state.ResumeTiming();
        measureAll(state, width);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(shortTexts().size()));
}
// 0: one line; 120: wrapped at 120 points.
BENCHMARK(BM_MeasureCold)->Arg(0)->Arg(120)->Unit(benchmark::kMillisecond);

void BM_MeasureCached(benchmark::State& state)
{
    double width = static_cast<double>(state.range(0));
    clearTextMeasureCache();
    measureAll(state, width);
    for (auto _ : state) {
        measureAll(state, width);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(shortTexts().size()));
}
BENCHMARK(BM_MeasureCached)->Arg(0)->Arg(120)->Unit(benchmark::kMillisecond);

// The floor of cold measuring: one reused bare PangoLayout on the same context
// and font, doing what the text engine does for each text: no hyphen where a
// line breaks inside a word (an attribute over the whole text), wrapping at
// word or character, and the size taken from the lines one by one (the
// widest line, the last line's bottom).
void BM_BarePangoLayoutReused(benchmark::State& state)
{
    double width = static_cast<double>(state.range(0));
    shortTexts();
    PangoLayout* layout = pango_layout_new(text_engine::threadContext());
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, bench_support::noHyphensAttribute());
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
    pango_layout_set_font_description(layout, text_engine::describe(Font::systemFont(14)));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_width(layout, width > 0 ? pango_units_from_double(width) : -1);
    for (auto _ : state) {
        for (const std::string& text : shortTexts()) {
            pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
            benchmark::DoNotOptimize(bench_support::sizeLineByLine(layout));
        }
    }
    g_object_unref(layout);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(shortTexts().size()));
}
BENCHMARK(BM_BarePangoLayoutReused)->Arg(0)->Arg(120)->Unit(benchmark::kMillisecond);

// The floor of cached measuring: a plain hash map from the text to its size.
void BM_BareHashMapLookup(benchmark::State& state)
{
    std::unordered_map<std::string, Size> sizes;
    for (const std::string& text : shortTexts()) {
        sizes.emplace(text, Size{static_cast<double>(text.size()), 20});
    }
    for (auto _ : state) {
        for (const std::string& text : shortTexts()) {
            benchmark::DoNotOptimize(sizes.find(text)->second);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(shortTexts().size()));
}
BENCHMARK(BM_BareHashMapLookup)->Unit(benchmark::kMillisecond);

}  // namespace
