/*
 * Shared fixture for the group screen tests. SetUp installs the strings these screens show and
 * logs the member in. otherClient adds more logged-in clients with a GroupListener each, kept in
 * two parallel vectors that TearDown detaches. groupOf makes a group on the service and fetches it
 * into the member's client, push puts a screen on a navigation stack, and finishAll drains the
 * driver, the service and the global queue.
 */
#include "tests/friends/groups/GroupScreensTest.h"

#include "foundation/text/Localized.h"
#include "foundation/account/TvTools.h"
#include "foundation/screens/BaseViewController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/ui/NavigationController.h"

namespace friends_testing {

void GroupScreensTest::SetUp()
{
    FriendsTest::SetUp();
    setLocalizedStrings(R"json({"ok": "确定", "cancel": "取消", "prompt": "提示", "search": "搜索",
                              "searchResults": "搜索结果", "doneWithCount": "确定(%d)",
                              "group.somebodyInvite": "%@邀请你加入群组 %@",
                              "group.ban.fetchFail": "获取黑名单失败：%@"})json");
    me = logInIm();
}

void GroupScreensTest::TearDown()
{
    // Clients and listeners are paired by index, and the loop stops at the shorter vector.
    for (size_t i = 0; i < others.size() && i < listeners.size(); ++i) {
        others[i]->removeImListener(listeners[i].get());
    }
    others.clear();
    listeners.clear();
    FriendsTest::TearDown();
}

std::string GroupScreensTest::hx(const std::string& pomar)
{
    return TvTools::GetHxKey(pomar);
}

std::shared_ptr<platform::ImClient> GroupScreensTest::otherClient(const std::string& pomar,
                                                                  std::shared_ptr<GroupListener>* listener)
{
    auto client = platform::ImClient::create(imService, home() + "/client-" + pomar);
    bool done = false;
    // `done` lives on this stack. The wait below must end before returning, or the login callback
    // could write to it after the frame is gone.
    client->loginImAccount(hx(pomar), hx(pomar),
                           [&](const platform::ImLoginInfo&, const platform::ImErrorOpt&) { done = true; });
    EXPECT_TRUE(waitFor([&] { return done; }));
    auto heard = std::make_shared<GroupListener>();
    // The listener is attached after login, so it hears only what happens from here on.
    client->addImListener(heard);
    others.push_back(client);
    listeners.push_back(heard);
    if (listener) {
        *listener = heard;
    }
    settle();
    return client;
}

platform::ImGroupPtr GroupScreensTest::groupOf(const std::string& ownerPomar,
                                               const std::vector<std::string>& memberPomars,
                                               platform::ImGroupStyle style, const std::string& subject)
{
    std::vector<std::string> members;
    for (const auto& pomar : memberPomars) {
        members.push_back(hx(pomar));
    }
    platform::ImGroupSetting setting;
    setting.groupStyle = style;
    // The group is made on the service, with description "简介", as its owner would make it. The
    // member's client then fetches it so lookUpImGroup can find it.
    const std::string id = imService->createGroupAs(hx(ownerPomar), subject, members, setting, "简介");
    settle();
    bool done = false;
    platform::ImClient::shared().fetchImGroupInfo(id, true, [&](const platform::ImGroupPtr&, const platform::ImErrorOpt&) {
        done = true;
    });
    EXPECT_TRUE(waitFor([&] { return done; }));
    return platform::ImClient::shared().lookUpImGroup(id);
}

void GroupScreensTest::push(std::shared_ptr<ui::ViewController> screen)
{
    // With no container yet, a base screen is shown in a tab, so the top of the stack has a
    // navigation controller to push onto.
    if (!container) {
        showInTab(std::make_shared<BaseViewController>());
    }
    auto top = stack().back();
    top->navigationController()->pushViewController(std::move(screen), false);
    finishAll();
}

void GroupScreensTest::finishAll()
{
    // Three rounds of driver, service and global queue. Work finished in one of them can start
    // work in another.
    for (int i = 0; i < 3; ++i) {
        driver.settle();
        settle();
        platform::DispatchQueue::global().waitUntilIdle();
    }
    driver.settle();
}

FriendDataPtr GroupScreensTest::user(const std::string& pomar, const std::string& name)
{
    return FriendData::fromDictionary(userJson(pomar, name));
}

void GroupScreensTest::setOnline(bool online)
{
    imService->setConnectionState(me, online ? platform::ImConnectionConnected : platform::ImConnectionDisconnected);
    settle();
}

}  // namespace friends_testing
