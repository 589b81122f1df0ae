#pragma once

#include <httplib.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/core/Json.h"
#include "tools/standin/StandinService.h"

// A signed form POST to "/a2a/PATH" of the stand-in service at `port` (with
// the "token" header when one is given); the reply's JSON, null when there is none.
inline platform::Json postToStandin(int port, const std::string& path,
                                    std::vector<std::pair<std::string, std::string>> params,
                                    const std::string& token = {})
{
    params.emplace_back("ts", "1700000001");
    params.emplace_back("sign", standin::StandinService::expectedSign(params));
    std::string body;
    for (const auto& [k, v] : params) {
        body += (body.empty() ? "" : "&") + k + "=" + httplib::detail::encode_query_param(v);
    }
    httplib::Headers headers;
    if (!token.empty()) {
        headers.emplace("token", token);
    }
    httplib::Client client("127.0.0.1", port);
    auto res = client.Post(("/a2a/" + path).c_str(), headers, body, "application/x-www-form-urlencoded");
    return res ? platform::Json::parse(res->body, nullptr, false) : platform::Json();
}
