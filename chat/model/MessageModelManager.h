#pragma once

#include "chat/model/MessageModel.h"

// Builds the display model of an instant-messaging message.
class MessageModelManager {
public:
    // Never null. A voice message without an extension dictionary gets
    // {"isPlayed": false}, saved with it at once.
    static MessageModelPtr modelWithMessage(const platform::ImMessagePtr& message);
    // The same with the logged-in account's name given, for callers that
    // build many models at once.
    static MessageModelPtr modelWithMessage(const platform::ImMessagePtr& message, const std::string& login);
};
