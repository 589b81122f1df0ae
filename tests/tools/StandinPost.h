#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/Json.h"
#include "tools/standin/StandinService.h"

// How long a test waits for a reply of the stand-in service. Generous: on a
// loaded machine (sanitizers, many tests and builds at once) the service may
// take many seconds to answer a large upload; only a hung service runs it out.
inline constexpr time_t kStandinReplySeconds = 120;

// Waits until `done` holds, checking it every millisecond, at most as long as
// a reply (a count of what the service holds is the event, read as it
// changes); whether it came.
template <typename Done>
bool standinEventually(Done&& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kStandinReplySeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A client of the stand-in service at `port` that waits for its replies that long.
inline void waitGenerously(httplib::Client& client)
{
    client.set_connection_timeout(kStandinReplySeconds);
    client.set_read_timeout(kStandinReplySeconds);
    client.set_write_timeout(kStandinReplySeconds);
}

// The reply's JSON object. No reply at all, or one that is no JSON object,
// fails the test, saying what was awaited and why it did not come, and gives
// a refusal that says so: a test reads its fields without throwing.
// Whether the stand-in service answered `res`: an assertion that says what
// was awaited and why it did not come.
inline ::testing::AssertionResult answered(const httplib::Result& res, const std::string& what)
{
    if (res) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no reply from the stand-in service to " << what << ": "
                                         << httplib::to_string(res.error());
}

inline platform::Json noReply(const std::string& why)
{
    return {{"success", 0}, {"code", 0}, {"message", "(" + why + ")"}, {"data", nullptr}};
}
inline platform::Json standinReply(const httplib::Result& res, const std::string& what)
{
    if (!res) {
        ADD_FAILURE() << "no reply from the stand-in service to " << what << ": " << httplib::to_string(res.error());
        return noReply("no reply");
    }
    platform::Json reply = platform::Json::parse(res->body, nullptr, false);
    if (!reply.is_object()) {
        ADD_FAILURE() << "the stand-in service's reply to " << what << " (HTTP " << res->status
                      << ") is no JSON object: " << res->body.substr(0, 200);
        return noReply("no JSON object");
    }
    return reply;
}

// The fields, then "ts" and "sign" as a client signs them.
inline std::vector<std::pair<std::string, std::string>> signedStandinFields(
    std::vector<std::pair<std::string, std::string>> fields)
{
    fields.emplace_back("ts", "1700000001");
    fields.emplace_back("sign", standin::StandinService::expectedSign(fields));
    return fields;
}

// The fields as a form's body, each name and value escaped.
inline std::string standinFormOf(const std::vector<std::pair<std::string, std::string>>& fields)
{
    std::string body;
    for (const auto& [name, value] : fields) {
        body += (body.empty() ? "" : "&") + httplib::detail::encode_query_param(name) + "=" +
                httplib::detail::encode_query_param(value);
    }
    return body;
}

// A signed form POST to "/a2a/PATH" of the stand-in service at `port` (with
// the "token" header when one is given); the reply's JSON (standinReply).
inline platform::Json postToStandin(int port, const std::string& path,
                                    std::vector<std::pair<std::string, std::string>> params,
                                    const std::string& token = {})
{
    const std::string body = standinFormOf(signedStandinFields(std::move(params)));
    httplib::Headers headers;
    if (!token.empty()) {
        headers.emplace("token", token);
    }
    httplib::Client client("127.0.0.1", port);
    waitGenerously(client);
    return standinReply(client.Post(("/a2a/" + path).c_str(), headers, body, "application/x-www-form-urlencoded"),
                        "POST /a2a/" + path);
}
