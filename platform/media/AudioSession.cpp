/*
 * Keeps the shared session's category, activation and record-permission state under one mutex, and
 * records each call in the public log. setActive() checks a countdown set by
 * failNextActivations(). requestRecordPermission() answers according to answer_; when the answer
 * is Later it parks the block in pending_ until answerPermissionRequest() is called. Blocks run
 * only after the mutex is released, so they can call back into the session.
 */
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/media/AudioSession.h"

namespace platform {

void AudioSession::postRouteChange(unsigned reason)
{
    log.record("route change " + std::to_string(reason));
    // userInfo is a one-key object, e.g. reason 2 when headphones are unplugged, posted with an
    // empty sender argument.
    auto info = std::make_shared<Json>(Json{{kAudioSessionRouteChangeReasonKey, reason}});
    NotificationCenter::defaultCenter().post(kAudioSessionRouteChangeNotification, {}, info);
}

AudioSession& AudioSession::shared()
{
    static AudioSession session;
    return session;
}

bool AudioSession::setCategory(const std::string& category, AudioSessionError* error)
{
    // Logged even when refused; a refused category leaves category_ unchanged.
    log.record("category " + category);
    if (category != kAudioSessionCategoryRecord && category != kAudioSessionCategoryPlayback &&
        category != kAudioSessionCategoryAmbient && category != kAudioSessionCategoryPlayAndRecord) {
        if (error) {
            *error = {-50, "unknown audio session category " + category};
        }
        return false;
    }
    std::lock_guard lock(mutex_);
    category_ = category;
    return true;
}

bool AudioSession::setActive(bool active, unsigned options, AudioSessionError* error)
{
    log.record(std::string("active ") + (active ? "1" : "0") + " options " + std::to_string(options));
    std::lock_guard lock(mutex_);
    // Activations and deactivations both use up the countdown, and a failed call leaves active_ as
    // it was.
    if (failingActivations_ > 0) {
        --failingActivations_;
        if (error) {
            *error = {560030580, "the audio session cannot change its activation now"};
        }
        return false;
    }
    active_ = active;
    return true;
}

std::string AudioSession::category() const
{
    std::lock_guard lock(mutex_);
    return category_;
}

bool AudioSession::isActive() const
{
    std::lock_guard lock(mutex_);
    return active_;
}

bool AudioSession::respondsToRequestRecordPermission() const
{
    std::lock_guard lock(mutex_);
    return offersPermission_;
}

void AudioSession::requestRecordPermission(PermissionBlock response)
{
    log.record("request permission");
    PermissionAnswer answer;
    {
        std::lock_guard lock(mutex_);
        answer = answer_;
        // A second Later request replaces any block still waiting, and the replaced block is never
        // called.
        if (answer == PermissionAnswer::Later) {
            pending_ = std::move(response);
            return;
        }
    }
    if (answer == PermissionAnswer::Never || !response) {
        return;
    }
    response(answer == PermissionAnswer::Granted);
}

void AudioSession::setOffersRecordPermission(bool offers)
{
    std::lock_guard lock(mutex_);
    offersPermission_ = offers;
}

void AudioSession::setPermissionAnswer(PermissionAnswer answer)
{
    std::lock_guard lock(mutex_);
    answer_ = answer;
}

bool AudioSession::answerPermissionRequest(bool granted)
{
    PermissionBlock pending;
    {
        std::lock_guard lock(mutex_);
        // Swapping the block out under the lock means it runs at most once; a second answer finds
        // nothing and returns false.
        pending.swap(pending_);
    }
    if (!pending) {
        return false;
    }
    pending(granted);
    return true;
}

void AudioSession::failNextActivations(int count)
{
    std::lock_guard lock(mutex_);
    failingActivations_ = count;
}

void AudioSession::reset()
{
    {
        std::lock_guard lock(mutex_);
        category_ = kAudioSessionCategoryAmbient;
        active_ = false;
        offersPermission_ = true;
        answer_ = PermissionAnswer::Granted;
        pending_ = nullptr;
        failingActivations_ = 0;
    }
    log.clear();
}

}  // namespace platform
