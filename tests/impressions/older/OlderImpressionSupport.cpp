/*
 * Shared fixture and helpers for the older impression screen tests. SetUp layers on
 * ImpressionListTest: it clears popups and the interaction and IM bridges, stores the own member,
 * starts an in-process IM service, and waits until the own client has logged in. It then fills
 * four routes with recording screens, which it keeps in the fixture's vectors, and gives default
 * replies for the three impression endpoints. TearDown undoes this in a fixed order: it drains
 * transfers, the run loop and the global queue before it releases the IM peers, the shared client
 * and the service. The helpers answer applicant pages, poll a condition, make a buddy and push a
 * screen.
 */
#include "tests/impressions/older/OlderImpressionSupport.h"

#include "foundation/requests/TvHttpTool.h"
#include "foundation/account/TvImBridge.h"
#include "foundation/alerts/TvInteraction.h"
#include "foundation/account/TvTools.h"
#include "foundation/account/TvuserInfoTool.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/ui/PopupOverlay.h"

namespace older_testing {

using testing_support::CannedReply;

// Counting loads lets a test see whether the feed's view was built again. The label gives the
// driver a text to find.
void RecordingFeed::viewDidLoad()
{
    ++loads;
    auto label = std::make_shared<ui::Label>(ui::Rect(0, 100, 375, 30));
    label->setText("发现动态");
    view()->addSubview(label);
}

// Built on the list support's impressionJson(id) with the image emptied. Only a non-empty pomar
// adds "pomar" and an hxKey, and that hxKey comes from the same GetHxKey that the IM logins use,
// so a card can match an IM account.
platform::Json applicantJson(int id, const std::string& pomar)
{
    platform::Json record = impression_testing::impressionJson(id);
    record["img"] = "";
    if (!pomar.empty()) {
        record["pomar"] = pomar;
        record["hxKey"] = TvTools::GetHxKey(pomar);
    }
    return record;
}

// Ids run from firstId to firstId + count − 1, so (501, 3) gives 501, 502 and 503. A count of 0
// gives an empty "data" array inside the same envelope.
std::string applicantsReply(int firstId, int count)
{
    platform::Json data = platform::Json::array();
    for (int i = 0; i < count; ++i) {
        data.push_back(applicantJson(firstId + i));
    }
    return platform::Json{{"code", 1}, {"success", 1}, {"message", ""}, {"data", data}}.dump();
}

// The base SetUp runs first, so the loopback server and the driver exist before anything here uses
// them.
void OlderImpressionTest::SetUp()
{
    ImpressionListTest::SetUp();
    ui::PopupOverlay::reset();
    TvInteraction::install(nullptr);
    TvImBridge::install(nullptr);
    storeUser({{"pomar", kOwnPomar}, {"hxKey", TvTools::GetHxKey(kOwnPomar)}, {"gender", "2"}});

    // The service and each client keep their stores under the test's home directory. The shared
    // client is the one the screens use.
    imService = platform::ImService::create(home() + "/im-service");
    platform::ImService::setShared(imService);
    platform::ImClient::setShared(platform::ImClient::create(imService, home() + "/im-own"));
    // Login is asynchronous. The callback only sets the flag, and waitUntil keeps settling the
    // driver until the flag is set.
    bool done = false;
    platform::ImClient::shared().loginImAccount(
        TvTools::GetHxKey(kOwnPomar), TvTools::GetHxKey(kOwnPomar),
        [&](const platform::ImLoginInfo&, const platform::ImErrorOpt&) { done = true; });
    waitUntil([&] { return done; });

    // Each fill makes a recording object, keeps a shared reference in the fixture so tests can
    // inspect it after the screen lets go, and hands it back through routes::made.
    routes::fill<routes::ForumReusableView>([this](ui::Rect frame) {
        auto carousel = std::make_shared<RecordingCarousel>(frame);
        carousels.push_back(carousel);
        return routes::made<routes::ForumReusableView>(carousel);
    });
    routes::fill<routes::neighbourViewController>([this] {
        auto feed = std::make_shared<RecordingFeed>();
        feeds.push_back(feed);
        return routes::made<routes::neighbourViewController>(feed);
    });
    routes::fill<routes::ChatViewController>([this](const std::string& chatter, bool isGroup) {
        auto chat = std::make_shared<RecordingChat>(chatter, isGroup);
        chats.push_back(chat);
        return routes::made<routes::ChatViewController>(chat);
    });
    routes::fill<routes::ReplyViewController>([this] {
        auto list = std::make_shared<RecordingReplies>();
        replies.push_back(list);
        return routes::made<routes::ReplyViewController>(list);
    });
    // Default replies, so a screen opened without overrides sees status 0, carousel members
    // 501–503 and applicants 1–5. Tests replace them with replyJson.
    replyJson("impressApi/applyStatus", R"({"code":1,"success":1,"data":{"status":0}})");
    replyJson("impressApi/i1/index", applicantsReply(501, 3));
    replyJson("impressApi/i1/otherApplyUsers", applicantsReply(1, 5));
}

void OlderImpressionTest::TearDown()
{
    // Transfers are drained before the root controller is dropped. The recordings are released
    // next, then the run loop and the global queue run to idle, and only after that are the IM
    // peers, the shared client and the service released.
    waitForTransfers();
    window->setRootViewController(nullptr);
    ui::PopupOverlay::reset();
    carousels.clear();
    feeds.clear();
    chats.clear();
    replies.clear();
    loop().runUntilIdle();
    platform::DispatchQueue::global().waitUntilIdle();
    peers.clear();
    platform::ImClient::setShared(nullptr);
    platform::ImService::setShared(nullptr);
    imService.reset();
    ImpressionListTest::TearDown();
}

// The starting id comes from gender and then skips every earlier page. For example, with pages {5,
// 3} and gender "1", page 2 starts at 101 + 5 = 106 and holds 3 records (106–108). Page 3 starts
// at 109 and holds none. A gender other than "1" or "2" starts at 201.
void OlderImpressionTest::replyApplicantPages(std::vector<int> pages)
{
    server().handle("POST", "/a2a/impressApi/i1/otherApplyUsers",
                    [pages](const testing_support::RecordedRequest& request) {
                        const int page = std::stoi(request.parameter("page"));
                        const std::string gender = request.parameter("gender");
                        int first = gender == "2" ? 1 : gender == "1" ? 101 : 201;
                        for (int p = 1; p < page && p <= int(pages.size()); ++p) {
                            first += pages[size_t(p - 1)];
                        }
                        // A page below 1 or past the end of `pages` gives a count of 0, which is
                        // an empty list.
                        const int count = page >= 1 && page <= int(pages.size()) ? pages[size_t(page - 1)] : 0;
                        return CannedReply::json(applicantsReply(first, count));
                    });
}

// Each poll settles the driver before it checks the condition. On timeout the assertion fails and
// prints the driver's dump.
void OlderImpressionTest::waitUntil(const std::function<bool()>& condition)
{
    ASSERT_TRUE(waitFor([&] {
        driver.settle(0);
        return condition();
    })) << driver.dump();
}

// A second client with its own store logs in as `pomar` and is kept in `peers`. The own client
// sends the request, and a falsy result means no error.
void OlderImpressionTest::makeBuddy(const std::string& pomar)
{
    auto other = platform::ImClient::create(imService, home() + "/im-" + pomar);
    bool done = false;
    other->loginImAccount(TvTools::GetHxKey(pomar), TvTools::GetHxKey(pomar),
                          [&](const platform::ImLoginInfo&, const platform::ImErrorOpt&) { done = true; });
    waitUntil([&] { return done; });
    peers.push_back(other);
    ASSERT_FALSE(platform::ImClient::shared().sendImBuddyRequest(TvTools::GetHxKey(pomar), "hi"));
    // Accepting is retried on each poll until it returns no error. The last wait lasts until
    // TvHttpTool counts the key among the buddies.
    waitUntil([&] { return !other->acceptImBuddyRequest(TvTools::GetHxKey(kOwnPomar)); });
    waitUntil([&] { return TvHttpTool::isMemberOfBuddiesWithhxKey(TvTools::GetHxKey(pomar)); });
}

// The push is not animated. With `finish` true (the default), the requests the screen started are
// completed before returning.
void OlderImpressionTest::pushScreen(const std::shared_ptr<ui::ViewController>& screen, bool finish)
{
    root->navigationController()->pushViewController(screen, false);
    driver.settle();
    if (finish) {
        finishRequests();
    }
}

}  // namespace older_testing
