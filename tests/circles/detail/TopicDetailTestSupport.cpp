/*
 * Builds JSON fixtures for topic-page floors and drives a topic detail screen in tests. floorJson
 * turns a FloorSpec into one floor with its pictures and replies, and floorPage wraps consecutive
 * floors in a success envelope that replyFloors hands to the server for a request path. SetUp
 * queues empty floor pages and installs profile and chat routes that record each screen they
 * build. open pushes the page over a root screen in the tab, and pullUp loads the next page.
 */
#include "tests/circles/detail/TopicDetailTestSupport.h"

#include "circles/records/ForumListDataModel.h"
#include "platform/ui/NavigationController.h"

namespace topic_detail_testing {

using platform::Json;

Json floorJson(const FloorSpec& spec)
{
    Json imgs = Json::array();
    for (int i = 0; i < spec.pictures; ++i) {
        const std::string suffix = std::to_string(spec.id) + "-" + std::to_string(i) + ".png";
        imgs.push_back({{"originalImg", "http://api.lunavy.app/pics/fo" + suffix},
                        {"miniImg", "http://api.lunavy.app/pics/fm" + suffix},
                        {"width", 300},
                        {"height", 300}});
    }
    Json replies = Json::array();
    for (int r = 0; r < spec.replies; ++r) {
        // Reply ids are spec.id * 100 + r, so floor 3 gets 300, 301 and so on. Even replies come
        // from 100003 with no target; odd ones come from 100004 and are aimed at the floor's
        // pomar.
        replies.push_back({{"id", spec.id * 100 + r},
                           {"fromPomar", "10000" + std::to_string(3 + r % 2)},
                           {"toPomar", r % 2 == 0 ? "" : spec.pomar},
                           {"userName", r % 2 == 0 ? "小北" : "阿南"},
                           {"toUserName", r % 2 == 0 ? "" : "阿青"},
                           {"content", "第" + std::to_string(r + 1) + "条回复"},
                           {"forumReplyId", spec.id}});
    }
    return {{"id", spec.id},
            {"headImg", "http://api.lunavy.app/pics/avatar.png"},
            {"pomar", spec.pomar},
            {"userName", "阿青"},
            {"floor", std::to_string(spec.id) + "楼"},
            {"content", spec.content},
            {"host", spec.host},
            {"createTime", 1700000000000LL},
            {"phone", "iPhone"},
            {"imgs", imgs},
            {"frmList", replies}};
}

Json floorPage(int64_t first, int count)
{
    Json data = Json::array();
    for (int i = 0; i < count; ++i) {
        FloorSpec spec;
        spec.id = first + i;
        data.push_back(floorJson(spec));
    }
    return {{"success", 1}, {"code", 1}, {"message", ""}, {"data", data}};
}

void TopicDetailTest::SetUp()
{
    ForumScreenTest::SetUp();
    storeUser(1);  // the logged-in member is 100001
    // Empty pages on both the default path and forumReply/showOwner mean the page's first request
    // is answered with no floors unless a test queues its own.
    replyFloors(floorPage(1, 0));
    replyFloors(floorPage(1, 0), "forumReply/showOwner");
    profiles = std::make_shared<std::vector<std::shared_ptr<RecordingProfile>>>();
    chats = std::make_shared<std::vector<std::shared_ptr<RecordingChat>>>();
    // The route factory captures the shared vector, so each screen it builds lands in the same
    // list the test reads.
    auto p = profiles;
    routes::fill<routes::OtherPeopleViewController>([p] {
        auto screen = std::make_shared<RecordingProfile>();
        p->push_back(screen);
        return routes::made<routes::OtherPeopleViewController>(screen);
    });
    auto c = chats;
    routes::fill<routes::ChatViewController>([c](const std::string& chatter, bool isGroup) {
        auto screen = std::make_shared<RecordingChat>(chatter, isGroup);
        c->push_back(screen);
        return routes::made<routes::ChatViewController>(screen);
    });
}

void TopicDetailTest::TearDown()
{
    detail.reset();
    root.reset();
    routes::resetAll();
    ForumScreenTest::TearDown();
}

void TopicDetailTest::replyFloors(const Json& page, const std::string& path)
{
    replyJson(path, page.dump());
}

ui::NavigationController* TopicDetailTest::nav() const
{
    // Null until open has created the root screen.
    return root ? root->navigationController() : nullptr;
}

std::shared_ptr<ForumDetailViewController> TopicDetailTest::open(const Json& topic)
{
    root = std::make_shared<ui::ViewController>();
    showInTab(root);
    detail = std::make_shared<ForumDetailViewController>();
    detail->setTitle("主题帖");
    detail->setModel(ForumListDataModel::fromJson(topic));
    detail->setForumType(10);
    nav()->pushViewController(detail, false);
    // Lets the page's first floor request finish before the test inspects it.
    finishRequests();
    return detail;
}

void TopicDetailTest::pullUp()
{
    auto& table = *detail->tableView;
    table.layoutIfNeeded();
    // Scrolls to the bottom first, so the 120-point upward drag pulls past the end of the table.
    table.setContentOffset({0, table.maxContentOffset().y});
    table.drag({0, -120});
    // Lets the scroll settle before the request it started is answered.
    driver.settle();
    finishRequests();
}

}  // namespace topic_detail_testing
