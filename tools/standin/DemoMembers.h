#pragma once

#include <string>
#include <vector>

#include "platform/core/JsonFwd.h"

namespace standin {

// The service host as the application addresses it; pictures and files of
// the stand-in live under it ("http://<host>/pictures/...").
inline constexpr const char* kDemoServiceHost = "api.lunavy.app";

// One member of the demo service. Every demo reply that shows a member
// takes it from this table.
struct DemoMember {
    std::string pomar;         // member number
    std::string userName;
    std::string realName;
    std::string gender;        // "1" male, "2" female
    std::string emotionStage;  // "1" single, "2" in love
    std::string occupation;
    std::vector<std::string> labels;
    std::string signature;
    std::string birthday;
    std::string age;
    std::string constellation;
    int ranking = 0;
    int fansCount = 0;         // followers besides the demo accounts of the run
    std::string tel;
    // What a member sets in the profile editors beside the facts above.
    std::string occId;                  // the occupation menu's id of `occupation`, when chosen there
    std::string workDescript;           // the one-line introduction
    std::vector<std::string> labelIds;  // the personal labels chosen in the label picker (ids of demoLabels())
    std::string avatar;                 // an uploaded avatar's address
    bool hasDemoAvatar = true;          // whether the demo pictures hold an avatar of the member number
    std::string hxKey() const;       // the instant-messaging account name of the member number
    std::string avatarPath() const;  // below the service host, e.g. "pictures/avatar/10086.png"
    // The uploaded avatar, else the demo one, else "".
    std::string avatarURL() const;
};

// The instant-messaging account name the application derives from a member
// number: lower-case MD5 hex of the number followed by "vz".
std::string demoHxKey(const std::string& pomar);

// Every demo member; the first is the demo account (13800138000).
const std::vector<DemoMember>& demoMembers();
const DemoMember* demoMemberByPomar(const std::string& pomar);
// The service's own mascot, member "520", who sends a new account its
// welcome: known to every look-up of a member, though no demo list names her.
const DemoMember& demoMascot();
const DemoMember* demoMemberByHxKey(const std::string& hxKey);

// The member's profile as the service sends it: a `FriendData` object with
// the keys the profile editors set beside it ("is", "workDescript", "occId",
// "labelsList").
platform::Json demoMemberRecord(const DemoMember& member);

// Applies a member's own changes (the keys of demoMemberRecord a profile
// editor sets: "userName", "gender", "emotionStage", "birthday" with
// "constellation" and "age", "occId" with "occupation", "signature",
// "workDescript", "labelIds", "avatar") to the member's facts; other keys and
// values of the wrong type are passed over.
void applyDemoProfileChanges(DemoMember& member, const platform::Json& changes);

// The picture address of a path below the service host.
std::string demoServiceURL(const std::string& path);

}  // namespace standin
