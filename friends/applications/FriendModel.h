#pragma once

#include <string>
#include <vector>

// A friend as the local buddy database keeps one, with a few profile texts.
class FriendModel {
public:
    std::string signature;
    std::string realName;
    std::string userName;
    std::string occupation;
    std::string pomar;   // member number
    std::string hxKey;   // instant-messaging account name
    std::string userImg; // avatar address
    std::string gender;
    std::vector<std::string> labels;
};
