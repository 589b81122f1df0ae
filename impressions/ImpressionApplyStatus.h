#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "impressions/records/QSFriendInfoModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/net/HttpClient.h"

// The member's impression application as "impressApi/applyStatus" tells it.
// The request carries no parameters of its own: the service knows the member
// by the token header. Every screen that shows the state (the home row's own
// tile, the impression list's apply panel) asks and reads it through here.
struct ImpressionApplyStatus {
    enum State : int64_t {
        kNotApplied = 0,   // no application yet: the member may apply
        kUnderReview = 1,  // the editors are reading the application
        kTurnedDown = 2,   // refused: the member may apply again
        kApproved = 3,     // the own impression exists ("data" carries it)
    };

    static constexpr const char* kPath = "impressApi/applyStatus";

    // "code" is 1 (read as a 32-bit value). Only then do the fields below count.
    bool succeeded = false;
    // "message": the hint when "code" is not 1.
    std::string message;
    // "data"."status" as a 32-bit value; 0 when "data" is missing, null or not an object.
    int64_t status = 0;
    // The own impression of an approved application (texts of "data"; empty when absent).
    std::string img;
    std::string title;
    std::string url;
    std::string userAge;   // any JSON value as text (numbers in decimal form)
    std::string userName;  // sent as "userNmae"

    // Reads a decoded reply; anything that is not a dictionary reads as not succeeded.
    static ImpressionApplyStatus fromReply(const platform::Json& reply);

    // True for the four states above.
    bool isKnownState() const { return status >= kNotApplied && status <= kApproved; }

    // The own impression as a tile record: a fresh record with only the
    // picture, age, address and name of the reply.
    QSFriendInfoModelPtr ownRecord() const;

    // Asks the service; both callbacks run on the main queue.
    static void request(std::function<void(const ImpressionApplyStatus& state, const platform::Json& reply)> success,
                        std::function<void(const platform::HttpError& error)> failure);
};

// A JSON value as text the way the service's ages are shown: texts as they
// are, numbers in decimal form, true and false as 1 and 0, null or a missing
// value as nothing, lists and dictionaries as their JSON text.
std::string impressionValueText(const platform::Json& value);
