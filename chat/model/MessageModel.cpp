/*
 * Reads the delivery state and id from the held message each time; gives 0 or empty without one.
 */
#include "chat/model/MessageModel.h"

int64_t MessageModel::status() const
{
    return message ? static_cast<int64_t>(message->deliveryState) : 0;
}

std::string MessageModel::messageId() const
{
    return message ? message->messageId : std::string();
}
