#pragma once

// Helpers shared by ImClient's own source files. Internal to platform/im:
// nothing outside the client includes it.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/DispatchQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImErrorText.h"

namespace platform::imclient {

// A name usable as one path component.
inline std::string pathComponent(const std::string& name)
{
    std::string out;
    for (char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.' || c == '@';
        out += plain ? c : '_';
    }
    if (out.empty() || out == "." || out == "..") {
        out = "_" + out;
    }
    return out;
}

// An error of the client's own, described in the member's words.
inline ImError makeError(int code, const char* text)
{
    return ImError{code, imErrorDescription(text)};
}

// Runs an operation on the main run loop and hands its answer to the completion.
template <class Result>
void runOperation(const std::weak_ptr<ImClient>& weak, std::function<Result(ImClient&, ImErrorOpt&)> work,
                  ImClient::Completion<const Result&, const ImErrorOpt&> completion, DispatchQueue* queue,
                  void (*deliver)(DispatchQueue*, std::function<void()>))
{
    RunLoop::main().post([weak, work = std::move(work), completion = std::move(completion), queue, deliver] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        ImErrorOpt error;
        Result result = work(*self, error);
        if (completion) {
            deliver(queue, [completion, result, error] { completion(result, error); });
        }
    });
}

}  // namespace platform::imclient
