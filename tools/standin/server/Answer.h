#pragma once

#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Json.h"

namespace standin::server {

// What a request is answered with: made on a worker (or where the library
// runs, for a refusal of the head), handed to the connection as the answer
// is queued.
struct Answer {
    unsigned status = 200;
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    int file = -1;  // when open, the answer is `length` bytes of it from `offset`, not `body`
    uint64_t offset = 0;
    uint64_t length = 0;
    // What its body holds of the answers' memory (AnswerMemory), given back
    // as the body goes: with the answer, or once queued with the library's copy.
    std::shared_ptr<void> held;

    Answer() = default;
    Answer(const Answer&) = delete;
    Answer& operator=(const Answer&) = delete;
    Answer& operator=(Answer&& other) noexcept
    {
        std::swap(status, other.status);
        std::swap(contentType, other.contentType);
        std::swap(headers, other.headers);
        std::swap(body, other.body);
        std::swap(file, other.file);
        std::swap(offset, other.offset);
        std::swap(length, other.length);
        std::swap(held, other.held);
        return *this;
    }
    Answer(Answer&& other) noexcept { *this = std::move(other); }
    ~Answer()
    {
        if (file >= 0) {
            close(file);
        }
    }

    static Answer json(const platform::Json& reply, unsigned status = 200)
    {
        Answer answer;
        answer.status = status;
        answer.contentType = "application/json";
        answer.body = reply.dump(-1, ' ', false, platform::Json::error_handler_t::replace);
        return answer;
    }
    static Answer empty(unsigned code)
    {
        Answer answer;
        answer.status = code;
        return answer;
    }
};

// The service's refusal of a request: its envelope with `message`.
inline platform::Json refusal(const char* message)
{
    return {{"success", 0}, {"code", 0}, {"message", message}, {"data", nullptr}};
}

}  // namespace standin::server
