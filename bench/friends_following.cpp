// The followed-users list: sectioning and sorting 5,000 followed users
// (pinyin, collation, first-letter sort) against bare ICU AlphabeticIndex
// bucketing of the same names; and the realtime search over their
// names against a bare loop over the same names.
#include <benchmark/benchmark.h>
#include <unicode/alphaindex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/search/RealtimeSearchUtil.h"
#include "friends/QvFollowingUserViewController.h"

namespace {

constexpr int kUsers = 5000;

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
            out.push_back(std::move(user));
        }
        return out;
    }();
    return list;
}

void BM_FollowingSections(benchmark::State& state)
{
    auto screen = std::make_shared<QvFollowingUserViewController>();
    const auto& list = users();
    for (auto _ : state) {
        benchmark::DoNotOptimize(screen->sortDataArray(list));
    }
    state.SetItemsProcessed(state.iterations() * kUsers);
}
BENCHMARK(BM_FollowingSections)->Unit(benchmark::kMillisecond);

// The bare library: the same names into ICU's buckets (its Chinese index
// files Han names by their pinyin), keeping the list's order in each bucket.
void BM_BareAlphabeticIndex(benchmark::State& state)
{
    const auto& list = users();
    UErrorCode status = U_ZERO_ERROR;
    icu::AlphabeticIndex builder(icu::Locale("zh"), status);
    std::unique_ptr<icu::AlphabeticIndex::ImmutableIndex> index(builder.buildImmutableIndex(status));
    const int32_t buckets = index->getBucketCount();
    for (auto _ : state) {
        std::vector<std::vector<FriendDataPtr>> sections(size_t(buckets) + 1);
        for (const auto& user : list) {
            const int32_t bucket = index->getBucketIndex(icu::UnicodeString::fromUTF8(*user->userName), status);
            sections[size_t(bucket)].push_back(user);
        }
        benchmark::DoNotOptimize(sections);
    }
    state.SetItemsProcessed(state.iterations() * kUsers);
}
BENCHMARK(BM_BareAlphabeticIndex)->Unit(benchmark::kMillisecond);

// From the request to the delivered matches, as the list's search bar asks.
void BM_RealtimeSearch(benchmark::State& state)
{
    auto source = std::make_shared<RealtimeSearchUtil::Items>(users().begin(), users().end());
    RealtimeSearchUtil::Selector byName = [](const std::any& item) -> std::optional<std::string> {
        return std::any_cast<const FriendDataPtr&>(item)->userName;
    };
    std::mutex mutex;
    std::condition_variable delivered;
    for (auto _ : state) {
        bool done = false;
        RealtimeSearchUtil::currentUtil().realtimeSearchWithSource(
            source, "芳", byName, [&](std::shared_ptr<const RealtimeSearchUtil::Items> results) {
                benchmark::DoNotOptimize(results);
                std::lock_guard lock(mutex);
                done = true;
                delivered.notify_one();
            });
        std::unique_lock lock(mutex);
        delivered.wait(lock, [&] { return done; });
    }
    state.SetItemsProcessed(state.iterations() * kUsers);
}
BENCHMARK(BM_RealtimeSearch)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bare loop: the same names searched for the same text on this thread.
void BM_BareNameSearch(benchmark::State& state)
{
    const std::string text = "芳";
    for (auto _ : state) {
        std::vector<FriendDataPtr> matches;
        for (const auto& user : users()) {
            if (user->userName && user->userName->find(text) != std::string::npos) {
                matches.push_back(user);
            }
        }
        benchmark::DoNotOptimize(matches);
    }
    state.SetItemsProcessed(state.iterations() * kUsers);
}
BENCHMARK(BM_BareNameSearch)->Unit(benchmark::kMillisecond);

}  // namespace
