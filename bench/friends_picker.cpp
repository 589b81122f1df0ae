// The contact picker: listing 2,000 followed users with 20 presets (sections
// by the collation of the names, case-insensitive order inside each, the
// presets found by account name and their rows located) against bare ICU
// AlphabeticIndex bucketing of the same names doing the same.
#include <benchmark/benchmark.h>
#include <unicode/alphaindex.h>
#include <unicode/unistr.h>

#include <strings.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/account/TvTools.h"
#include "friends/picker/ContactSelectionViewController.h"

namespace {

constexpr int kPickerUsers = 2000;
constexpr int kPresets = 20;

const std::vector<FriendDataPtr>& pickerUsers()
{
    static const auto list = [] {
        const char* surnames[] = {"张", "王", "李", "赵", "刘", "陈", "杨", "黄", "周", "吴", "Tom", "小", "", "7号"};
        const char* given[] = {"伟", "芳", "娜", "秀英", "敏", "静", "丽", "强", "磊", "军", "洋", "艳", "杰", "猫"};
        std::vector<FriendDataPtr> out;
        out.reserve(kPickerUsers);
        for (int i = 0; i < kPickerUsers; ++i) {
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
        out.push_back(std::make_shared<FriendData>(*pickerUsers()[size_t(i * (kPickerUsers / kPresets) + 7)]));
    }
    return out;
}

void BM_PickerLoad(benchmark::State& state)
{
    auto picker = std::make_shared<ContactSelectionViewController>();
    picker->setSelectedArray(presets());
    const auto& list = pickerUsers();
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
    state.SetItemsProcessed(state.iterations() * kPickerUsers);
}
BENCHMARK(BM_PickerLoad)->Unit(benchmark::kMillisecond);

// The bare library doing the same: the same names into ICU's buckets, each
// bucket ordered without regard to case, then the presets found by account
// name in one pass over the list and each one's row looked up in its bucket.
void BM_BarePickerAlphabeticIndex(benchmark::State& state)
{
    const auto& list = pickerUsers();
    const auto chosen = presets();
    UErrorCode status = U_ZERO_ERROR;
    icu::AlphabeticIndex builder(icu::Locale("zh"), status);
    std::unique_ptr<icu::AlphabeticIndex::ImmutableIndex> index(builder.buildImmutableIndex(status));
    const int32_t buckets = index->getBucketCount();
    auto bucketOf = [&](const std::string& name) {
        return size_t(index->getBucketIndex(icu::UnicodeString::fromUTF8(name), status));
    };
    size_t found = 0;
    for (auto _ : state) {
        std::vector<std::vector<FriendDataPtr>> sections(size_t(buckets) + 1);
        for (const auto& user : list) {
            sections[bucketOf(*user->userName)].push_back(user);
        }
        for (auto& section : sections) {
            std::stable_sort(section.begin(), section.end(), [](const FriendDataPtr& a, const FriendDataPtr& b) {
                return strcasecmp(a->userName->c_str(), b->userName->c_str()) < 0;
            });
        }
        std::unordered_map<std::string_view, FriendDataPtr> byKey;
        for (const auto& preset : chosen) {
            byKey.emplace(*preset->hxKey, nullptr);
        }
        for (const auto& user : list) {
            auto it = byKey.find(*user->hxKey);
            if (it != byKey.end() && !it->second) {
                it->second = user;
            }
        }
        found = 0;
        for (const auto& preset : chosen) {
            const FriendDataPtr& user = byKey[*preset->hxKey];
            if (!user) {
                continue;
            }
            const auto& section = sections[bucketOf(*user->userName)];
            found += std::find(section.begin(), section.end(), user) != section.end();
        }
        benchmark::DoNotOptimize(found);
    }
    if (found != size_t(kPresets)) {
        state.SkipWithError("presets not found");
    }
    state.SetItemsProcessed(state.iterations() * kPickerUsers);
}
BENCHMARK(BM_BarePickerAlphabeticIndex)->Unit(benchmark::kMillisecond);

}  // namespace
