/*
 * Builds the shared fixture and helpers for the Me tab tests. topicJson and topicsReply make the
 * canned "forum/myForum" data. SetUp queues two topics, logs in, stores a demo record, applies an
 * optional screen size, launches, and then swaps three routes for recording screens. The tab
 * helpers wrap driver taps in finish(). me() finds the Me screen as the root of the third tab's
 * navigation controller.
 */
#include "tests/profile/me/MeTabTest.h"

#include "foundation/account/TvuserInfoTool.h"
#include "foundation/screens/NqNavigationController.h"
#include "platform/core/Json.h"
#include "profile/WJMyDataTableViewCell.h"
#include "profile/WJMyPostCollectionViewCell.h"

namespace profile_testing {

platform::Json topicJson(int64_t id, int64_t forumType)
{
    return {{"id", id},
            {"title", "我的话题" + std::to_string(id)},
            {"content", "内容" + std::to_string(id)},
            {"forumType", forumType},
            {"replyTimes", "3"},
            {"img", "http://api.lunavy.app/pics/t" + std::to_string(id) + ".png"},
            {"createTime", 1700000000000LL},
            {"userName", "小明"},
            {"pomar", "10086"}};
}

// Topic ids run from first to first + count - 1, with forum types 10, 11 and so on; topicsReply(2,
// 1) gives one topic with id 2 and type 10. A count of 0 gives an empty data array.
std::string topicsReply(int64_t first, int count)
{
    platform::Json data = platform::Json::array();
    for (int i = 0; i < count; ++i) {
        data.push_back(topicJson(first + i, 10 + i));
    }
    return platform::Json{{"success", 1}, {"code", 1}, {"message", ""}, {"data", data}}.dump();
}

void MeTabTest::SetUp()
{
    ShellTest::SetUp();
    // Queued before the launch, so the Me screen's first request already has an answer.
    replyJson("forum/myForum", topicsReply(1, 2));
    markLoggedIn();
    storeRecord({{"pomar", "10086"},
                 {"userName", "小明"},
                 {"message", "token-10086"},
                 {"gender", "1"},
                 {"attentionCount", "12"},
                 {"age", "31"},
                 {"constellation", "金牛座"},
                 {"emotionStage", "1"},
                 {"occupation", "产品经理"}});
    logInIm();
    // Applied before launch() so the first layout already uses this size.
    if (screenSize) {
        ui::Screen::setBounds(ui::Rect({0, 0}, *screenSize));
    }
    launch();
    // After the launch, which fills every route with the real screens.
    routes::fill<routes::ForumDetailViewController>([this] {
        auto page = std::make_shared<RecordingTopicPage>();
        topicPages.push_back(page);
        return routes::made<routes::ForumDetailViewController>(page);
    });
    routes::fill<routes::QvFollowingUserViewController>([this] {
        auto screen = std::make_shared<RecordingScreen<routes::QvFollowingUserViewController>>();
        followingScreens.push_back(screen);
        return routes::made<routes::QvFollowingUserViewController>(screen);
    });
    // Swapped for a plain recording screen, but none of them are kept.
    routes::fill<routes::MyPostsViewController>([] {
        return routes::made<routes::MyPostsViewController>(
            std::make_shared<RecordingScreen<routes::MyPostsViewController>>());
    });
}

void MeTabTest::storeRecord(const platform::Json& record)
{
    // Takes any JSON value, not only objects, which the tests for records that are not
    // dictionaries rely on.
    TvuserInfoTool::SaveUserInfo(record);
}

void MeTabTest::finish()
{
    // Work runs both before and after settling, because settling can start new work, such as the
    // request made when a screen appears.
    finishWork();
    driver.settle();
    finishWork();
}

void MeTabTest::showMeTab()
{
    driver.tap("我的");
    finish();
}

void MeTabTest::returnToMeTab()
{
    // The home tab is selected first so the Me screen disappears and then appears again.
    driver.tap("首页");
    finish();
    showMeTab();
}

WJMineViewController& MeTabTest::me() const
{
    // at(2) throws std::out_of_range when there are fewer than three tabs; a root that is not a
    // WJMineViewController throws the runtime_error below.
    auto nav = std::dynamic_pointer_cast<NqNavigationController>(tabs().viewControllers().at(2));
    auto screen = std::dynamic_pointer_cast<WJMineViewController>(nav->nq_viewControllers().at(0));
    if (!screen) {
        throw std::runtime_error("the third tab is not the Me tab");
    }
    return *screen;
}

std::vector<std::string> MeTabTest::factTexts() const
{
    std::vector<std::string> texts;
    auto cell = driver.findOf<WJMyDataTableViewCell>();
    if (!cell) {
        // A non-fatal failure with the view dump; the empty list returned then fails any
        // comparison that expects facts.
        ADD_FAILURE() << "no facts row is shown\n" << driver.dump();
        return texts;
    }
    for (const auto& chip : cell->chips()) {
        texts.push_back(ui::Driver::textOf(*chip));
    }
    return texts;
}

size_t MeTabTest::cardCount() const
{
    return driver.findAllOf<WJMyPostCollectionViewCell>().size();
}

std::vector<std::string> MeTabTest::topicsParameters(size_t index)
{
    auto requests = requestsTo("forum/myForum");
    if (index >= requests.size()) {
        // An index past the recorded requests adds a failure and returns an empty list.
        ADD_FAILURE() << "no topics request " << index;
        return {};
    }
    std::vector<std::string> sent;
    // Keeps the order of the form parameters, which the tests compare as a whole vector.
    for (const auto& [name, value] : requests[index].formParameters) {
        if (name != "ts" && name != "sign") {
            sent.push_back(name + "=" + value);
        }
    }
    return sent;
}

}  // namespace profile_testing
