/*
 * Keeps a map of robot accounts keyed by lower-cased name behind a mutex, and reads robot menu
 * messages from a message's extension dictionary. isRobotWithUsername fills the map from the chat
 * service when it is empty. The static menu readers share choiceOf and textOf to find the "choice"
 * dictionary and turn its title and items into text.
 */
#include "chat/robot/RobotManager.h"

#include "foundation/text/TextCase.h"
#include "platform/core/Json.h"
#include "platform/im/ImClient.h"

namespace {

// The "choice" dictionary of a menu message; null for any other message or a
// "choice" that is no dictionary.
const platform::Json* choiceOf(const platform::ImMessagePtr& message)
{
    if (!RobotManager::isRobotMenuMessage(message)) {
        return nullptr;
    }
    // isRobotMenuMessage has already confirmed that ext is an object holding a "msgtype" object
    // with "choice", so these const lookups only reach existing keys.
    const platform::Json& choice = (*message->ext)["msgtype"]["choice"];
    return choice.is_object() ? &choice : nullptr;
}

// An item or title as text: a text as it is, a number or anything else as JSON, nothing as "".
std::string textOf(const platform::Json& value)
{
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (value.is_null()) {
        return {};
    }
    // No indentation; invalid UTF-8 becomes replacement characters instead of throwing. For
    // example 3 gives "3" and true gives "true".
    return value.dump(-1, ' ', false, platform::Json::error_handler_t::replace);
}

}  // namespace

RobotManager& RobotManager::sharedInstance()
{
    static RobotManager one;
    return one;
}

RobotManager::RobotSource RobotManager::robotSource() const
{
    std::lock_guard lock(mutex_);
    // A copy is returned, so callers never touch the map outside the lock.
    return robotSource_;
}

void RobotManager::setRobotSource(RobotSource robotSource)
{
    std::lock_guard lock(mutex_);
    robotSource_ = std::move(robotSource);
}

void RobotManager::addRobotsToMemory(const std::vector<platform::ImRobotPtr>& robots)
{
    if (robots.empty()) {
        return;
    }
    std::lock_guard lock(mutex_);
    // The whole set is replaced. Names that differ only in case collide, and the later robot wins.
    robotSource_.clear();
    for (const auto& robot : robots) {
        if (robot) {
            robotSource_[lowered(robot->username)] = robot;
        }
    }
}

bool RobotManager::isRobotWithUsername(const std::string& username)
{
    // Checking and filling take the lock separately, so addRobotsToMemory can lock again without
    // deadlock. Two threads may both fill, and the later fill replaces the earlier one. When the
    // service has no robots the map stays empty and every call asks again.
    bool empty = false;
    {
        std::lock_guard lock(mutex_);
        empty = robotSource_.empty();
    }
    if (empty) {
        addRobotsToMemory(platform::ImClient::shared().imRobots());
    }
    std::lock_guard lock(mutex_);
    return robotSource_.count(lowered(username)) > 0;
}

std::optional<std::string> RobotManager::getRobotNickWithUsername(const std::string& username) const
{
    std::lock_guard lock(mutex_);
    // This lookup never fills the map, so it finds nothing until robots have been loaded some
    // other way.
    auto it = robotSource_.find(lowered(username));
    if (it == robotSource_.end() || !it->second) {
        return std::nullopt;
    }
    return it->second->nickname;
}

bool RobotManager::isRobotMenuMessage(const platform::ImMessagePtr& message)
{
    if (!message || !message->ext || !message->ext->is_object()) {
        return false;
    }
    const platform::Json& ext = *message->ext;
    if (!ext.contains("em_robot_message") || !ext.contains("msgtype")) {
        return false;
    }
    const platform::Json& type = ext["msgtype"];
    // Only the presence of "choice" is checked here; choiceOf also requires it to be an object.
    return type.is_object() && type.contains("choice");
}

std::string RobotManager::getRobotMenuMessageDigest(const platform::ImMessagePtr& message)
{
    const platform::Json* choice = choiceOf(message);
    return choice && choice->contains("title") ? textOf((*choice)["title"]) : std::string();
}

std::string RobotManager::getRobotMenuMessageContent(const platform::ImMessagePtr& message)
{
    const platform::Json* choice = choiceOf(message);
    if (!choice) {
        return {};
    }
    std::string content = choice->contains("title") ? textOf((*choice)["title"]) : std::string();
    if (choice->contains("list") && (*choice)["list"].is_array()) {
        for (const auto& item : (*choice)["list"]) {
            // Each item goes on a line of its own after the title. For example title "Menu" with
            // list ["A", 2] gives "Menu\nA\n2". Without a title, the text starts with a newline.
            content += "\n" + textOf(item);
        }
    }
    return content;
}
