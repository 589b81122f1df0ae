/*
 * Supplies the shared fixture for the messages tests. SetUp saves and logs in the test member,
 * starts a fresh chat service with two signed-in clients (mine, made shared, and the partner's),
 * and answers profile look-ups from a fixed member table. Helpers seed follow lists and stored
 * messages, mount a screen as the selected tab of a three-tab bar, and read back the top screen
 * and table cells. TearDown drains transfers and queues before releasing the window, screens,
 * clients and service.
 */
#include "tests/chat/MessagesTestSupport.h"

#include <mutex>

#include "chat/list/ChatListCell.h"
#include "chat/MessageViewController.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/account/TvTools.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/HintTurns.h"
#include "foundation/screens/NqNavigationController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/LoadingOverlay.h"
#include "platform/ui/Testing.h"

namespace messages_test {

namespace {
struct Member {
    const char* pomar;
    const char* name;
};
const Member kMembers[] = {{"100001", "林小月"}, {"100002", "周知远"}, {"100003", "苏晴"}, {"100004", "陈默"}};

// Builds the profile record served to look-ups and follow lists; every field comes from the
// number, e.g. "100002" gets the avatar URL ending in "100002.png".
Json recordOf(const std::string& pomar)
{
    return Json{{"pomar", pomar},
                {"userName", nameOf(pomar)},
                {"hxKey", hxKeyOf(pomar)},
                {"gender", "2"},
                {"userImg", "http://api.lunavy.app/pictures/avatar/" + pomar + ".png"}};
}
}  // namespace

std::string hxKeyOf(const std::string& pomar)
{
    return TvTools::GetHxKey(pomar);
}

std::string nameOf(const std::string& pomar)
{
    for (const auto& member : kMembers) {
        if (pomar == member.pomar) {
            return member.name;
        }
    }
    // Numbers outside the table still get a name, e.g. "100009" gives "会员100009".
    return "会员" + pomar;
}

void MessagesTest::SetUp()
{
    ServerTest::SetUp();
    ui::resetUiState();
    routes::resetAll();
    // Requests for the service's host and port go to the local test server.
    server().redirectServiceHost(std::string(TvHttpTool::kServiceHost) + ":" + TvHttpTool::kServicePort);
    UserDefaults::standard().reload();
    TvuserInfoTool::SaveUserInfo({{"pomar", kMe}, {"userName", nameOf(kMe)}, {"message", "TOKEN"}});
    TvuserInfoTool::login();
    TvTools::resetFollowStore();
    // The messages screen is a shared instance, so it is rebuilt for each test.
    MessageViewController::resetSharedForTesting();

    service = ImService::create(home() + "/im-service");
    ImService::setShared(service);
    // Each client has its own device directory on the same service and logs in with its chat key
    // as both name and password; settling first lets the login finish before it is checked.
    auto login = [this](const std::string& pomar) {
        auto client = ImClient::create(service, home() + "/devices/" + pomar);
        client->loginImAccount(hxKeyOf(pomar), hxKeyOf(pomar));
        settle();
        EXPECT_TRUE(client->isLoggedIn());
        return client;
    };
    me = login(kMe);
    partner = login(kPartner);
    ImClient::setShared(me);

    // Every requested key is recorded under a mutex. Keys from the table get a success reply with
    // their record; any other key gets success 0 with a JSON null "data".
    server().handle("POST", "/a2a/pomar/user/query", [this](const testing_support::RecordedRequest& request) {
        const std::string hxKey = request.parameter("hxKey");
        static std::mutex mutex;
        {
            std::lock_guard lock(mutex);
            profileRequests.push_back(hxKey);
        }
        for (const auto& member : kMembers) {
            if (hxKeyOf(member.pomar) == hxKey) {
                return testing_support::CannedReply::json(
                    Json{{"success", 1}, {"code", 1}, {"message", ""}, {"data", recordOf(member.pomar)}}.dump());
            }
        }
        return testing_support::CannedReply::json(R"({"success":0,"code":0,"message":"没有这个用户","data":null})");
    });
    window = std::make_shared<ui::Window>();
}

void MessagesTest::TearDown()
{
    // Pending transfers are drained first, so no reply completes after the window and screens are
    // gone.
    waitForTransfers();
    if (window) {
        window->setRootViewController(nullptr);
        window->setVisible(false);
    }
    window.reset();
    tabs.reset();
    MessageViewController::resetSharedForTesting();
    routes::resetAll();
    ui::resetUiState();
    loop().runUntilIdle();
    DispatchQueue::global().waitUntilIdle();
    TvTools::resetFollowStore();
    // The shared client is cleared before the clients are released, and the service goes last.
    ImClient::setShared(nullptr);
    me.reset();
    partner.reset();
    ImService::setShared(nullptr);
    service.reset();
    ServerTest::TearDown();
}

// The follow-list reply is set to records for the given numbers before the follow store reloads
// from the server. Waiting on the transfer, the global queue and the run loop puts the list in
// place before any screen is built.
void MessagesTest::follow(const std::vector<std::string>& pomars)
{
    Json data = Json::array();
    for (const auto& pomar : pomars) {
        data.push_back(recordOf(pomar));
    }
    server().reply("POST", "/a2a/attention/list",
                   testing_support::CannedReply::json(
                       Json{{"success", 1}, {"code", 1}, {"message", ""}, {"data", data}}.dump()));
    TvTools::getAllFollowingPeopleFromServer();
    ASSERT_TRUE(waitForTransfers());
    DispatchQueue::global().waitUntilIdle();
    settle();
}

int64_t MessagesTest::nowMs() const
{
    return static_cast<int64_t>(RunLoop::main().now() * 1000);
}

// Inserts a delivered message straight into my local store. One-to-one messages come from the
// chatter to me; group and room messages come from the partner's key to the chatter. Messages of
// mine go to the chatter and count as read. Others stay unread. E.g. secondsAgo 100 gives a
// timestamp of now minus 100000 ms.
ImMessagePtr MessagesTest::store(const std::string& chatter, const std::string& text, double secondsAgo, bool fromMe,
                                 ImConversationType type, ImMessageBodyPtr body)
{
    auto message = makeImMessage(chatter, {body ? body : makeImTextBody(text)});
    const std::string mine = me->currentImAccountName();
    message->messageType = type;
    message->conversationChatter = chatter;
    message->from = fromMe ? mine : (type == ImConversationTypeChat ? chatter : hxKeyOf(kPartner));
    message->to = fromMe || type != ImConversationTypeChat ? chatter : mine;
    message->timestamp = nowMs() - static_cast<int64_t>(secondsAgo * 1000);
    message->deliveryState = ImDeliveryStateDelivered;
    message->isRead = fromMe;
    EXPECT_TRUE(me->insertLocalImMessage(message));
    return message;
}

// Each of the three tabs is a navigation controller; only the chosen one holds the screen.
void MessagesTest::showInTab(std::shared_ptr<ui::ViewController> screen, int tab)
{
    tabs = std::make_shared<ui::TabBarController>();
    std::vector<std::shared_ptr<ui::ViewController>> roots;
    for (int i = 0; i < 3; ++i) {
        roots.push_back(NqNavigationController::create(i == tab ? screen : std::make_shared<ui::ViewController>()));
    }
    tabs->setViewControllers(roots);
    tabs->setSelectedIndex(tab);
    window->makeKeyAndVisible();
    window->setRootViewController(tabs);
    driver.settle();
}

void MessagesTest::finish()
{
    ASSERT_TRUE(waitForTransfers());
    driver.settle();
}

std::vector<std::string> MessagesTest::hints() const
{
    return hintsShownOrWaiting();
}

// Unwraps a NqWarpViewController to its root screen; null without tabs or a navigation controller.
std::shared_ptr<ui::ViewController> MessagesTest::topScreen() const
{
    auto* nav = tabs ? dynamic_cast<ui::NavigationController*>(tabs->selectedViewController()) : nullptr;
    auto top = nav ? nav->topViewControllerPtr() : nullptr;
    if (auto wrapper = std::dynamic_pointer_cast<NqWarpViewController>(top)) {
        return wrapper->rootViewController();
    }
    return top;
}

// Reads section 0 only; a cell that is not a ChatListCell comes back null.
std::vector<std::shared_ptr<ChatListCell>> MessagesTest::listCells(ui::TableView& table)
{
    std::vector<std::shared_ptr<ChatListCell>> cells;
    for (int row = 0; row < table.numberOfRowsInSection(0); ++row) {
        cells.push_back(std::dynamic_pointer_cast<ChatListCell>(table.cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0))));
    }
    return cells;
}

}  // namespace messages_test
