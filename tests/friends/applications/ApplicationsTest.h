#pragma once

#include <memory>
#include <string>
#include <vector>

#include "friends/applications/ApplyViewController.h"
#include "tests/friends/FriendsTest.h"

namespace friends_testing {

// The inbox and the add-friend screen against the loopback server and the
// in-process instant-messaging service, the member logged in to both, with
// a temporary home for the user defaults and the buddy cache.
class ApplicationsTest : public FriendsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // An application as the shell's listener hands it over (groupId empty: a friend request).
    static platform::Json application(int style, const std::string& applicant, const std::string& message,
                                      const std::string& groupId = "");
    // "applicant/groupId/reason" per record, top first.
    std::vector<std::string> listed() const;
    // The same for the account's stored list, oldest first.
    std::vector<std::string> stored() const;
    // Paths of the requests that reached the server, in order, without "/a2a/".
    std::vector<std::string> requestPaths() const;

    // Pushes the shared inbox over a root screen of a tab's container.
    std::shared_ptr<ApplyViewController> showInbox();
    std::shared_ptr<ApplyFriendCell> cellAt(int row);

    std::string me;
    std::string applicant;     // 100002, whom the service knows as 苏晴
    std::string stranger;      // 100005, whom the service does not know
    std::string groupOwnerOf;  // the id of a group the member owns
};

}  // namespace friends_testing
