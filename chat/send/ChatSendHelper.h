#pragma once

#include <string>

#include "platform/core/JsonFwd.h"
#include "platform/graphics/Image.h"
#include "platform/im/ImTypes.h"

// Turns one piece of content into an instant-messaging message with one body
// and hands it to the client for sending. Each operation answers the message
// at once; its delivery state changes later in place. `ext` may be null (no
// extension dictionary).
class ChatSendHelper {
public:
    using ConversationType = platform::ImConversationType;

    // Emoji of the face table travel as their bracketed codes.
    static platform::ImMessagePtr sendTextMessageWithString(const std::string& str, const std::string& toUsername,
                                                            ConversationType messageType, bool requireEncryption,
                                                            const platform::JsonPtr& ext);
    // "image.jpg", encoded by the client at quality 0.6; the client makes the thumbnail.
    static platform::ImMessagePtr sendImageMessageWithImage(const platform::ImagePtr& image,
                                                            const std::string& toUsername, ConversationType messageType,
                                                            bool requireEncryption, const platform::JsonPtr& ext);
    static platform::ImMessagePtr sendVoice(const platform::ImVoiceContentPtr& voice, const std::string& toUsername,
                                            ConversationType messageType, bool requireEncryption,
                                            const platform::JsonPtr& ext);
    static platform::ImMessagePtr sendVideo(const platform::ImVideoContentPtr& video, const std::string& toUsername,
                                            ConversationType messageType, bool requireEncryption,
                                            const platform::JsonPtr& ext);
    static platform::ImMessagePtr sendLocationLatitude(double latitude, double longitude, const std::string& address,
                                                       const std::string& toUsername, ConversationType messageType,
                                                       bool requireEncryption, const platform::JsonPtr& ext);
    // The common path: a message to `username` with the one body.
    static platform::ImMessagePtr sendMessage(const std::string& username, const platform::ImMessageBodyPtr& body,
                                              ConversationType messageType, bool requireEncryption,
                                              const platform::JsonPtr& ext);

    // The group-flag forms: false sends one-to-one, true to a group.
    static platform::ImMessagePtr sendTextMessageWithString(const std::string& str, const std::string& toUsername,
                                                            bool isChatGroup, bool requireEncryption,
                                                            const platform::JsonPtr& ext);
    static platform::ImMessagePtr sendImageMessageWithImage(const platform::ImagePtr& image,
                                                            const std::string& toUsername, bool isChatGroup,
                                                            bool requireEncryption, const platform::JsonPtr& ext);
    static platform::ImMessagePtr sendVoice(const platform::ImVoiceContentPtr& voice, const std::string& toUsername,
                                            bool isChatGroup, bool requireEncryption, const platform::JsonPtr& ext);
    static platform::ImMessagePtr sendVideo(const platform::ImVideoContentPtr& video, const std::string& toUsername,
                                            bool isChatGroup, bool requireEncryption, const platform::JsonPtr& ext);
    static platform::ImMessagePtr sendLocationLatitude(double latitude, double longitude, const std::string& address,
                                                       const std::string& toUsername, bool isChatGroup,
                                                       bool requireEncryption, const platform::JsonPtr& ext);
};
