#pragma once
#include <memory>
#include <string>
#include <vector>
#include "platform/core/JsonFwd.h"
#include "platform/ui/ViewController.h"

// The applications inbox (friend requests and group join applications),
// kept per logged-in instant-messaging account; one per process.
class ApplyViewController : public ui::ViewController {
public:
    // Kinds of application ("applyStyle").
    static constexpr int kFriendApply = 0;
    static constexpr int kGroupApply = 1;
    static constexpr int kJoinGroupApply = 2;

    static std::shared_ptr<ApplyViewController> shareController();
    static void resetSharedForTesting();
    std::string className() const override { return "ApplyViewController"; }

    // One received application: "username", "applyStyle", "applyMessage" and,
    // for groups, "groupId" and "groupname". Ignored without a username.
    void addNewApply(const platform::Json& dictionary);
    // The applications of the logged-in account, newest first.
    std::vector<platform::Json> dataSource() const;
    // Empties the inbox of the logged-in account.
    void clear();
};
