#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/account/FriendData.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/account/TvImBridge.h"
#include "foundation/account/TvTools.h"
#include "foundation/screens/BaseViewController.h"
#include "foundation/screens/NqNavigationController.h"
#include "platform/core/JsonFwd.h"
#include "platform/im/ImService.h"
#include "platform/ui/Driver.h"
#include "platform/graphics/Image.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "tests/support/ServerTest.h"

namespace friends_testing {

// The chat account name of member `pomar`.
inline std::string hx(const std::string& pomar)
{
    return TvTools::GetHxKey(pomar);
}

// The chat as the friends lists open it (through the chat route).
class RecordingChat : public BaseViewController, public routes::ChatViewController {
public:
    RecordingChat(std::string chatter, bool isGroup) : chatter(std::move(chatter)), isGroup(isGroup) {}
    std::string className() const override { return "RecordingChat"; }
    void setPomar(const std::string& value) override { pomar = value; }
    void setDelelgate(std::weak_ptr<ChatViewControllerDelegate> value) override { delegate = value; }
    std::string chatter;
    bool isGroup;
    std::string pomar;
    std::weak_ptr<ChatViewControllerDelegate> delegate;
};

// A member's profile page as the lists open it (through its route).
class RecordingProfile : public BaseViewController, public routes::OtherPeopleViewController {
public:
    std::string className() const override { return "RecordingProfile"; }
    void setPomarId(const std::string& value) override { pomarId = value; }
    std::string pomarId;
};

// Blocking and unblocking answered when the test says so, in any order.
class HeldImBridge : public TvImBridge {
public:
    std::vector<std::string> unblocked;
    std::vector<std::function<void(const platform::ImErrorOpt&)>> pending;
    std::vector<platform::ImBuddy> imBuddies() override { return {}; }
    std::vector<std::string> imBlockedNames() override { return {}; }
    std::string currentImAccountName() override { return {}; }
    platform::ImErrorOpt sendImBuddyRequest(const std::string&, const std::string&) override { return {}; }
    void blockImBuddy(const std::string&, Completion completion) override { pending.push_back(completion); }
    void unblockImBuddy(const std::string& name, Completion completion) override
    {
        unblocked.push_back(name);
        pending.push_back(completion);
    }
};

// A followed user as the service sends it.
platform::Json userJson(const std::string& pomar, const platform::Json& userName);
// A reply envelope with `data`.
std::string listReply(const platform::Json& data, int success = 1);

// The friends screens driven headless inside a tab bar and the navigation
// container, against the loopback server standing in for the service and
// an in-process instant-messaging service with the member logged in.
class FriendsTest : public testing_support::ServerTest {
protected:
    static constexpr const char* kMe = "10086";

    void SetUp() override;
    void TearDown() override;

    void replyJson(const std::string& path, const std::string& body);
    void reply(const std::string& path, const testing_support::CannedReply& canned);
    std::vector<testing_support::RecordedRequest> requestsTo(const std::string& path)
    {
        return server().requestsTo("/a2a/" + path);
    }
    void waitUntil(const std::function<bool()>& condition);
    // Waits for every request in flight and settles the interface.
    void finishRequests();

    // Stores the member's record and fills the followed-user cache from an
    // "attention/list" answer with `users`.
    void followUsers(const std::vector<platform::Json>& users);
    // Logs the member into the instant-messaging service; answers the account name.
    std::string logInIm();

    // Shows the screen as the root of a navigation container in a tab bar.
    void showInTab(std::shared_ptr<ui::ViewController> screen);
    // A phone `width` points wide: the screen and a new window of its size
    // (the one shown before is put away).
    void useScreenWidth(double width);
    // Lays `cell` out `passes` times over, as scrolling and reloads do, with
    // `picture` as its loaded picture; the label frames of every pass.
    static std::vector<ui::Rect> textLabelFrames(ui::TableViewCell& cell, const platform::ImagePtr& picture,
                                                 int passes = 3);
    // The screens on the container's stack, pushed ones unwrapped.
    std::vector<std::shared_ptr<ui::ViewController>> stack() const;
    template <class T>
    std::shared_ptr<T> top() const
    {
        auto screens = stack();
        return screens.empty() ? nullptr : std::dynamic_pointer_cast<T>(screens.back());
    }

    std::vector<std::string> hints() const;
    void clearHints();

    std::shared_ptr<platform::ImService> imService;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TabBarController> tabs;
    std::shared_ptr<NqNavigationController> container;
    ui::Driver driver;
};

}  // namespace friends_testing
