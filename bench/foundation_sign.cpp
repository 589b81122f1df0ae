// Signing request parameters: TvHttpTool's two forms against the bare digest
// of the same text.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "foundation/requests/TvHttpTool.h"
#include "platform/core/Json.h"

namespace {

constexpr int kSets = 100000;

const std::vector<platform::Json>& dictionarySets()
{
    static const auto sets = [] {
        std::vector<platform::Json> list;
        list.reserve(kSets);
        for (int i = 0; i < kSets; ++i) {
            list.push_back(platform::Json{{"page", i % 50 + 1}, {"pageSize", 20}, {"forumType", std::to_string(i % 16)},
                                          {"keyword", "张三"}});
        }
        return list;
    }();
    return sets;
}

const std::vector<platform::Json>& listSets()
{
    static const auto sets = [] {
        std::vector<platform::Json> list;
        list.reserve(kSets);
        for (int i = 0; i < kSets; ++i) {
            list.push_back(platform::Json::array({platform::Json{{"page", i % 50 + 1}}, platform::Json{{"pageSize", 20}},
                                                  platform::Json{{"forumType", std::to_string(i % 16)}},
                                                  platform::Json{{"keyword", "张三"}}}));
        }
        return list;
    }();
    return sets;
}

// What a request does: the signed fields it sends.
void BM_SignDictionaryForm(benchmark::State& state)
{
    const auto& sets = dictionarySets();
    for (auto _ : state) {
        for (const auto& set : sets) {
            benchmark::DoNotOptimize(TvHttpTool::signedParameterFields(set, 1700000000.5));
        }
    }
    state.SetItemsProcessed(state.iterations() * kSets);
}
BENCHMARK(BM_SignDictionaryForm)->Unit(benchmark::kMillisecond);

void BM_SignListForm(benchmark::State& state)
{
    const auto& sets = listSets();
    for (auto _ : state) {
        for (const auto& set : sets) {
            benchmark::DoNotOptimize(TvHttpTool::signedListFields(set, 1700000000.5));
        }
    }
    state.SetItemsProcessed(state.iterations() * kSets);
}
BENCHMARK(BM_SignListForm)->Unit(benchmark::kMillisecond);

// The signed set as a dictionary (for callers that read it back).
void BM_SignDictionaryFormAsDictionary(benchmark::State& state)
{
    const auto& sets = dictionarySets();
    for (auto _ : state) {
        for (const auto& set : sets) {
            benchmark::DoNotOptimize(TvHttpTool::makeNewParameter(set, 1700000000.5));
        }
    }
    state.SetItemsProcessed(state.iterations() * kSets);
}
BENCHMARK(BM_SignDictionaryFormAsDictionary)->Unit(benchmark::kMillisecond);

// The floor: the MD5 of the same text built by hand, no parameter set.
void BM_BareDigestOfTheSameText(benchmark::State& state)
{
    static const char* hex = "0123456789ABCDEF";
    for (auto _ : state) {
        for (int i = 0; i < kSets; ++i) {
            std::string text = std::to_string(i % 50 + 1) + "20" + std::to_string(i % 16) + "张三" + "1700000001" +
                               "Lp7Rw2Nx(TK4#Hzd_mVb%9Q";
            unsigned char digest[EVP_MAX_MD_SIZE];
            unsigned int length = 0;
            EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
            std::string out(32, '0');
            for (unsigned int k = 0; k < length; ++k) {
                out[2 * k] = hex[digest[k] >> 4];
                out[2 * k + 1] = hex[digest[k] & 15];
            }
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * kSets);
}
BENCHMARK(BM_BareDigestOfTheSameText)->Unit(benchmark::kMillisecond);

// The same floor with the digest method fetched once and one context reused,
// as the signing code digests: what is left above it is the signing's own work.
void BM_BareDigestPrefetched(benchmark::State& state)
{
    static const char* hex = "0123456789ABCDEF";
    EVP_MD* md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    for (auto _ : state) {
        for (int i = 0; i < kSets; ++i) {
            std::string text = std::to_string(i % 50 + 1) + "20" + std::to_string(i % 16) + "张三" + "1700000001" +
                               "Lp7Rw2Nx(TK4#Hzd_mVb%9Q";
            unsigned char digest[EVP_MAX_MD_SIZE];
            unsigned int length = 0;
            EVP_DigestInit_ex2(context, md5, nullptr);
            EVP_DigestUpdate(context, text.data(), text.size());
            EVP_DigestFinal_ex(context, digest, &length);
            std::string out(32, '0');
            for (unsigned int k = 0; k < length; ++k) {
                out[2 * k] = hex[digest[k] >> 4];
                out[2 * k + 1] = hex[digest[k] & 15];
            }
            benchmark::DoNotOptimize(out);
        }
    }
    EVP_MD_CTX_free(context);
    EVP_MD_free(md5);
    state.SetItemsProcessed(state.iterations() * kSets);
}
BENCHMARK(BM_BareDigestPrefetched)->Unit(benchmark::kMillisecond);

}  // namespace
