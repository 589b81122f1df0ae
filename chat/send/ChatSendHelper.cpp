/*
 * Builds instant-messaging messages that carry exactly one body: text, image, voice, video or
 * location. Each is handed to the shared client's chat service. The group-flag overloads turn
 * their flag into a conversation type with typeOf and forward to the typed overloads. Every typed
 * overload ends in sendMessage, which sets encryption, type and extension on the new message
 * before sending. Image sends first register encodePicture as the client's image transcoder, only
 * on the first image send. The picture travels to the client as PNG bytes, and its options carry
 * the JPEG quality.
 */
#include "chat/send/ChatSendHelper.h"

#include <algorithm>
#include <cmath>

#include "chat/ConvertToCommonEmoticonsHelper.h"
#include "chat/send/ChatImageOptions.h"
#include "platform/core/DispatchQueue.h"
#include "platform/im/ImClient.h"

namespace {

using platform::ImConversationType;

// false maps to the one-to-one chat type and true to the group chat type; nothing else varies
// between the two overload families.
ImConversationType typeOf(bool isChatGroup)
{
    return isChatGroup ? platform::ImConversationTypeGroupChat : platform::ImConversationTypeChat;
}

// The longer side of a thumbnail, in pixels.
constexpr double kThumbnailSide = 200;

// How the client writes an outgoing picture: JPEG at the body's quality, and
// a thumbnail no larger than 200 pixels a side at the same quality.
bool encodePicture(const platform::ImPicture& picture, double quality, std::vector<uint8_t>& jpeg,
                   std::vector<uint8_t>& thumbnail, platform::Size& thumbnailSize)
{
    // Decodes the picture's raw bytes. A decode failure returns false before any output is
    // written, so jpeg, thumbnail and thumbnailSize keep what the caller passed in.
    auto image = platform::Image::fromData(std::string(picture.data.begin(), picture.data.end()));
    if (!image) {
        return false;
    }
    // An empty JPEG is treated as failure, and the outputs are still untouched at this point.
    std::string full = image->jpegData(quality);
    if (full.empty()) {
        return false;
    }
    jpeg.assign(full.begin(), full.end());
    const double width = image->pixelWidth();
    const double height = image->pixelHeight();
    // Only shrinks, never enlarges. For 800 x 600, scale = min(1, 200 / 800) = 0.25, giving 200 x
    // 150. For 100 x 50, 200 / 100 = 2 is capped at 1, so the thumbnail keeps 100 x 50.
    const double scale = std::min(1.0, kThumbnailSide / std::max(width, height));
    // Each side is rounded and held to at least one pixel. For 4000 x 4 the scale is 0.05, so the
    // short side's 0.2 rounds to 0 and becomes 1, giving 200 x 1.
    platform::Size pixels{std::max(1.0, std::round(width * scale)), std::max(1.0, std::round(height * scale))};
    // scaledToSize works in points, so the pixel target is divided by the image's scale. At scale
    // 2, 200 x 150 pixels asks for 100 x 75 points.
    auto small = image->scaledToSize({pixels.width / image->scale(), pixels.height / image->scale()});
    // If scaling yields no image, the thumbnail comes back empty. The function still returns true,
    // with the full JPEG and the computed thumbnailSize.
    std::string reduced = small ? small->jpegData(quality) : std::string();
    thumbnail.assign(reduced.begin(), reduced.end());
    thumbnailSize = pixels;
    return true;
}

// The client encodes pictures with the graphics library from the first picture on.
void installPictureEncoding()
{
    // The static flag makes only the first call register the transcoder; later image sends pass
    // straight through.
    static platform::OnceFlag once;
    platform::dispatchOnce(once, [] { platform::ImClient::setImageTranscoder(encodePicture); });
}

}  // namespace

platform::ImMessagePtr ChatSendHelper::sendTextMessageWithString(const std::string& str, const std::string& toUsername,
                                                                 ConversationType messageType, bool requireEncryption,
                                                                 const platform::JsonPtr& ext)
{
    // The body carries the converted text, not str, so the returned message holds the bracketed
    // codes.
    std::string willSendText = ConvertToCommonEmoticonsHelper::convertToCommonEmoticons(str);
    return sendMessage(toUsername, platform::makeImTextBody(willSendText), messageType, requireEncryption, ext);
}

