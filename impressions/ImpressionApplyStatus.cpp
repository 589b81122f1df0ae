/*
 * Reads the applyStatus reply into ImpressionApplyStatus and sends the request. request posts
 * kPath with an empty parameter object; on success it passes fromReply's reading together with the
 * raw reply. fromReply takes "code" and "message" from the top level and the rest from "data" via
 * entry, so a missing or non-dictionary "data" leaves those readings on a null value.
 */
#include "impressions/ImpressionApplyStatus.h"

#include <cmath>
#include <limits>

#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "platform/core/Json.h"

namespace {

// The entry of a dictionary; null when `object` is not one or lacks it.
const platform::Json& entry(const platform::Json& object, const char* key)
{
    // One shared null value, so the returned reference stays valid after the call.
    static const platform::Json kNull;
    if (!object.is_object()) {
        return kNull;
    }
    auto it = object.find(key);
    return it == object.end() ? kNull : *it;
}

int64_t int32Value(const platform::Json& object, const char* key)
{
    // Keeps the low 32 bits as a signed value: 4294967297 (2^32 + 1) reads as 1 and 4294967295 as
    // -1.
    return static_cast<int32_t>(static_cast<uint32_t>(TvReply::intValue(object, key)));
}

}  // namespace

std::string impressionValueText(const platform::Json& value)
{
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (value.is_boolean()) {
        return value.get<bool>() ? "1" : "0";
    }
    if (value.is_number_integer() || value.is_number_unsigned()) {
        return value.dump();
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // A whole float under 10^15 prints without a fraction: 24.0 gives "24", while 24.5 or 1e16
        // fall through to dump.
        if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e15) {
            return std::to_string(static_cast<int64_t>(number));
        }
        return value.dump();
    }
    if (value.is_null()) {
        return std::string();
    }
    return value.dump();
}

ImpressionApplyStatus ImpressionApplyStatus::fromReply(const platform::Json& reply)
{
    ImpressionApplyStatus state;
    // Compared as a 32-bit value, so a code of 2^32 + 1 also counts as success.
    state.succeeded = int32Value(reply, "code") == 1;
    state.message = TvReply::text(reply, "message").value_or("");
    const platform::Json& data = entry(reply, "data");
    state.status = int32Value(data, "status");
    state.img = TvReply::text(data, "img").value_or("");
    state.title = TvReply::text(data, "title").value_or("");
    state.url = TvReply::text(data, "url").value_or("");
    state.userAge = impressionValueText(entry(data, "userAge"));
    state.userName = TvReply::text(data, "userNmae").value_or("");
    return state;
}

QSFriendInfoModelPtr ImpressionApplyStatus::ownRecord() const
{
    // A new record on each call; the reply's title is not copied into it.
    auto record = std::make_shared<QSFriendInfoModel>();
    record->userImg = img;
    record->userAge = userAge;
    record->url = url;
    record->userName = userName;
    return record;
}

void ImpressionApplyStatus::request(
    std::function<void(const ImpressionApplyStatus& state, const platform::Json& reply)> success,
    std::function<void(const platform::HttpError& error)> failure)
{
    // Either callback may be empty; the wrappers below skip an empty one instead of calling it.
    TvHttpTool::requestPOSTWithURL(
        kPath, platform::Json::object(),
        [success = std::move(success)](const platform::Json& reply) {
            if (success) {
                success(fromReply(reply), reply);
            }
        },
        [failure = std::move(failure)](const platform::HttpError& error) {
            if (failure) {
                failure(error);
            }
        });
}
