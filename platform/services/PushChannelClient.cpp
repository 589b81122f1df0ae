#include "platform/services/PushChannelClient.h"

#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"

namespace platform {

PushChannelClient& PushChannelClient::shared()
{
    // Heap-allocated on the first call and kept for the life of the process, so the returned
    // reference stays valid even during static destruction.
    static PushChannelClient* client = new PushChannelClient();
    return *client;
}

void PushChannelClient::registerPushChannel(const Json& launchOptions, const std::string& apiKey, int pushMode,
                                            bool debug)
{
    {
        std::lock_guard lock(mutex_);
        apiKey_ = apiKey;
    }
    log.record("registerPushChannel " + apiKey + " mode=" + std::to_string(pushMode) + (debug ? " debug" : ""));
}

void PushChannelClient::registerDeviceToken(const std::string& deviceToken)
{
    {
        std::lock_guard lock(mutex_);
        deviceToken_ = deviceToken;
    }
    log.record("registerDeviceToken " + deviceToken);
}

void PushChannelClient::bindPushChannel(BindCompletion completion)
{
    log.record("bindPushChannel");
    std::optional<std::pair<std::string, std::string>> answer;
    {
        std::lock_guard lock(mutex_);
        // The answer is copied now, so a setBindingAnswer made after this call does not change the
        // reply already posted.
        answer = answer_;
    }
    RunLoop::main().post([answer, completion = std::move(completion)] {
        if (!completion) {
            return;
        }
        // With no answer set, the completion gets a null result and error 1; otherwise it gets
        // error 0 and a dictionary of the two ids.
        if (!answer) {
            completion(nullptr, 1);
            return;
        }
        completion(std::make_shared<Json>(Json{{"channel_id", answer->first}, {"user_id", answer->second}}), 0);
    });
}

void PushChannelClient::setTag(const std::string& tag, TagCompletion completion)
{
    {
        std::lock_guard lock(mutex_);
        tag_ = tag;
    }
    log.record("setTag " + tag);
    if (completion) {
        RunLoop::main().post([completion] { completion(true); });
    }
}

void PushChannelClient::handlePushNotification(const Json& payload)
{
    log.record("handlePushNotification " + payload.dump());
}

void PushChannelClient::scheduleLocalNotification(const std::string& body, double fireDate, int badge,
                                                  const Json& userInfo)
{
    log.record("scheduleLocalNotification " + body + " badge=" + std::to_string(badge) + " " + userInfo.dump());
}

void PushChannelClient::setBindingAnswer(std::optional<std::pair<std::string, std::string>> channelAndUser)
{
    std::lock_guard lock(mutex_);
    answer_ = std::move(channelAndUser);
}

std::string PushChannelClient::apiKey() const
{
    std::lock_guard lock(mutex_);
    return apiKey_;
}

std::string PushChannelClient::deviceToken() const
{
    std::lock_guard lock(mutex_);
    return deviceToken_;
}

std::string PushChannelClient::tag() const
{
    std::lock_guard lock(mutex_);
    return tag_;
}

}  // namespace platform
