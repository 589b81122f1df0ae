#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/im/ImTypes.h"

// Knows the robot accounts of the instant-messaging service and reads robot
// menu messages: a chat screen may show a robot's nickname in place of its
// account name and a menu message as text. One per process.
//
// A menu message carries in its extension dictionary the key
// "em_robot_message" and, under "msgtype", a dictionary with "choice": the
// menu's "title" and its "list" of items.
class RobotManager {
public:
    using RobotSource = std::map<std::string, platform::ImRobotPtr>;

    static RobotManager& sharedInstance();
    RobotManager() = default;

    // By account name in lower case; empty until filled.
    RobotSource robotSource() const;
    void setRobotSource(RobotSource robotSource);

    // Whether the name (in any case) is a robot's; an empty list of robots is
    // first filled from the chat service.
    bool isRobotWithUsername(const std::string& username);
    // The robot's nickname; nothing for a name that is no known robot.
    std::optional<std::string> getRobotNickWithUsername(const std::string& username) const;
    // Replaces the known robots with `robots` (missing entries skipped); an
    // empty list changes nothing.
    void addRobotsToMemory(const std::vector<platform::ImRobotPtr>& robots);

    static bool isRobotMenuMessage(const platform::ImMessagePtr& message);
    // The menu's title; empty for any other message.
    static std::string getRobotMenuMessageDigest(const platform::ImMessagePtr& message);
    // The title, then each item of the list on a line of its own; empty for any other message.
    static std::string getRobotMenuMessageContent(const platform::ImMessagePtr& message);

private:
    mutable std::mutex mutex_;
    RobotSource robotSource_;
};
