/*
 * Turns message bodies and messages into JSON objects and back. Writers put every field of a body
 * under fixed keys, with "type" choosing the body class. Readers are lenient: a missing or
 * mistyped field reads as an empty string, 0, false or a stated fallback; a body of unknown type
 * is dropped; a message without an id is refused. dumpJson and parseJson move an extension
 * dictionary to and from text, with nothing standing for no dictionary.
 */
#include "platform/im/ImWire.h"

#include <cstdint>
#include <limits>

#include "platform/core/Json.h"

namespace platform::imwire {

namespace {

// A missing key or a value that is not a string reads as empty.
std::string str(const Json& j, const char* key)
{
    auto it = j.find(key);
    return (it != j.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

double num(const Json& j, const char* key)
{
    auto it = j.find(key);
    // Any number, integer or not, reads as a double; anything else reads as 0.
    return (it != j.end() && it->is_number()) ? it->get<double>() : 0.0;
}

// A whole-number field of type I: a fraction is cut toward zero; a number
// beyond I's range (a stored or received value no message has) reads as 0.
template <class I>
I integer(const Json& j, const char* key)
{
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) {
        return 0;
    }
    constexpr I low = std::numeric_limits<I>::min();
    constexpr I high = std::numeric_limits<I>::max();
    // Non-negative integers may be held unsigned, so only the upper bound is checked: 2^63 read as
    // int64_t exceeds its maximum and gives 0.
    if (it->is_number_unsigned()) {
        const uint64_t v = it->get<uint64_t>();
        return v <= static_cast<uint64_t>(high) ? static_cast<I>(v) : 0;
    }
    if (it->is_number_integer()) {
        const int64_t v = it->get<int64_t>();
        return v >= low && v <= high ? static_cast<I>(v) : 0;
    }
    // low is -2^(n-1), so -low is high + 1, both exact as doubles; NaN fails both.
    const double v = it->get<double>();
    // For int the window is [-2^31, 2^31): 3.9 becomes 3, -2.5 becomes -2, and 3e9 gives 0.
    return v >= static_cast<double>(low) && v < -static_cast<double>(low) ? static_cast<I>(v) : 0;
}

bool flag(const Json& j, const char* key)
{
    auto it = j.find(key);
    // Only a real true counts; the number 1 or the string "true" reads as false.
    return it != j.end() && it->is_boolean() && it->get<bool>();
}

template <class E>
E enumValue(const Json& j, const char* key, int low, int high, E fallback)
{
    auto it = j.find(key);
    // Only integer values count: 2.0 stored as a float gives the fallback.
    if (it == j.end() || !it->is_number_integer()) {
        return fallback;
    }
    // An unsigned value is checked only against high, since low is never negative at the call
    // sites; get<int> is reached only after the range check passes.
    const bool inRange = it->is_number_unsigned() ? it->get<uint64_t>() <= static_cast<uint64_t>(high)
                                                  : it->get<int64_t>() >= low && it->get<int64_t>() <= high;
    return inRange ? static_cast<E>(it->get<int>()) : fallback;
}

void fileToJson(const ImFileBody& b, Json& j)
{
    j["displayName"] = b.displayName;
    j["localPath"] = b.localPath;
    j["remotePath"] = b.remotePath;
    j["fileLength"] = b.fileLength;
    j["status"] = static_cast<int>(b.attachmentDownloadStatus);
}

void fileFromJson(const Json& j, ImFileBody& b)
{
    b.displayName = str(j, "displayName");
    b.localPath = str(j, "localPath");
    b.remotePath = str(j, "remotePath");
    b.fileLength = integer<int64_t>(j, "fileLength");
    // A missing or out-of-range status reads as not started, not as ImFileBody's default of
    // downloaded.
    b.attachmentDownloadStatus = enumValue(j, "status", 0, 3, ImAttachmentNotStarted);
}

}  // namespace

Json bodyToJson(const ImMessageBody& body)
{
    Json j = Json::object();
    j["type"] = static_cast<int>(body.type());
    // The switch has no default, so a body of any other type gives an object holding only "type".
    switch (body.type()) {
    case ImMessageBodyTypeText:
        j["text"] = static_cast<const ImTextBody&>(body).text;
        break;
    case ImMessageBodyTypeCommand:
        j["action"] = static_cast<const ImCommandBody&>(body).action;
        break;
    case ImMessageBodyTypeLocation: {
        auto& b = static_cast<const ImLocationBody&>(body);
        j["latitude"] = b.latitude;
        j["longitude"] = b.longitude;
        j["address"] = b.address;
        break;
    }
    case ImMessageBodyTypeImage: {
        auto& b = static_cast<const ImImageBody&>(body);
        fileToJson(b, j);
        j["width"] = b.size.width;
        j["height"] = b.size.height;
        j["thumbnailLocalPath"] = b.thumbnailLocalPath;
        j["thumbnailRemotePath"] = b.thumbnailRemotePath;
        j["thumbnailWidth"] = b.thumbnailSize.width;
        j["thumbnailHeight"] = b.thumbnailSize.height;
        j["thumbnailStatus"] = static_cast<int>(b.thumbnailDownloadStatus);
        // A body without options stores the same 0.6 that a new ImImageOptions has.
        j["quality"] = b.imageOptions ? b.imageOptions->compressionQuality : 0.6;
        break;
    }
    case ImMessageBodyTypeVideo: {
        auto& b = static_cast<const ImVideoBody&>(body);
        fileToJson(b, j);
        j["width"] = b.size.width;
        j["height"] = b.size.height;
        j["duration"] = b.duration;
        j["thumbnailLocalPath"] = b.thumbnailLocalPath;
        j["thumbnailRemotePath"] = b.thumbnailRemotePath;
        j["thumbnailStatus"] = static_cast<int>(b.thumbnailDownloadStatus);
        break;
    }
    case ImMessageBodyTypeVoice: {
        auto& b = static_cast<const ImVoiceBody&>(body);
        fileToJson(b, j);
        j["duration"] = b.duration;
        break;
    }
    case ImMessageBodyTypeFile:
        fileToJson(static_cast<const ImFileBody&>(body), j);
        break;
    }
    return j;
}

ImMessageBodyPtr bodyFromJson(const Json& j)
{
    if (!j.is_object()) {
        return nullptr;
    }
    // A type outside 1..7, or not an integer, falls to 0, which matches no case, and the body is
    // dropped as null.
    auto type = enumValue(j, "type", 1, 7, static_cast<ImMessageBodyType>(0));
    switch (type) {
    case ImMessageBodyTypeText:
        return std::make_shared<ImTextBody>(str(j, "text"));
    case ImMessageBodyTypeCommand:
        return std::make_shared<ImCommandBody>(str(j, "action"));
    case ImMessageBodyTypeLocation:
        return std::make_shared<ImLocationBody>(num(j, "latitude"), num(j, "longitude"), str(j, "address"));
    case ImMessageBodyTypeImage: {
        auto b = std::make_shared<ImImageBody>();
        fileFromJson(j, *b);
        b->size = {num(j, "width"), num(j, "height")};
        b->thumbnailLocalPath = str(j, "thumbnailLocalPath");
        b->thumbnailRemotePath = str(j, "thumbnailRemotePath");
        b->thumbnailSize = {num(j, "thumbnailWidth"), num(j, "thumbnailHeight")};
        b->thumbnailDownloadStatus = enumValue(j, "thumbnailStatus", 0, 3, ImAttachmentNotStarted);
        b->imageOptions = std::make_shared<ImImageOptions>();
        // A missing quality reads as 0.6, but one present and not a number reads as 0.
        b->imageOptions->compressionQuality = j.contains("quality") ? num(j, "quality") : 0.6;
        return b;
    }
    case ImMessageBodyTypeVideo: {
        auto b = std::make_shared<ImVideoBody>();
        fileFromJson(j, *b);
        b->size = {num(j, "width"), num(j, "height")};
        b->duration = integer<int>(j, "duration");
        b->thumbnailLocalPath = str(j, "thumbnailLocalPath");
        b->thumbnailRemotePath = str(j, "thumbnailRemotePath");
        b->thumbnailDownloadStatus = enumValue(j, "thumbnailStatus", 0, 3, ImAttachmentNotStarted);
        return b;
    }
    case ImMessageBodyTypeVoice: {
        auto b = std::make_shared<ImVoiceBody>();
        fileFromJson(j, *b);
        b->duration = integer<int>(j, "duration");
        return b;
    }
    case ImMessageBodyTypeFile: {
        auto b = std::make_shared<ImFileBody>();
        fileFromJson(j, *b);
        return b;
    }
    }
    return nullptr;
}

Json bodiesToJson(const std::vector<ImMessageBodyPtr>& bodies)
{
    Json list = Json::array();
    for (auto& body : bodies) {
        // Null bodies are skipped, so the list can be shorter than the vector.
        if (body) {
            list.push_back(bodyToJson(*body));
        }
    }
    return list;
}

std::vector<ImMessageBodyPtr> bodiesFromJson(const Json& json)
{
    std::vector<ImMessageBodyPtr> bodies;
    // A value that is not an array gives no bodies; items that do not parse are left out and the
    // rest keep their order.
    if (json.is_array()) {
        for (auto& item : json) {
            if (auto body = bodyFromJson(item)) {
                bodies.push_back(std::move(body));
            }
        }
    }
    return bodies;
}

Json messageToJson(const ImMessage& m)
{
    Json j = Json::object();
    j["id"] = m.messageId;
    j["chatter"] = m.conversationChatter;
    j["from"] = m.from;
    j["to"] = m.to;
    j["groupSender"] = m.groupSenderName;
    j["timestamp"] = m.timestamp;
    j["chatType"] = static_cast<int>(m.messageType);
    j["isRead"] = m.isRead;
    j["isReadAcked"] = m.isReadAcked;
    j["isDeliveryAcked"] = m.isDeliveryAcked;
    j["encrypted"] = m.requireEncryption;
    j["state"] = static_cast<int>(m.deliveryState);
    // Without an extension the "ext" key is left out, so it reads back as no extension.
    if (m.ext) {
        j["ext"] = *m.ext;
    }
    j["bodies"] = bodiesToJson(m.bodies);
    return j;
}

ImMessagePtr messageFromJson(const Json& j)
{
    // A message needs a non-empty string id; anything else is refused as null.
    if (!j.is_object() || str(j, "id").empty()) {
        return nullptr;
    }
    auto m = std::make_shared<ImMessage>();
    m->messageId = str(j, "id");
    m->conversationChatter = str(j, "chatter");
    m->from = str(j, "from");
    m->to = str(j, "to");
    m->groupSenderName = str(j, "groupSender");
    m->timestamp = integer<int64_t>(j, "timestamp");
    m->messageType = enumValue(j, "chatType", 0, 2, ImConversationTypeChat);
    m->isRead = flag(j, "isRead");
    m->isReadAcked = flag(j, "isReadAcked");
    m->isDeliveryAcked = flag(j, "isDeliveryAcked");
    m->requireEncryption = flag(j, "encrypted");
    m->deliveryState = enumValue(j, "state", 0, 3, ImDeliveryStatePending);
    auto ext = j.find("ext");
    // A null ext reads the same as a missing one: the message gets no extension.
    if (ext != j.end() && !ext->is_null()) {
        m->ext = std::make_shared<const Json>(*ext);
    }
    auto bodies = j.find("bodies");
    // A message without "bodies" gets an empty list.
    if (bodies != j.end()) {
        m->bodies = bodiesFromJson(*bodies);
    }
    return m;
}

std::string dumpJson(const JsonPtr& json)
{
    if (!json) {
        return {};
    }
    // Compact output; invalid UTF-8 in strings is replaced rather than throwing.
    return json->dump(-1, ' ', false, Json::error_handler_t::replace);
}

JsonPtr parseJson(const std::string& text)
{
    // Empty text means no extension, and so does text the parser discards.
    if (text.empty()) {
        return nullptr;
    }
    Json parsed = platform::parseJson(text);
    if (parsed.is_discarded()) {
        return nullptr;
    }
    return std::make_shared<const Json>(std::move(parsed));
}

}  // namespace platform::imwire
