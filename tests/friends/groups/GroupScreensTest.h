#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/account/FriendData.h"
#include "platform/im/ImChatDelegate.h"
#include "platform/im/ImClient.h"
#include "tests/friends/FriendsTest.h"

namespace friends_testing {

// What another member's client hears of groups.
class GroupListener : public platform::ImChatDelegate {
public:
    std::vector<std::string> welcomes;
    std::vector<std::string> applications;  // the applicants' messages
    void onImGroupInvitation(const std::string&, const std::string&, const std::string& message) override
    {
        welcomes.push_back(message);
    }
    void onImJoinApplication(const std::string&, const std::string&, const std::string&, const std::string& message,
                             const platform::ImErrorOpt&) override
    {
        applications.push_back(message);
    }
};

// The group screens pushed inside the navigation container, the member
// logged in on the in-process service next to other members' clients.
class GroupScreensTest : public FriendsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static std::string hx(const std::string& pomar);
    // Another member's client, logged in, with a listener.
    std::shared_ptr<platform::ImClient> otherClient(const std::string& pomar,
                                                    std::shared_ptr<GroupListener>* listener = nullptr);
    // A group on the service; answers the member's client's object for it.
    platform::ImGroupPtr groupOf(const std::string& ownerPomar, const std::vector<std::string>& memberPomars,
                                 platform::ImGroupStyle style = platform::ImGroupStylePrivateMemberCanInvite,
                                 const std::string& subject = "读书会");
    // Pushes `screen` over a plain root screen and lets it load.
    void push(std::shared_ptr<ui::ViewController> screen);
    void finishAll();
    static FriendDataPtr user(const std::string& pomar, const std::string& name);
    // Drops the member's connection, or brings it back.
    void setOnline(bool online);

    std::string me;
    std::vector<std::shared_ptr<platform::ImClient>> others;
    std::vector<std::shared_ptr<GroupListener>> listeners;
};

}  // namespace friends_testing
