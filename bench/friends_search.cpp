// The user search. A reply of 1,000 search results (every field a member
// record carries, numbers among the texts, and keys the record has no
// property for) parsed and mapped to ShowModel records as the results list
// maps them, against a bare parse of the same bytes.

#include <benchmark/benchmark.h>

#include <string>

#include "friends/records/ShowModel.h"
#include "friends/search/PomarSearchResultVC.h"
#include "platform/core/Json.h"

namespace {

using platform::Json;

const char* const kSearchNames[] = {"苏晴", "陈默", "林小月", "周知远", "许安然", "王一帆"};
const char* const kSignatures[] = {"喜欢老房子和晴天", "教书，也在学着生活", "周末喜欢去西湖边骑车",
                                   "代码写累了就去江边跑步", "夜班之后的早餐最好吃", "在路上，也在等一个人"};

Json result(int i)
{
    return {{"pomar", std::to_string(100000 + i)},
            {"userName", kSearchNames[i % 6]},
            {"hxKey", "3f2a9c1d0b7e4f5a6c8d9e0f1a2b3c4d" + std::to_string(i) + "vz"},
            {"userImg", "http://api.lunavy.app/pictures/avatar/" + std::to_string(100000 + i) + ".png"},
            {"signature", kSignatures[i % 6]},
            {"gender", i % 2 ? "1" : "2"},
            {"occupation", "软件工程师"},
            {"message", "30岁 · 软件工程师"},
            {"ranking", i % 200},
            {"star", i},
            {"click", i * 3},
            {"replyTimes", nullptr},
            {"age", 30},
            {"labels", "摄影,旅行"}};
}

std::string reply(int count)
{
    Json data = Json::array();
    for (int i = 0; i < count; ++i) {
        data.push_back(result(i));
    }
    return Json{{"code", 1}, {"success", 1}, {"message", ""}, {"data", data}}.dump();
}

void BM_SearchReplyToShowModels(benchmark::State& state)
{
    const std::string bytes = reply(1000);
    for (auto _ : state) {
        auto records = PomarSearchResultVC::recordsOfReply(Json::parse(bytes));
        benchmark::DoNotOptimize(records.back()->userName);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

// The bare library: the same bytes parsed, nothing mapped.
void BM_BareParse(benchmark::State& state)
{
    const std::string bytes = reply(1000);
    for (auto _ : state) {
        Json parsed = Json::parse(bytes);
        benchmark::DoNotOptimize(parsed["data"].size());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

BENCHMARK(BM_SearchReplyToShowModels)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareParse)->Unit(benchmark::kMicrosecond);

}  // namespace
