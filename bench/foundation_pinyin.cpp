// Pinyin of names: ChineseToPinyin's tables against ICU's transliterator.
#include <benchmark/benchmark.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/text/ChineseToPinyin.h"

namespace {

constexpr int kNames = 10000;

const std::vector<std::string>& names()
{
    // Built once on first call and shared by all three benchmarks, so building the names is never
    // timed.
    static const auto list = [] {
        const char* surnames[] = {"张", "王", "李", "赵", "刘", "陈", "杨", "黄", "周", "吴", "Tom", "小"};
        const char* given[] = {"伟", "芳", "娜", "秀英", "敏", "静", "丽", "强", "磊", "军", "洋", "艳", "杰", "猫"};
        std::vector<std::string> out;
        out.reserve(kNames);
        for (int i = 0; i < kNames; ++i) {
            // Surnames cycle every 12 and given names every 14, so the pairs repeat every 84
            // names; every third name adds a second given name. For example, i=1 gives "王芳" and
            // i=3 gives "赵" + "秀英" + given[1] = "赵秀英芳".
            out.push_back(std::string(surnames[i % 12]) + given[i % 14] + (i % 3 == 0 ? given[(i / 3) % 14] : ""));
        }
        return out;
    }();
    return list;
}

void BM_PinyinTables(benchmark::State& state)
{
    const auto& list = names();
    for (auto _ : state) {
        for (const auto& name : list) {
            benchmark::DoNotOptimize(ChineseToPinyin::pinyinFromChineseString(name));
        }
    }
    // Counted per name, so the reported rate compares directly across the three benchmarks.
    state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_PinyinTables)->Unit(benchmark::kMillisecond);

void BM_IcuTransliterator(benchmark::State& state)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> t(
        icu::Transliterator::createInstance("Han-Latin; Latin-ASCII; Upper", UTRANS_FORWARD, status));
    const auto& list = names();
    for (auto _ : state) {
        for (const auto& name : list) {
            // The UTF-8 to UTF-16 conversion and back happen inside the timed loop, so their cost
            // counts toward ICU's time.
            icu::UnicodeString text = icu::UnicodeString::fromUTF8(name);
            t->transliterate(text);
            std::string out;
            text.toUTF8String(out);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_IcuTransliterator)->Unit(benchmark::kMillisecond);

void BM_SectionLetters(benchmark::State& state)
{
    const auto& list = names();
    for (auto _ : state) {
        for (const auto& name : list) {
            benchmark::DoNotOptimize(ChineseToPinyin::sortSectionTitle(name));
        }
    }
    state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_SectionLetters)->Unit(benchmark::kMillisecond);

}  // namespace
