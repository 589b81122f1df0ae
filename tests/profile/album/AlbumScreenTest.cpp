/*
 * Builds canned album replies and drives the album page headlessly against the loopback server.
 * postJson and pageReply produce pages in the shape the "friend/album/index" reply takes. The
 * fixture routes service requests to the loopback server and stores the logged-in member. It
 * starts an in-process instant-messaging service with the member logged in, and answers profile
 * queries for three known members. Tests open a page with openAlbum, then use finishRequests or
 * waitUntil before checking cells, requests or hints. TearDown releases the window, queues and
 * messaging clients in dependency order.
 */
#include "tests/profile/album/AlbumScreenTest.h"

#include "foundation/requests/TvHttpTool.h"
#include "foundation/account/TvImBridge.h"
#include "foundation/alerts/TvInteraction.h"
#include "foundation/account/TvTools.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/screens/NqNavigationController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/LoadingOverlay.h"
#include "platform/ui/PopupOverlay.h"
#include "platform/ui/Testing.h"

namespace album_testing {

using platform::Json;

namespace {

// Member numbers paired with display names; the profile handler recognizes only these three.
const char* const kNames[][2] = {{"100001", "小月"}, {"2002", "周知远"}, {"3003", "苏晴"}};

// Unknown numbers get a fixed prefix followed by the number, so every member still shows a name.
std::string nameOf(const std::string& pomar)
{
    for (const auto& entry : kNames) {
        if (pomar == entry[0]) {
            return entry[1];
        }
    }
    return "会员" + pomar;
}

}  // namespace

// Addresses are built on the service host, which SetUp redirects to the loopback server.
std::string pictureURL(int64_t post, int index)
{
    return "http://" + std::string(TvHttpTool::kServiceHost) + "/pictures/album/p" + std::to_string(post) + "-" +
           std::to_string(index) + ".png";
}

// Each comment's hxKey is derived from its member number with the same function the profile
// handler matches against, so commenters resolve back to known profiles.
Json postJson(const PostShape& shape)
{
    Json imgs = Json::array();
    for (int i = 0; i < shape.pictures; ++i) {
        imgs.push_back(pictureURL(shape.id, i));
    }
    Json comments = Json::array();
    for (const auto& [pomar, name, message] : shape.comments) {
        comments.push_back({{"pomar", pomar},
                            {"userName", name},
                            {"message", message},
                            {"hxKey", TvTools::GetHxKey(pomar)},
                            {"gender", "2"},
                            {"userImg", ""},
                            {"ranking", 1}});
    }
    return {{"id", shape.id},         {"content", shape.content}, {"imgs", imgs},
            {"comment", comments},   {"star", shape.star},       {"hasStar", shape.hasStar},
            {"createTime", 1700000000000LL}};
}

// Wraps the posts in an envelope with success and code set to 1, as the page mapping expects.
std::string pageReply(const std::vector<PostShape>& posts)
{
    Json data = Json::array();
    for (const auto& post : posts) {
        data.push_back(postJson(post));
    }
    return Json{{"success", 1}, {"code", 1}, {"message", ""}, {"data", data}}.dump();
}

// For example, first 11 with count 3 gives posts 11, 12 and 13, each with one picture, no text and
// no comments.
std::string simplePage(int64_t first, int count)
{
    std::vector<PostShape> posts;
    for (int i = 0; i < count; ++i) {
        PostShape shape;
        shape.id = first + i;
        shape.pictures = 1;
        posts.push_back(shape);
    }
    return pageReply(posts);
}

// The base server must be up before the service host is redirected to it.
void AlbumScreenTest::SetUp()
{
    ServerTest::SetUp();
    ui::resetUiState();
    ui::PopupOverlay::reset();
    server().redirectServiceHost(std::string(TvHttpTool::kServiceHost) + ":" + TvHttpTool::kServicePort);
    // Stored defaults are reloaded before the member is saved into them.
    platform::UserDefaults::standard().reload();
    TvInteraction::install(nullptr);
    TvImBridge::install(nullptr);
    TvuserInfoTool::SaveUserInfo({{"pomar", kOwnPomar},
                                  {"userName", kOwnName},
                                  {"message", "TOKEN"},
                                  {"userImg", "http://api.lunavy.app/pictures/avatar/100001.png"},
                                  {"gender", "2"},
                                  {"hxKey", TvTools::GetHxKey(kOwnPomar)}});

    // The service keeps its data under this test's home folder, so each test starts with a fresh
    // one.
    imService = platform::ImService::create(home() + "/im-service");
    platform::ImService::setShared(imService);
    platform::ImClient::setShared(platform::ImClient::create(imService, home() + "/im-own"));
    // Logs the member in under the hxKey derived from their number and waits until the login
    // callback has run.
    loginIm(platform::ImClient::shared(), TvTools::GetHxKey(kOwnPomar));

    // Profiles of the members by account name; albums empty unless a test says otherwise.
    server().handle("POST", "/a2a/pomar/user/query", [](const testing_support::RecordedRequest& request) {
        std::string pomar;
        for (const auto& entry : kNames) {
            if (TvTools::GetHxKey(entry[0]) == request.parameter("hxKey")) {
                pomar = entry[0];
            }
        }
        if (pomar.empty()) {
            return testing_support::CannedReply::json(R"({"success":0,"message":"该用户不存在","data":null})");
        }
        Json record = {{"pomar", pomar},
                       {"userName", nameOf(pomar)},
                       {"hxKey", TvTools::GetHxKey(pomar)},
                       {"gender", pomar == kOtherPomar ? "1" : "2"},
                       {"userImg", ""}};
        return testing_support::CannedReply::json(Json{{"success", 1}, {"code", 1}, {"data", record}}.dump());
    });
    // Without a reply of its own, a test sees an empty album.
    replyJson("friend/album/index", pageReply({}));
    window = std::make_shared<ui::Window>();
}

void AlbumScreenTest::TearDown()
{
    // Requests in flight finish first, so no reply reaches a page that is being torn down.
    waitForTransfers();
    if (window) {
        window->setRootViewController(nullptr);
        window->setVisible(false);
    }
    window.reset();
    ui::resetUiState();
    ui::PopupOverlay::reset();
    // The main loop and then the global queue are drained, so no late work runs after the clients
    // are gone.
    loop().runUntilIdle();
    platform::DispatchQueue::global().waitUntilIdle();
    // Peer clients are released before the shared client and the service they were created on.
    peers.clear();
    platform::ImClient::setShared(nullptr);
    platform::ImService::setShared(nullptr);
    imService.reset();
    ServerTest::TearDown();
}

// Every service path lives under "/a2a/", which both overloads add.
void AlbumScreenTest::replyJson(const std::string& path, const std::string& body)
{
    server().reply("POST", "/a2a/" + path, testing_support::CannedReply::json(body));
}

void AlbumScreenTest::replyJson(const std::string& path, testing_support::CannedReply reply)
{
    server().reply("POST", "/a2a/" + path, std::move(reply));
}

// Keeps the remaining parameters in order, duplicates included, so tests can compare them exactly.
std::vector<std::pair<std::string, std::string>> AlbumScreenTest::sent(const testing_support::RecordedRequest& request)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [name, value] : request.formParameters) {
        if (name != "ts" && name != "sign") {
            out.emplace_back(name, value);
        }
    }
    return out;
}

