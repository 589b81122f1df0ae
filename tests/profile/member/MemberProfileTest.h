#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/routes/ScreenRoutes.h"
#include "foundation/account/TvImBridge.h"
#include "platform/core/JsonFwd.h"
#include "platform/core/NotificationCenter.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImService.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Window.h"
#include "profile/member/OtherPeopleViewController.h"
#include "tests/support/ServerTest.h"

namespace member_testing {

// The logged-in member and the members the tests show.
inline const std::string kOwnPomar = "100001";
inline const std::string kOtherPomar = "2002";  // full facts
inline const std::string kFewPomar = "3003";    // few facts
inline const std::string kFollowedPomar = "4004";
inline const std::string kOtherName = "周知远";

// A member's profile as "sysUser/allUserInfo" sends it.
platform::Json profileJson(const std::string& pomar);
// A topic list as "forum/myForum" sends it, with `count` topics.
std::string topicsReply(int count);

class RecordingChat : public ui::ViewController, public routes::ChatViewController {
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

class RecordingPosts : public ui::ViewController, public routes::MyPostsViewController {
public:
    std::string className() const override { return "RecordingPosts"; }
    void setPomarId(const std::string& value) override { pomarId = value; }
    std::string pomarId;
};

class RecordingFollows : public ui::ViewController, public routes::QvUserAttentionListVC {
public:
    std::string className() const override { return "RecordingFollows"; }
    void setPomar(const std::string& value) override { pomar = value; }
    std::string pomar;
};

// Blocking that fails with an instant-messaging error; the rest as the client has it.
class FailingBlockBridge : public TvImBridge {
public:
    std::vector<platform::ImBuddy> imBuddies() override { return {}; }
    std::vector<std::string> imBlockedNames() override { return {}; }
    std::string currentImAccountName() override { return {}; }
    platform::ImErrorOpt sendImBuddyRequest(const std::string&, const std::string&) override { return {}; }
    void blockImBuddy(const std::string&, Completion completion) override;
    void unblockImBuddy(const std::string&, Completion completion) override { completion({}); }
};

// The profile page driven headless on a navigation stack, against the
// loopback server, with the per-user store of the logged-in member in a
// temporary home and the member logged in on the in-process
// instant-messaging service.
class MemberProfileTest : public testing_support::ServerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void replyJson(const std::string& path, const std::string& body);
    void reply(const std::string& path, testing_support::CannedReply canned);
    std::vector<testing_support::RecordedRequest> requestsTo(const std::string& path)
    {
        return server().requestsTo("/a2a/" + path);
    }
    // The parameters a request sent, without "ts" and "sign".
    static std::map<std::string, std::string> sent(const testing_support::RecordedRequest& request);

    // Opens the follow store with these members followed.
    void follow(const std::vector<std::string>& pomars);
    // Waits for every request and the work it queued, and settles the interface.
    void finish();
    void waitUntil(const std::function<bool()>& condition);

    // The page for `pomar` pushed on a navigation stack; with `wait` the
    // requests it sends are answered first.
    std::shared_ptr<OtherPeopleViewController> openProfile(const std::optional<std::string>& pomar,
                                                           bool wait = true);

    std::vector<std::string> hints() const;
    void clearHints();
    bool hudShown(const ui::ViewController& screen) const;
    // The blacklist overlay over the page, or null.
    std::shared_ptr<ui::View> overlayOn(OtherPeopleViewController& page) const;
    platform::Json stored() const;
    // The row the profile cache holds for the member, or null.
    platform::Json cachedRow(const std::string& pomar, const std::string& table) const;

    std::shared_ptr<platform::ImService> imService;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    ui::Driver driver;
    std::vector<std::shared_ptr<RecordingChat>> chats;
    std::vector<std::shared_ptr<RecordingPosts>> posts;
    std::vector<std::shared_ptr<RecordingFollows>> followLists;
    int reloads = 0;
    platform::ObserverToken observer;
    // Set profiles before the page asks (the server reads them on its threads).
    void setProfile(const std::string& pomar, const platform::Json& profile);

private:
    std::mutex profilesMutex_;
    std::map<std::string, platform::Json> profiles_;
};

}  // namespace member_testing
