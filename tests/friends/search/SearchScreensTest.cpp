/*
 * Holds the shared fixture for the search screens. SetUp installs the localized strings their
 * alerts use, fills the screen routes with recording screens and installs a FriendRequestBridge
 * that the tests can read. TearDown drains the global queue before the base teardown runs. The
 * helpers read back the recorded requests.
 */
#include "tests/friends/search/SearchScreensTest.h"

#include "foundation/text/Localized.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"

namespace friends_testing {

// The IM key is "hx" plus the member number, so "200003" gives "hx200003", which is the name the
// friend request is sent to.
platform::Json memberJson(const std::string& pomar, const std::string& userName, const std::string& signature)
{
    return {{"pomar", pomar},
            {"userName", userName},
            {"hxKey", "hx" + pomar},
            {"userImg", ""},
            {"signature", signature},
            {"message", "来自杭州"}};
}

void SearchScreensTest::SetUp()
{
    FriendsTest::SetUp();
    // The "%@" placeholders are filled with a member's name.
    setLocalizedStrings(R"({"ok": "确定", "cancel": "取消", "saySomething": "说点什么",
        "friend.repeat": "%@ 已是好友", "friend.repeatApply": "已向 %@ 发过请求", "friend.somebodyInvite": "我是%@",
        "friend.sendApply": "正在发送", "friend.sendApplySuccess": "发送成功", "friend.sendApplyFail": "发送失败"})");
    routes::fill<routes::OccupationViewController>(
        [] { return routes::made<routes::OccupationViewController>(std::make_shared<RecordingOccupation>()); });
    routes::fill<routes::LabelViewController>(
        [] { return routes::made<routes::LabelViewController>(std::make_shared<RecordingLabels>()); });
    routes::fill<routes::MinePhotoAlbumVC>(
        [] { return routes::made<routes::MinePhotoAlbumVC>(std::make_shared<RecordingAlbum>()); });
    routes::fill<routes::ForumViewController>(
        [] { return routes::made<routes::ForumViewController>(std::make_shared<RecordingForumGrid>()); });
    // The bridge stays on the fixture so tests can set buddies and read the requests that were
    // sent.
    bridge = std::make_shared<FriendRequestBridge>();
    TvImBridge::install(bridge);
}

void SearchScreensTest::TearDown()
{
    // Queued work is drained first, so none of it runs after the base fixture has torn down.
    platform::DispatchQueue::global().waitUntilIdle();
    FriendsTest::TearDown();
}

std::vector<std::map<std::string, std::string>> SearchScreensTest::sentParameters(const std::string& path)
{
    std::vector<std::map<std::string, std::string>> sent;
    for (const auto& request : requestsTo(path)) {
        std::map<std::string, std::string> fields;
        for (const auto& [name, value] : request.formParameters) {
            // "ts" and "sign" are left out, so the comparisons cover only the search's own fields.
            if (name != "ts" && name != "sign") {
                fields[name] = value;
            }
        }
        sent.push_back(fields);
    }
    return sent;
}

void SearchScreensTest::finishQueuedRequests()
{
    platform::DispatchQueue::global().waitUntilIdle();
    // Settling lets the results of the queued work start their requests before finishRequests
    // answers them.
    driver.settle(0);
    finishRequests();
}

}  // namespace friends_testing