// Fails the test if transfers do not finish, and settles the interface only when they do.
void AlbumScreenTest::finishRequests()
{
    ASSERT_TRUE(waitForTransfers());
    driver.settle();
}

// Each poll settles the interface once before checking; on a timeout the driver's dump is printed
// with the failure.
void AlbumScreenTest::waitUntil(const std::function<bool()>& condition)
{
    ASSERT_TRUE(waitFor([&] {
        driver.settle(0);
        return condition();
    })) << driver.dump();
}

// Title and member number are set before the page becomes the root, so its first load asks for
// that member's album. The page is returned only after that first reply has been applied.
std::shared_ptr<MinePhotoAlbumVC> AlbumScreenTest::openAlbum(const std::string& pomar, const std::string& title)
{
    auto page = std::make_shared<MinePhotoAlbumVC>();
    page->setTitle(title);
    page->setPomarString(pomar);
    window->makeKeyAndVisible();
    window->setRootViewController(NqNavigationController::create(page));
    driver.settle();
    finishRequests();
    return page;
}

// Rows below the visible area have no shown cell, so the page's own data-source method builds one.
std::shared_ptr<MineAlbumCell> AlbumScreenTest::cellAt(MinePhotoAlbumVC& page, int row)
{
    if (auto shown = page.tableView->cellForRowAtIndexPath(ui::IndexPath{0, row})) {
        return std::static_pointer_cast<MineAlbumCell>(shown);
    }
    return std::static_pointer_cast<MineAlbumCell>(page.cellForRowAtIndexPath(*page.tableView, ui::IndexPath{0, row}));
}

std::vector<int64_t> AlbumScreenTest::ids(const MinePhotoAlbumVC& page)
{
    std::vector<int64_t> out;
    for (const auto& post : page.dataSourceArr) {
        out.push_back(post->Id);
    }
    return out;
}

std::vector<std::string> AlbumScreenTest::hints() const
{
    return driver.hints();
}

void AlbumScreenTest::clearHints()
{
    driver.waitOutHints();
}

// Passes the name as both of the first two login arguments and waits only for the callback to run,
// whatever error it reports.
void AlbumScreenTest::loginIm(platform::ImClient& client, const std::string& name)
{
    bool done = false;
    client.loginImAccount(name, name, [&](const platform::ImLoginInfo&, const platform::ImErrorOpt&) { done = true; });
    waitUntil([&] { return done; });
}

// Each member gets a storage folder of its own. The client is kept in peers so it stays alive
// until TearDown.
std::shared_ptr<platform::ImClient> AlbumScreenTest::imClientOf(const std::string& pomar)
{
    auto client = platform::ImClient::create(imService, home() + "/im-" + pomar);
    loginIm(*client, TvTools::GetHxKey(pomar));
    peers.push_back(client);
    return client;
}

}  // namespace album_testing
