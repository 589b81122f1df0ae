#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circles/detail/ForumDetailHeadView.h"
#include "circles/detail/ForumDetailViewController.h"
#include "circles/list/ForumTopicCardCell.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/Testing.h"
#include "tests/app/LoggedInRunner.h"
#include "tests/support/LoopTest.h"

namespace {

constexpr const char* kTopic = "第一次牵手是什么感觉";

class TopicRepliesCountTest : public testing_support::LoopTest, public testing_support::LoggedInRunner {
protected:
    void SetUp() override
    {
        LoopTest::SetUp();
        ui::resetUiState();
    }
    void TearDown() override
    {
        stopRunner();
        ui::resetUiState();
        LoopTest::TearDown();
    }
    // The open topic page's "回帖 (N)".
    static std::string heading()
    {
        auto* page = top<ForumDetailViewController>();
        return page && page->headView && page->headView->replyHeadingLabel ? page->headView->replyHeadingLabel->text()
                                                                          : "no topic page";
    }
    static int64_t topicId()
    {
        auto* page = top<ForumDetailViewController>();
        return page && page->model ? page->model->ID : 0;
    }
    // The reply count the list's row of the topic shows.
    static std::string rowCount(int64_t id)
    {
        for (const auto& cell : ui::Driver().findAllOf<ForumTopicCardCell>()) {
            if (cell->model && cell->model->ID == id) {
                return cell->replyTimesLabel->text();
            }
        }
        return "no row";
    }
    static std::string replies(int count) { return "回帖 (" + std::to_string(count) + ")"; }
};

// The topic page counts the member's own floors as she publishes and deletes
// them, at each width: its "回帖 (N)" follows at once, the list's row shows
// the same count when she goes back, and the topic opened again starts from it.
TEST_F(TopicRepliesCountTest, TheReplyCountFollowsTheMembersOwnFloors)
{
    for (const auto& size : {std::pair{320.0, 568.0}, std::pair{375.0, 667.0}, std::pair{414.0, 736.0}}) {
        SCOPED_TRACE(size.first);
        stopRunner();
        ui::resetUiState();
        options_.screenWidth = size.first;
        options_.screenHeight = size.second;
        ASSERT_TRUE(startLoggedIn(home() + "/" + std::to_string(int(size.first)), true, 5)) << out_.str();
        ASSERT_TRUE(run(std::string("expect \"论坛\"\ntap \"论坛\"\nwait 2\ntap \"全部\"\nwait 2\ntap \"") + kTopic +
                        "\"\nwait 2\n"))
            << out_.str();
        const std::string shown = heading();
        ASSERT_EQ(shown.rfind("回帖 (", 0), 0u) << shown;
        const int before = std::stoi(shown.substr(std::string("回帖 (").size()));
        const int64_t id = topicId();

        auto publish = [&](const std::string& text) {
            return run("type \"都别闹，听朕说一句\" \"" + text + "\"\ntap \"发送\"\nexpect \"发表成功\"\nwait 3\n");
        };
        // Back to the list, whose row shows `count`, and the topic opened again, which starts from it.
        auto listAndTopicShow = [&](int count) {
            ASSERT_TRUE(run("back\nwait 2\n")) << out_.str();
            EXPECT_EQ(rowCount(id), std::to_string(count));
            ASSERT_TRUE(run(std::string("tap \"") + kTopic + "\"\nwait 2\n")) << out_.str();
            EXPECT_EQ(heading(), replies(count));
        };

        // Her floor: counted at once; the list's row and the topic opened again follow.
        ASSERT_TRUE(publish("恭喜恭喜")) << out_.str();
        EXPECT_EQ(heading(), replies(before + 1));
        listAndTopicShow(before + 1);

        // A second floor, then deleted from its own page (after a reply the newest floor comes first).
        ASSERT_TRUE(publish("再说一句")) << out_.str();
        EXPECT_EQ(heading(), replies(before + 2));
        // The topic's head fills the page: her floor, the first, is scrolled into view as she would.
        auto* page = top<ForumDetailViewController>();
        ASSERT_TRUE(page && page->tableView);
        page->tableView->scrollToRowAtIndexPath(ui::IndexPath{0, 0}, ui::TableViewScrollPosition::Top, false);
        ASSERT_TRUE(run("tap \"再说一句\"\nwait 2\ntap \"删除\"\nwait 1\nexpect \"确定删除?\"\n"
                        "tap \"确定\"\nexpect \"删除成功\"\nwait 3\n"))
            << out_.str();
        EXPECT_EQ(heading(), replies(before + 1));
        listAndTopicShow(before + 1);
        ASSERT_TRUE(run("back\nwait 2\n")) << out_.str();
    }
}

}  // namespace
