/*
 * Sends the same-answer query. Both public overloads wrap the value in JSON and pass it to send,
 * which posts a one-key object to kPath, naming the key with dynamicParamName. On success the
 * reply goes through recommendMembersOfReply, and members is called only when that yields a list.
 * A failure is passed to failed unchanged.
 */
#include "impressions/questionnaire/DynamicParamQuery.h"

#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "platform/core/Json.h"
#include "platform/core/ModelMapper.h"

namespace {

constexpr const char* kPath = "impressApi/dynamicParamQuery";

void send(DynamicParam param, platform::Json value, RecommendMembers members, RecommendFailure failed)
{
    platform::Json parameters = platform::Json::object();
    // This is the body's only key; familyHome with a string value posts {"familyHome": value}.
    parameters[dynamicParamName(param)] = std::move(value);
    TvHttpTool::requestPOSTWithURL(
        kPath, parameters,
        [members = std::move(members)](const platform::Json& reply) {
            auto list = recommendMembersOfReply(reply);
            // A reply that is not a success gives nullopt, so no callback runs. An empty callback
            // is skipped.
            if (list && members) {
                members(*list);
            }
        },
        [failed = std::move(failed)](const platform::HttpError& error) {
            if (failed) {
                failed(error);
            }
        });
}

}  // namespace

const char* dynamicParamName(DynamicParam param)
{
    switch (param) {
        case DynamicParam::birthday:
            return "birthday";
        case DynamicParam::nowHome:
            return "nowHome";
        case DynamicParam::familyHome:
            return "familyHome";
        case DynamicParam::single:
            return "single";
        case DynamicParam::constellation:
            return "constellation";
    }
    // Reached only for a value outside the listed enumerators, which falls back to the birthday
    // key.
    return "birthday";
}

std::optional<RecommendList> recommendMembersOfReply(const platform::Json& reply)
{
    if (!TvReply::isSuccess(reply)) {
        return std::nullopt;
    }
    RecommendList list;
    if (reply.is_object()) {
        // A missing "data" leaves the list empty, and that empty list is still handed on as a
        // success.
        if (auto data = reply.find("data"); data != reply.end()) {
            list = platform::modelsFromJson<RecommendModel>(*data);
        }
    }
    return list;
}

void dynamicParamQuery(DynamicParam param, const std::string& value, RecommendMembers members, RecommendFailure failed)
{
    send(param, platform::Json(value), std::move(members), std::move(failed));
}

void dynamicParamQuery(DynamicParam param, int64_t value, RecommendMembers members, RecommendFailure failed)
{
    send(param, platform::Json(value), std::move(members), std::move(failed));
}