platform::ImMessagePtr ChatSendHelper::sendImageMessageWithImage(const platform::ImagePtr& image,
                                                                 const std::string& toUsername,
                                                                 ConversationType messageType, bool requireEncryption,
                                                                 const platform::JsonPtr& ext)
{
    // Registration comes before the body is built, so the transcoder is already set when the
    // client receives the first image message.
    installPictureEncoding();
    platform::ImPicture picture;
    // A null image still produces and sends a message, with an empty picture of default size.
    if (image) {
        // The image is handed over as lossless PNG bytes; its size is recorded in pixels, not
        // points.
        std::string png = image->pngData();
        picture.data.assign(png.begin(), png.end());
        picture.size = {static_cast<double>(image->pixelWidth()), static_cast<double>(image->pixelHeight())};
    }
    // The file name is always "image.jpg". The quality the client uses comes from the options
    // object, not from this call.
    auto body = platform::makeImImageBody(std::move(picture), "image.jpg", std::make_shared<ChatImageOptions>());
    return sendMessage(toUsername, body, messageType, requireEncryption, ext);
}

platform::ImMessagePtr ChatSendHelper::sendVoice(const platform::ImVoiceContentPtr& voice, const std::string& toUsername,
                                                 ConversationType messageType, bool requireEncryption,
                                                 const platform::JsonPtr& ext)
{
    // A null voice pointer yields a body built from default voice content rather than no message.
    auto body = platform::makeImVoiceBody(voice ? *voice : platform::ImVoiceContent{});
    return sendMessage(toUsername, body, messageType, requireEncryption, ext);
}

platform::ImMessagePtr ChatSendHelper::sendVideo(const platform::ImVideoContentPtr& video, const std::string& toUsername,
                                                 ConversationType messageType, bool requireEncryption,
                                                 const platform::JsonPtr& ext)
{
    // As with voice, a null video pointer sends a default video body.
    auto body = platform::makeImVideoBody(video ? *video : platform::ImVideoContent{});
    return sendMessage(toUsername, body, messageType, requireEncryption, ext);
}

platform::ImMessagePtr ChatSendHelper::sendLocationLatitude(double latitude, double longitude,
                                                            const std::string& address, const std::string& toUsername,
                                                            ConversationType messageType, bool requireEncryption,
                                                            const platform::JsonPtr& ext)
{
    auto body = platform::makeImLocationBody(latitude, longitude, address);
    return sendMessage(toUsername, body, messageType, requireEncryption, ext);
}

platform::ImMessagePtr ChatSendHelper::sendMessage(const std::string& username, const platform::ImMessageBodyPtr& body,
                                                   ConversationType messageType, bool requireEncryption,
                                                   const platform::JsonPtr& ext)
{
    // The message gets one body. The three fields are set after creation and before sendImMessage,
    // so the service sees them on the first send. The caller gets back whatever sendImMessage
    // answers.
    auto message = platform::makeImMessage(username, {body});
    message->requireEncryption = requireEncryption;
    message->messageType = messageType;
    message->ext = ext;
    return platform::ImClient::shared().chatService().sendImMessage(message);
}

// Each group-flag overload only maps its flag through typeOf and calls the typed overload with all
// other arguments unchanged.
platform::ImMessagePtr ChatSendHelper::sendTextMessageWithString(const std::string& str, const std::string& toUsername,
                                                                 bool isChatGroup, bool requireEncryption,
                                                                 const platform::JsonPtr& ext)
{
    return sendTextMessageWithString(str, toUsername, typeOf(isChatGroup), requireEncryption, ext);
}

platform::ImMessagePtr ChatSendHelper::sendImageMessageWithImage(const platform::ImagePtr& image,
                                                                 const std::string& toUsername, bool isChatGroup,
                                                                 bool requireEncryption, const platform::JsonPtr& ext)
{
    return sendImageMessageWithImage(image, toUsername, typeOf(isChatGroup), requireEncryption, ext);
}

platform::ImMessagePtr ChatSendHelper::sendVoice(const platform::ImVoiceContentPtr& voice, const std::string& toUsername,
                                                 bool isChatGroup, bool requireEncryption, const platform::JsonPtr& ext)
{
    return sendVoice(voice, toUsername, typeOf(isChatGroup), requireEncryption, ext);
}

platform::ImMessagePtr ChatSendHelper::sendVideo(const platform::ImVideoContentPtr& video, const std::string& toUsername,
                                                 bool isChatGroup, bool requireEncryption, const platform::JsonPtr& ext)
{
    return sendVideo(video, toUsername, typeOf(isChatGroup), requireEncryption, ext);
}

platform::ImMessagePtr ChatSendHelper::sendLocationLatitude(double latitude, double longitude,
                                                            const std::string& address, const std::string& toUsername,
                                                            bool isChatGroup, bool requireEncryption,
                                                            const platform::JsonPtr& ext)
{
    return sendLocationLatitude(latitude, longitude, address, toUsername, typeOf(isChatGroup), requireEncryption, ext);
}
