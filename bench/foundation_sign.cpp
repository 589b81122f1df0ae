// Signing request parameters: TvHttpTool's two forms against bare code that
// builds the same signed fields (each value's text, the time, the digest of
// the values, the time and the salt), and against the bare digest of the same
// text alone (the floor of the digest).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <charconv>
#include <string>
#include <vector>

#include "bench/Brief.h"
#include "foundation/requests/TvHttpTool.h"
#include "platform/core/Json.h"

namespace {

constexpr int kSets = bench_support::sized(100000, 2000);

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

// The same signed fields built by hand from the same parameter sets: each
// value's text kept as a field and appended to the signed text, then the time
// and the digest (the method fetched once, one context reused). Arg 0: the
// dictionary form's sets; 1: the list form's sets of one-key objects.
void BM_BareSignedFields(benchmark::State& state)
{
    static const char* hex = "0123456789ABCDEF";
    static const std::string salt = "Lp7Rw2Nx(TK4#Hzd_mVb%9Q";
    const bool listForm = state.range(0) != 0;
    const auto& sets = listForm ? listSets() : dictionarySets();
    EVP_MD* md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    std::string text;
    auto valueText = [](const platform::Json& value) {
        return value.is_string() ? value.get<std::string>() : std::to_string(value.get<int64_t>());
    };
    for (auto _ : state) {
        for (const auto& set : sets) {
            platform::HttpFields fields;
            fields.reserve(set.size() + 2);
            text.clear();
            if (listForm) {
                for (const auto& element : set) {
                    auto first = element.begin();
                    std::string value = valueText(first.value());
                    text += value;
                    fields.emplace_back(first.key(), std::move(value));
                }
            } else {
                for (auto it = set.begin(); it != set.end(); ++it) {
                    std::string value = valueText(it.value());
                    text += value;
                    fields.emplace_back(it.key(), std::move(value));
                }
            }
            char digits[24];
            const auto written = std::to_chars(digits, digits + sizeof digits, 1700000001LL);
            std::string ts(digits, written.ptr);
            text += ts;
            text += salt;
            unsigned char digest[EVP_MAX_MD_SIZE];
            unsigned int length = 0;
            EVP_DigestInit_ex2(context, md5, nullptr);
            EVP_DigestUpdate(context, text.data(), text.size());
            EVP_DigestFinal_ex(context, digest, &length);
            std::string sign(32, '0');
            for (unsigned int k = 0; k < length; ++k) {
                sign[2 * k] = hex[digest[k] >> 4];
                sign[2 * k + 1] = hex[digest[k] & 15];
            }
            fields.emplace_back("ts", std::move(ts));
            fields.emplace_back("sign", std::move(sign));
            benchmark::DoNotOptimize(fields);
        }
    }
    EVP_MD_CTX_free(context);
    EVP_MD_free(md5);
    state.SetItemsProcessed(state.iterations() * kSets);
}
BENCHMARK(BM_BareSignedFields)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
