#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/im/ImTypes.h"

// The display model of one chat row: the message it stands for, its first
// body, the sender's display data (filled by the chat screen) and the fields
// of the body that the bubbles draw.
class MessageModel {
public:
    // Body type of the first body: 1 text, 2 image, 3 video, 4 location, 5 voice.
    int64_t type = 0;
    // The message's delivery state, read live: 0 pending, 1 delivering, 2 delivered, 3 failed.
    int64_t status() const;
    bool isSender = false;
    // The message's read flag when the model was built.
    bool isRead = false;
    // 0 one-to-one, 1 group, 2 chat room.
    int64_t messageType = 0;
    // The message's id, read live.
    std::string messageId() const;

    std::string headImageURL;
    std::string nickName;
    std::string username;
    std::string headImage;
    std::string pomar;
    std::string gender;

    // Text, with the bracketed emoji codes turned back into emoji.
    std::string content;
    platform::Size size;
    platform::Size thumbnailSize;
    // Full picture of a received image.
    std::string imageRemoteURL;
    std::string thumbnailRemoteURL;
    // What the bubble draws: the thumbnail of a sent image, a video's thumbnail.
    platform::ImagePtr image;
    platform::ImagePtr thumbnailImage;
    std::string localPath;
    std::string remotePath;
    // Voice (and video) length in whole seconds.
    int64_t time = 0;
    platform::ImVoiceContentPtr chatVoice;
    bool isPlaying = false;
    bool isPlayed = false;

    std::string address;
    double latitude = 0;
    double longitude = 0;

    platform::ImMessageBodyPtr messageBody;
    platform::ImMessagePtr message;

    // The chat row's height once the chat screen has measured it (0 before):
    // it follows from the fields above, which stay as the model was built.
    double rowHeight = 0;
};

using MessageModelPtr = std::shared_ptr<MessageModel>;
