// The HTTP client's judgement of a reply that arrived: any status, content
// type and body, for every kind of request.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/core/Json.h"
#include "platform/net/HttpTransfer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3) {
        return 0;
    }
    // First two bytes: the status; then the content type up to the first line feed; then the body.
    const long status = (data[0] | (data[1] << 8)) % 600;
    const std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
    const size_t newline = rest.find('\n');
    const std::string contentType = rest.substr(0, newline);
    const std::string body = newline == std::string::npos ? std::string() : rest.substr(newline + 1);
    using platform::HttpClient;
    using platform::net::Transfer;
    for (auto reply : {Transfer::Reply::Json, Transfer::Reply::Bytes}) {
        for (auto profile : {HttpClient::Profile::Default, HttpClient::Profile::Tuned}) {
            const auto outcome =
                platform::net::judgeReply(reply, profile, true, status, contentType.c_str(), body);
            if (!outcome.ok && outcome.error.description.empty()) {
                std::abort();  // a failure always says why
            }
            if (outcome.json && !(outcome.json->is_object() || outcome.json->is_array())) {
                std::abort();
            }
        }
    }
    return 0;
}
