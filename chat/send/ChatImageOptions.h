#pragma once

#include "platform/im/ImTypes.h"

// How the chat encodes an outgoing picture: JPEG at quality 0.6.
class ChatImageOptions : public platform::ImImageOptions {
public:
    ChatImageOptions() { compressionQuality = 0.6; }
};
