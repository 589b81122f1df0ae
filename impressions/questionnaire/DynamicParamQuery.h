#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "impressions/questionnaire/RecommendModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/net/HttpClient.h"

// "impressApi/dynamicParamQuery": the members who share one profile value
// with an answer of the questionnaire. One POST with exactly one parameter.
enum class DynamicParam {
    birthday,       // the birth date, "yyyy-MM-dd"
    nowHome,        // the current address
    familyHome,     // the home town
    single,         // the relationship state, a number
    constellation,  // the constellation's name
};

// The parameter's name on the wire ("birthday", "nowHome", ...).
const char* dynamicParamName(DynamicParam param);

using RecommendList = std::vector<RecommendModelPtr>;
using RecommendMembers = std::function<void(const RecommendList& members)>;
using RecommendFailure = std::function<void(const platform::HttpError& error)>;

// Sends the query. A reply whose "success" is 1 hands `members` the
// elements of its "data" as records, in the reply's order (none when "data"
// is missing, null or not a list; elements that are not dictionaries are
// left out). Any other reply calls nothing. A network or decoding failure
// calls `failed`.
void dynamicParamQuery(DynamicParam param, const std::string& value, RecommendMembers members, RecommendFailure failed);
void dynamicParamQuery(DynamicParam param, int64_t value, RecommendMembers members, RecommendFailure failed);

// The members of a reply as the query reads it; nothing unless "success" is 1.
std::optional<RecommendList> recommendMembersOfReply(const platform::Json& reply);
