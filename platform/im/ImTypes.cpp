/*
 * Builds message bodies and new messages, and keeps a group's fields behind a mutex. Each factory
 * copies its arguments into a fresh shared body, and makeImMessage pairs the bodies with a new id
 * from makeImMessageId. Every ImGroup read locks the mutex and returns a copy of a field, so a
 * caller keeps a snapshot that later updates from another thread do not change.
 */
#include "platform/im/ImTypes.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>

namespace platform {

// Each call returns a new content object copied from the body, so changing the returned copy
// leaves the body as it was.
ImVoiceContentPtr ImVoiceBody::content() const
{
    auto c = std::make_shared<ImVoiceContent>();
    c->displayName = displayName;
    c->localPath = localPath;
    c->remotePath = remotePath;
    c->duration = duration;
    return c;
}

std::shared_ptr<ImTextBody> makeImTextBody(const std::string& text)
{
    return std::make_shared<ImTextBody>(text);
}

std::shared_ptr<ImCommandBody> makeImCommandBody(const std::string& action)
{
    return std::make_shared<ImCommandBody>(action);
}

std::shared_ptr<ImLocationBody> makeImLocationBody(double latitude, double longitude, const std::string& address)
{
    return std::make_shared<ImLocationBody>(latitude, longitude, address);
}

std::shared_ptr<ImImageBody> makeImImageBody(ImPicture picture, const std::string& displayName,
                                             std::shared_ptr<ImImageOptions> options)
{
    auto body = std::make_shared<ImImageBody>();
    body->displayName = displayName;
    // The size must be read here, before the picture is moved into pendingPicture.
    body->size = picture.size;
    // With no options given, the body gets default options, so imageOptions is never null when
    // built this way.
    body->imageOptions = options ? std::move(options) : std::make_shared<ImImageOptions>();
    body->pendingPicture = std::make_shared<ImPicture>(std::move(picture));
    return body;
}

std::shared_ptr<ImVoiceBody> makeImVoiceBody(const ImVoiceContent& content)
{
    auto body = std::make_shared<ImVoiceBody>();
    body->displayName = content.displayName;
    body->localPath = content.localPath;
    body->remotePath = content.remotePath;
    body->duration = content.duration;
    return body;
}

std::shared_ptr<ImVideoBody> makeImVideoBody(const ImVideoContent& content)
{
    auto body = std::make_shared<ImVideoBody>();
    body->displayName = content.displayName;
    body->localPath = content.localPath;
    // The caller's thumbnail file becomes the local thumbnail; the remote paths stay empty until
    // an upload fills them.
    body->thumbnailLocalPath = content.thumbnailPath;
    body->size = content.size;
    body->duration = content.duration;
    return body;
}

std::shared_ptr<ImFileBody> makeImFileBody(const std::string& localPath, const std::string& displayName)
{
    auto body = std::make_shared<ImFileBody>();
    body->localPath = localPath;
    body->displayName = displayName;
    return body;
}

std::string makeImMessageId()
{
    // The counter and salt are per process: the salt is drawn once, and the counter makes ids from
    // the same millisecond differ.
    static std::atomic<uint64_t> counter{0};
    static const uint32_t salt = std::random_device{}();
    auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
    char text[64];
    // Milliseconds in hex, then the salt as exactly 8 hex digits, then the counter padded to at
    // least 6, so counter 1 ends the id with "000001".
    std::snprintf(text, sizeof text, "%llx%08x%06llx", static_cast<unsigned long long>(now), salt,
                  static_cast<unsigned long long>(++counter));
    return text;
}

ImMessagePtr makeImMessage(const std::string& receiver, std::vector<ImMessageBodyPtr> bodies)
{
    auto message = std::make_shared<ImMessage>();
    message->messageId = makeImMessageId();
    message->to = receiver;
    // Sender and timestamp stay unset here.
    message->conversationChatter = receiver;
    message->bodies = std::move(bodies);
    return message;
}

std::string ImGroup::groupSubject() const
{
    std::lock_guard lock(mutex_);
    return fields_.subject;
}

std::string ImGroup::groupDescription() const
{
    std::lock_guard lock(mutex_);
    return fields_.description;
}

std::string ImGroup::owner() const
{
    std::lock_guard lock(mutex_);
    return fields_.owner;
}

std::vector<std::string> ImGroup::occupants() const
{
    std::lock_guard lock(mutex_);
    return fields_.occupants;
}

int ImGroup::groupOccupantsCount() const
{
    std::lock_guard lock(mutex_);
    return fields_.occupantsCount;
}

ImGroupSetting ImGroup::groupSetting() const
{
    std::lock_guard lock(mutex_);
    return fields_.setting;
}

bool ImGroup::isPublic() const
{
    std::lock_guard lock(mutex_);
    // Only styles 2 and 3 count as public.
    return fields_.setting.groupStyle == ImGroupStylePublicJoinNeedApproval ||
           fields_.setting.groupStyle == ImGroupStylePublicOpenJoin;
}

bool ImGroup::isPushNotificationEnabled() const
{
    std::lock_guard lock(mutex_);
    return fields_.isPushNotificationEnabled;
}

bool ImGroup::isBlocked() const
{
    std::lock_guard lock(mutex_);
    return fields_.isBlocked;
}

std::vector<std::string> ImGroup::bans() const
{
    std::lock_guard lock(mutex_);
    return fields_.bans;
}

ImGroup::Fields ImGroup::fields() const
{
    std::lock_guard lock(mutex_);
    return fields_;
}

void ImGroup::update(const Fields& fields)
{
    std::lock_guard lock(mutex_);
    // The old list is moved out before fields_ is overwritten so it can be put back.
    auto occupants = std::move(fields_.occupants);
    bool had = fields_.hasOccupants;
    fields_ = fields;
    // An update without occupants keeps the old list and its flag, but occupantsCount and every
    // other field still come from the update. For example, a list of 5 updated by fields with
    // hasOccupants false keeps those 5.
    if (!fields.hasOccupants) {
        fields_.occupants = std::move(occupants);
        fields_.hasOccupants = had;
    }
}

void ImGroup::setSubject(const std::string& subject)
{
    std::lock_guard lock(mutex_);
    fields_.subject = subject;
}

void ImGroup::setBans(std::vector<std::string> bans)
{
    std::lock_guard lock(mutex_);
    fields_.bans = std::move(bans);
}

void ImGroup::setPushNotificationEnabled(bool enabled)
{
    std::lock_guard lock(mutex_);
    fields_.isPushNotificationEnabled = enabled;
}

void ImGroup::setBlocked(bool blocked)
{
    std::lock_guard lock(mutex_);
    fields_.isBlocked = blocked;
}

}  // namespace platform
