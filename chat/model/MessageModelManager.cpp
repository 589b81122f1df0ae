/*
 * Turns an instant-messaging message into a chat row's display model. The one-argument overload
 * reads the logged-in account name and hands off to the two-argument one. That overload fills the
 * common fields, then the fields of the first body's type. The sender's name decides isSender, and
 * for images it decides whether the bubble draws the local thumbnail or keeps the remote address.
 * For voice messages it reads the played mark from the extension dictionary, or writes and saves a
 * fresh one when there is none.
 */
#include "chat/model/MessageModelManager.h"

#include "chat/ConvertToCommonEmoticonsHelper.h"
#include "platform/core/Json.h"
#include "platform/im/ImClient.h"

namespace {

const std::string& senderOf(const platform::ImMessage& message, int64_t messageType)
{
    // Group and chat-room messages name the sender by groupSenderName, one-to-one messages by
    // from. The returned reference points into the message, so it is valid only while the message
    // lives.
    return messageType != platform::ImConversationTypeChat ? message.groupSenderName : message.from;
}

platform::ImagePtr pictureAt(const std::string& path)
{
    // An empty path gives no picture rather than a load attempt.
    return path.empty() ? nullptr : platform::Image::fromFile(path);
}

// The played mark of a voice message's extension dictionary: true only for a
// true value (a boolean, or a non-zero number).
bool playedMark(const platform::Json& ext)
{
    if (!ext.is_object()) {
        return false;
    }
    auto it = ext.find("isPlayed");
    if (it == ext.end()) {
        return false;
    }
    if (it->is_boolean()) {
        return it->get<bool>();
    }
    // Strings, null, arrays and objects count as not played; for example 1 is played and 0.0 is
    // not.
    return it->is_number() && it->get<double>() != 0;
}

}  // namespace

MessageModelPtr MessageModelManager::modelWithMessage(const platform::ImMessagePtr& message)
{
    // A null message still gives an empty model and skips the account lookup.
    if (!message) {
        return std::make_shared<MessageModel>();
    }
    return modelWithMessage(message, platform::ImClient::shared().currentImAccountName());
}

MessageModelPtr MessageModelManager::modelWithMessage(const platform::ImMessagePtr& message, const std::string& login)
{
    auto model = std::make_shared<MessageModel>();
    if (!message) {
        return model;
    }
    const auto& body = message->firstBody();
    const std::string& sender = senderOf(*message, message->messageType);

    model->isRead = message->isRead;
    model->messageBody = body;
    model->message = message;
    model->type = body ? static_cast<int64_t>(body->type()) : 0;
    // Exact string comparison with no case folding; for group messages the compared name is
    // groupSenderName.
    model->isSender = login == sender;
    model->isPlaying = false;
    model->messageType = message->messageType;
    model->username = sender;
    // Without a body only the common fields are set, and type stays 0.
    if (!body) {
        return model;
    }

    switch (body->type()) {
    case platform::ImMessageBodyTypeText: {
        // Each static_cast relies on type() matching the body's concrete class.
        auto& text = static_cast<const platform::ImTextBody&>(*body);
        model->content = ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(text.text);
        break;
    }
    case platform::ImMessageBodyTypeImage: {
        auto& image = static_cast<const platform::ImImageBody&>(*body);
        model->thumbnailSize = image.thumbnailSize;
        model->size = image.size;
        model->localPath = image.localPath;
        model->thumbnailImage = pictureAt(image.thumbnailLocalPath);
        if (model->isSender) {
            // A sent image's bubble draws its local thumbnail, while a received one keeps the
            // remote full-picture address and leaves image null.
            model->image = pictureAt(image.thumbnailLocalPath);
        } else {
            model->imageRemoteURL = image.remotePath;
        }
        break;
    }
    case platform::ImMessageBodyTypeVideo: {
        auto& video = static_cast<const platform::ImVideoBody&>(*body);
        // A video's thumbnail size is taken from the video's own size, and localPath holds the
        // thumbnail's path, not the video file's.
        model->thumbnailSize = video.size;
        model->size = video.size;
        model->localPath = video.thumbnailLocalPath;
        model->thumbnailImage = pictureAt(video.thumbnailLocalPath);
        model->image = model->thumbnailImage;
        // The length the bubble shows under the picture.
        model->time = video.duration;
        break;
    }
    case platform::ImMessageBodyTypeLocation: {
        auto& location = static_cast<const platform::ImLocationBody&>(*body);
        model->address = location.address;
        model->latitude = location.latitude;
        model->longitude = location.longitude;
        break;
    }
    case platform::ImMessageBodyTypeVoice: {
        auto& voice = static_cast<const platform::ImVoiceBody&>(*body);
        model->time = voice.duration;
        model->chatVoice = voice.content();
        if (message->ext) {
            // A voice model starts with isPlaying false, and isPlayed comes from the stored mark.
            model->isPlayed = playedMark(*message->ext);
        } else {
            // The default mark is saved through the chat service, so building a model changes the
            // stored message. Later reads, including prepareMessageAudioModel, then find a
            // dictionary.
            message->ext = std::make_shared<const platform::Json>(platform::Json{{"isPlayed", false}});
            platform::ImClient::shared().chatService().saveImMessageExt(message);
            model->isPlayed = false;
        }
        model->localPath = voice.localPath;
        model->remotePath = voice.remotePath;
        break;
    }
    default:
        break;
    }
    return model;
}
