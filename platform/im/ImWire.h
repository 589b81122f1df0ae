#pragma once

#include <string>

#include "platform/core/JsonFwd.h"
#include "platform/im/ImTypes.h"

namespace platform::imwire {

// The JSON form of messages and bodies, shared by the local store and the
// in-process service.
Json bodyToJson(const ImMessageBody& body);
// Nothing for an unknown or malformed body.
ImMessageBodyPtr bodyFromJson(const Json& json);
Json bodiesToJson(const std::vector<ImMessageBodyPtr>& bodies);
std::vector<ImMessageBodyPtr> bodiesFromJson(const Json& json);

Json messageToJson(const ImMessage& message);
// Nothing when the JSON is not a message.
ImMessagePtr messageFromJson(const Json& json);

// Compact text of a JSON value; "" for nothing.
std::string dumpJson(const JsonPtr& json);
// Nothing for empty or malformed text.
JsonPtr parseJson(const std::string& text);

}  // namespace platform::imwire
