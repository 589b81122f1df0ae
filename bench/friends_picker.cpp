// The contact picker: listing 2,000 followed users with 20 presets (sections
// by the collation of the names, case-insensitive order inside each, the
// presets found by account name and their rows located) against bare ICU
// AlphabeticIndex bucketing of the same names.
#include <benchmark/benchmark.h>
#include <unicode/alphaindex.h>
#include <unicode/unistr.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/account/TvTools.h"
#include "friends/picker/ContactSelectionViewController.h"

namespace {

constexpr int kUsers = 2000;
constexpr int kPresets = 20;

const std::vector<FriendDataPtr>& users()
{
    static const auto list = [] {
        const char* surnames[] = {"张", "王", "李", "赵", "刘", "陈", "杨", "黄", "周", "吴", "Tom", "小", "", "7号"};
        const char* given[] = {"伟", "芳", "娜", "秀英", "敏", "静", "丽", "强", "磊", "军", "洋", "艳", "杰", "猫"};
        std::vector<FriendDataPtr> out;
        out.reserve(kUsers);
        for (int i = 0; i < kUsers; ++i) {
            auto user = std::make_shared<FriendData>();
            user->userName = std::string(surnames[i % 14]) + given[i % 14] + (i % 3 == 0 ? given[(i / 3) % 14] : "");
            user->pomar = std::to_string(100000 + i);
            user->hxKey = TvTools::GetHxKey(*user->pomar);
            out.push_back(std::move(user));
        }
        return out;
    }();
    return list;
}

// Presets as an opener hands them over: records of their own, spread over the list.
std::vector<FriendDataPtr> presets()
{
    std::vector<FriendDataPtr> out;
    for (int i = 0; i < kPresets; ++i) {
        out.push_back(std::make_shared<FriendData>(*users()[size_t(i * (kUsers / kPresets) + 7)]));
    }
    return out;
}

void BM_PickerLoad(benchmark::State& state)
{
    auto picker = std::make_shared<ContactSelectionViewController>();
    picker->setSelectedArray(presets());
    const auto& list = users();
    size_t found = 0;
    for (auto _ : state) {
        picker->contactsSource = list;
        picker->dataSource = picker->sortRecords(picker->contactsSource);
        found = 0;
        for (const auto& user : picker->matchPresets()) {
            found += picker->pathOf(user).has_value();
        }
        benchmark::DoNotOptimize(found);
    }
    if (found != size_t(kPresets)) {
        state.SkipWithError("presets not found");
    }
    state.SetItemsProcessed(state.iterations() * kUsers);
}
BENCHMARK(BM_PickerLoad)->Unit(benchmark::kMillisecond);

// The bare library: the same names into ICU's buckets.
void BM_BareAlphabeticIndex(benchmark::State& state)
{
    std::vector<std::string> names;
    for (const auto& user : users()) {
        names.push_back(*user->userName);
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::AlphabeticIndex builder(icu::Locale("zh"), status);
    std::unique_ptr<icu::AlphabeticIndex::ImmutableIndex> index(builder.buildImmutableIndex(status));
    const int32_t buckets = index->getBucketCount();
    for (auto _ : state) {
        std::vector<std::vector<const std::string*>> sections(size_t(buckets) + 1);
        for (const auto& name : names) {
            const int32_t bucket = index->getBucketIndex(icu::UnicodeString::fromUTF8(name), status);
            sections[size_t(bucket)].push_back(&name);
        }
        benchmark::DoNotOptimize(sections);
    }
    state.SetItemsProcessed(state.iterations() * kUsers);
}
BENCHMARK(BM_BareAlphabeticIndex)->Unit(benchmark::kMillisecond);

}  // namespace
