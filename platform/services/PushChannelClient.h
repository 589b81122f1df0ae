#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/JsonFwd.h"
#include "platform/services/CallLog.h"

namespace platform {

// The push-channel service's client. The stand-in keeps what it was given and
// answers a binding with the channel and user ids that tests or the runner set.
class PushChannelClient {
public:
    // The binding's result dictionary ("channel_id", "user_id"), or null without a result.
    using BindCompletion = std::function<void(JsonPtr result, int error)>;
    using TagCompletion = std::function<void(bool ok)>;

    static PushChannelClient& shared();

    void registerPushChannel(const Json& launchOptions, const std::string& apiKey, int pushMode, bool debug);
    void registerDeviceToken(const std::string& deviceToken);
    // Binds this device to the channel; answers on the main run loop.
    void bindPushChannel(BindCompletion completion);
    void setTag(const std::string& tag, TagCompletion completion);
    void handlePushNotification(const Json& payload);
    // A local notification the push client schedules (`fireDate` in seconds of the run loop clock).
    void scheduleLocalNotification(const std::string& body, double fireDate, int badge, const Json& userInfo);

    // What the stand-in answers a binding with: nothing (no result) or channel and user ids.
    void setBindingAnswer(std::optional<std::pair<std::string, std::string>> channelAndUser);

    std::string apiKey() const;
    std::string deviceToken() const;
    std::string tag() const;
    CallLog log;

private:
    mutable std::mutex mutex_;
    std::string apiKey_;
    std::string deviceToken_;
    std::string tag_;
    std::optional<std::pair<std::string, std::string>> answer_{std::make_pair("3847567238475623", "7836452")};
};

}  // namespace platform
