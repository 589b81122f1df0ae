// A list reply of 20 user records: bytes to model objects through the
// program's parse and ModelMapper, against a bare parse of the same bytes; and
// the program's depth-limited parse alone beside the bare one.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/ModelMapper.h"

namespace {

// The record each element of the reply's data array maps into. The reply hands numbers to the
// string fields gender, age and emotionStage, a string ("1024") to the int64 fansCount, and null
// to realName. The benchmark checks only the record count, so how these values come out is never
// verified here.
struct User {
    std::string ID;
    std::string gender;
    std::string userName;
    std::string realName;
    std::string hxKey;
    std::string message;
    std::string userImg;
    std::string img;
    std::string tel;
    int64_t ranking = 0;
    std::string pomar;
    std::string occupation;
    std::string signature;
    std::vector<std::string> labels;
    std::string attentionCount;
    int64_t fansCount = 0;
    std::string birthday;
    std::string age;
    std::string constellation;
    std::string emotionStage;

    static const platform::ModelSchema<User>& schema()
    {
        // Built once, on the first call, as a function-local static, so the timed loop never
        // rebuilds the schema. Each property pairs a key with a member pointer. The reply writes
        // the key as "id", and the keyTable entry pairs that key with the ID property.
        static const auto s = platform::ModelSchema<User>()
                                  .property("ID", &User::ID)
                                  .property("gender", &User::gender)
                                  .property("userName", &User::userName)
                                  .property("realName", &User::realName)
                                  .property("hxKey", &User::hxKey)
                                  .property("message", &User::message)
                                  .property("userImg", &User::userImg)
                                  .property("img", &User::img)
                                  .property("tel", &User::tel)
                                  .property("ranking", &User::ranking)
                                  .property("pomar", &User::pomar)
                                  .property("occupation", &User::occupation)
                                  .property("signature", &User::signature)
                                  .property("labels", &User::labels)
                                  .property("attentionCount", &User::attentionCount)
                                  .property("fansCount", &User::fansCount)
                                  .property("birthday", &User::birthday)
                                  .property("age", &User::age)
                                  .property("constellation", &User::constellation)
                                  .property("emotionStage", &User::emotionStage)
                                  .keyTable({{"ID", "id"}});
        return s;
    }
};

// The top-level reply. data holds shared pointers to User, so mapping it goes through User's
// schema for each element.
struct UserList {
    int success = 0;
    int code = 0;
    std::string message;
    std::vector<std::shared_ptr<User>> data;

    static const platform::ModelSchema<UserList>& schema()
    {
        // Built once, like User's schema.
        static const auto s = platform::ModelSchema<UserList>()
                                  .property("success", &UserList::success)
                                  .property("code", &UserList::code)
                                  .property("message", &UserList::message)
                                  .property("data", &UserList::data);
        return s;
    }
};

// Builds the same 20-record reply text on every call, so each benchmark works on identical bytes
// and their throughput figures compare directly.
std::string replyBytes()
{
    platform::Json list = platform::Json::array();
    for (int i = 0; i < 20; ++i) {
        // For example, i = 3 gives "100003", which feeds the user name, both image URLs and pomar,
        // so no two records are alike.
        const std::string number = std::to_string(100000 + i);
        // Values vary with i. gender is 1 for odd i and 2 for even i. tel for i = 5 is
        // "13800001005". The birthday day is 1 + i % 9, always one digit after "0", so i = 9 gives
        // "1995-06-01". age runs from 24 to 29.
        list.push_back({{"id", i + 1},
                        {"gender", i % 2 ? 1 : 2},
                        {"userName", "用户" + number},
                        {"realName", nullptr},
                        {"hxKey", "9f86d081884c7d659a2feaa0c55ad015" + std::to_string(i % 10) + "z"},
                        {"message", ""},
                        {"userImg", "http://img.example/u/" + number + ".jpg"},
                        {"img", "http://img.example/u/" + number + "_s.jpg"},
                        {"tel", "1380000" + std::to_string(1000 + i)},
                        {"ranking", i * 7},
                        {"pomar", number},
                        {"occupation", "设计师"},
                        {"signature", "今天也要好好生活。"},
                        {"labels", {"读书", "电影", "旅行"}},
                        {"attentionCount", std::to_string(i * 3)},
                        {"fansCount", "1024"},
                        {"birthday", "1995-06-0" + std::to_string(1 + i % 9)},
                        {"age", 24 + i % 6},
                        {"constellation", "双子座"},
                        {"emotionStage", 1}});
    }
    platform::Json reply = {{"success", 1}, {"code", 1}, {"message", ""}, {"data", list}};
    // The compact dump is the input every benchmark parses.
    return reply.dump();
}

// The bytes are built before the loop, so only the parse and the mapping are timed. A null result
// or a count other than 20 reports an error and stops, rather than timing a failed mapping.
void BM_ModelMapperUserList(benchmark::State& state)
{
    const std::string bytes = replyBytes();
    for (auto _ : state) {
        // This is the same parse BM_DepthLimitedJsonParse times alone, so the gap between the two
        // is the cost of mapping.
        auto json = platform::parseJson(bytes);
        auto reply = platform::modelFromJson<UserList>(json);
        if (!reply || reply->data.size() != 20) {
            state.SkipWithError("mapping failed");
            break;
        }
        benchmark::DoNotOptimize(reply);
    }
    // Total bytes handed to the parser. For example, 1,000 iterations over the same reply report
    // 1,000 times its length.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ModelMapperUserList);

void BM_BareJsonParse(benchmark::State& state)
{
    const std::string bytes = replyBytes();
    for (auto _ : state) {
        // Here the reply is parsed straight through Json::parse. The size check on data below is
        // what catches a parse that did not produce the list.
        auto json = platform::Json::parse(bytes, nullptr, false);
        if (json["data"].size() != 20) {
            state.SkipWithError("parse failed");
            break;
        }
        benchmark::DoNotOptimize(json);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_BareJsonParse);

void BM_DepthLimitedJsonParse(benchmark::State& state)
{
    const std::string bytes = replyBytes();
    for (auto _ : state) {
        // This is the same call as the mapping benchmark's first step. Comparing it with
        // BM_BareJsonParse isolates the depth-limited wrapper.
        auto json = platform::parseJson(bytes);
        if (json["data"].size() != 20) {
            state.SkipWithError("parse failed");
            break;
        }
        benchmark::DoNotOptimize(json);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DepthLimitedJsonParse);

}  // namespace
