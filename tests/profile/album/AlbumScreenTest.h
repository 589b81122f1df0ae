#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/JsonFwd.h"
#include "platform/im/ImClient.h"
#include "platform/im/ImService.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Window.h"
#include "profile/album/MinePhotoAlbumVC.h"
#include "tests/support/ServerTest.h"

namespace album_testing {

// The logged-in member of the tests, and two other members.
inline const std::string kOwnPomar = "100001";
inline const std::string kOwnName = "小月";
inline const std::string kOtherPomar = "2002";
inline const std::string kOtherName = "周知远";
inline const std::string kThirdPomar = "3003";

// A picture address below the service host.
std::string pictureURL(int64_t post, int index);
// A post as "friend/album/index" sends it.
struct PostShape {
    int64_t id = 1;
    std::string content;
    int pictures = 0;
    // (member number, user name, message)
    std::vector<std::tuple<std::string, std::string, std::string>> comments;
    int64_t star = 0;
    bool hasStar = false;
};
platform::Json postJson(const PostShape& shape);
std::string pageReply(const std::vector<PostShape>& posts);
// Posts `first` .. `first + count - 1` with one picture each.
std::string simplePage(int64_t first, int count);

// The album page and its cells driven headless against the loopback server,
// with the logged-in member on the in-process instant-messaging service.
class AlbumScreenTest : public testing_support::ServerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void replyJson(const std::string& path, const std::string& body);
    void replyJson(const std::string& path, testing_support::CannedReply reply);
    std::vector<testing_support::RecordedRequest> requestsTo(const std::string& path)
    {
        return server().requestsTo("/a2a/" + path);
    }
    // The parameters a request sent, without "ts" and "sign".
    static std::vector<std::pair<std::string, std::string>> sent(const testing_support::RecordedRequest& request);
    // Waits for every request in flight and settles the interface.
    void finishRequests();
    void waitUntil(const std::function<bool()>& condition);

    // The album of `pomar` as the root of a navigation container on the key window.
    std::shared_ptr<MinePhotoAlbumVC> openAlbum(const std::string& pomar, const std::string& title = "相册");
    // The cell shown (or, below the screen, built) for a row.
    std::shared_ptr<MineAlbumCell> cellAt(MinePhotoAlbumVC& page, int row);
    // The ids of the page's posts in order.
    static std::vector<int64_t> ids(const MinePhotoAlbumVC& page);

    // Hints on screen; lets them go away.
    std::vector<std::string> hints() const;
    void clearHints();

    // Another client on the instant-messaging service, logged in as the member.
    std::shared_ptr<platform::ImClient> imClientOf(const std::string& pomar);
    void loginIm(platform::ImClient& client, const std::string& name);

    std::shared_ptr<platform::ImService> imService;
    std::vector<std::shared_ptr<platform::ImClient>> peers;
    std::shared_ptr<ui::Window> window;
    ui::Driver driver;
};

}  // namespace album_testing
