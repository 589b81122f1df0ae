// Measuring 10,000 short Chinese texts: cold (empty cache, every text laid out)
// and cached (every text measured before).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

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
        for (int i = 0; i < 10000; ++i) {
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

}  // namespace
