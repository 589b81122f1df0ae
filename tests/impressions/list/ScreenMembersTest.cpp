/*
 * Tests for list-screen members that opening the screen does not install: the gender label and
 * menu among the right bar items, the segmented control that swaps the table for the forum child
 * and back, and the application panel made on demand. Each test opens the list through the shared
 * support, calls the member directly, and checks the views, menu rows, analytics events and
 * requests that follow.
 */
#include <gtest/gtest.h>

#include "foundation/menus/TvDropdownMenu.h"
#include "foundation/menus/TvTitleMenuViewController.h"
#include "impressions/list/QvNewImpressVC.h"
#include "platform/core/Json.h"
#include "platform/services/OutsideServices.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "tests/impressions/list/ImpressionListSupport.h"

using impression_testing::ImpressionListTest;
using platform::Json;

namespace {

// The members of the list screen that its loading does not install.
using ScreenMembersTest = ImpressionListTest;

TEST_F(ScreenMembersTest, TheGenderMenuOffersTheOtherRowsAndAChoiceOnlyChangesTheLabel)
{
    struct Case {
        Json gender;
        const char* label;
        std::vector<std::string> rows;
    };
    // The label shows the sex opposite the stored gender, and a missing gender is treated as 1.
    // The menu offers the two rows the label is not showing.
    const Case cases[] = {
        {1, "女", {"男", "全部"}},
        {2, "男", {"女", "全部"}},
        {nullptr, "男", {"女", "全部"}},
    };
    replyPages({3});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        storeUser(c.gender.is_null() ? Json::object() : Json{{"gender", c.gender}});
        auto list = openList();
        list->setRightFuncItem();
        const auto& items = list->navigationItem().rightBarButtonItems();
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0]->customView(), list->genderChooseBtn) << "the button at the edge";
        EXPECT_EQ(items[1]->customView(), list->genderLabel);
        EXPECT_EQ(list->genderLabel->text(), c.label);
        EXPECT_EQ(list->genderLabel->frame().size, (ui::Size{30, 15}));
        EXPECT_EQ(list->genderLabel->textAlignment(), platform::TextAlignment::Right);
        EXPECT_EQ(list->genderLabel->textColor(), platform::Color::rgb(140, 140, 140));
        EXPECT_EQ(list->genderChooseBtn->frame().size, (ui::Size{16, 16}));
        EXPECT_EQ(list->genderMenuRows(), c.rows);
        root->navigationController()->popToRootViewController(false);
        driver.settle();
    }

    // A stored gender of 1 makes the label start on the other sex before the menu is opened.
    storeUser(Json{{"gender", 1}});
    auto list = openList();
    list->setRightFuncItem();
    driver.settle();
    server().clearRequests();
    driver.tap(*list->genderLabel);
    driver.settle();
    auto menu = driver.findOf<TvDropdownMenu>();
    ASSERT_NE(menu, nullptr) << driver.dump();
    EXPECT_EQ(menu->orendation(), 2u);
    auto content = std::dynamic_pointer_cast<TvTitleMenuViewController>(menu->contentController());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->titleDataSourceArr, (std::vector<std::string>{"男", "全部"}));
    EXPECT_EQ(content->view()->frame().size, (ui::Size{100, 100}));

    // Choosing a row only changes the label. Nothing is requested, and the menu then offers the
    // other two rows.
    driver.tap("全部");
    driver.settle(2);
    EXPECT_EQ(list->genderLabel->text(), "全部");
    finishRequests();
    EXPECT_TRUE(server().requests().empty()) << "nothing is reloaded";
    EXPECT_EQ(list->genderMenuRows(), (std::vector<std::string>{"男", "女"}));
    // A later load still sends gender 2, taken from the stored record and not from the label.
    list->loadData();
    finishRequests();
    EXPECT_EQ(sentTo("impressApi/news/mergeList", 0).front(), (std::pair<std::string, std::string>{"gender", "2"}));
}

TEST_F(ScreenMembersTest, TheSegmentSwitchSwapsTheListForTheForumAndBack)
{
    replyPages({3});
    auto list = openList();
    auto& analytics = platform::AnalyticsClient::shared();
    // Events are counted from here so that each segment switch can be shown to log exactly one.
    const size_t eventsBefore = analytics.events().size();

    auto control = list->segmentedControl();
    EXPECT_EQ(control->numberOfSegments(), 2u);
    EXPECT_EQ(control->titleForSegment(0), "推荐");
    EXPECT_EQ(control->titleForSegment(1), "偶遇");
    EXPECT_EQ(control->selectedSegmentIndex(), 0);
    EXPECT_EQ(control->frame().size, (ui::Size{120, 27}));
    EXPECT_EQ(control->tintColor(), platform::Color::rgb(35, 177, 209));
    EXPECT_EQ(list->navigationItem().title(), "");
    EXPECT_EQ(list->navigationItem().titleView(), nullptr) << "never the title view";

    // Segment 1 removes the table, adds the forum as a child with its view, sets a right bar item
    // and logs a "home" event.
    control->userSelectSegment(1);
    driver.settle();
    ASSERT_NE(forum, nullptr);
    EXPECT_EQ(list->tableView()->superview(), nullptr);
    EXPECT_EQ(forum->view()->superview(), list->view().get());
    EXPECT_EQ(forum->parentViewController(), list.get());
    EXPECT_EQ(list->navigationItem().rightBarButtonItem(), list->item());
    auto events = analytics.events();
    ASSERT_EQ(events.size(), eventsBefore + 1);
    EXPECT_EQ(events.back(), (std::pair<std::string, std::string>{"home", "社区"}));

    // The right bar item forwards its tap to the forum's postTopic.
    driver.tap(*list->item()->customView());
    driver.settle();
    EXPECT_EQ(forum->calls, std::vector<std::string>{"postTopic"});

    // Switching back calls the forum's hiddenSelectView, removes its view, restores the table at
    // the view height minus 49, clears the right item and logs an "impression" event.
    control->userSelectSegment(0);
    driver.settle();
    EXPECT_EQ(forum->calls, (std::vector<std::string>{"postTopic", "hiddenSelectView"}));
    EXPECT_EQ(forum->view()->superview(), nullptr);
    EXPECT_EQ(list->tableView()->superview(), list->view().get());
    list->view()->layoutIfNeeded();
    EXPECT_EQ(list->tableView()->frame().height(), list->view()->bounds().height() - 49);
    EXPECT_EQ(list->navigationItem().rightBarButtonItem(), nullptr);
    events = analytics.events();
    ASSERT_EQ(events.size(), eventsBefore + 2);
    EXPECT_EQ(events.back(), (std::pair<std::string, std::string>{"impression", "印象"}));
}

TEST_F(ScreenMembersTest, TheApplicationPanelIsMadeOnceAndNeverShown)
{
    replyJson("impressApi/applyStatus", R"({"code":1,"data":{"status":1}})");
    replyPages({3});
    auto list = openList();
    // The panel is made on the first call and returned again after that. It is never added to a
    // view, but it still asks for its status once.
    auto panel = list->applyView();
    finishRequests();
    EXPECT_EQ(list->applyView(), panel);
    EXPECT_EQ(panel->backgroundColor(), platform::Color::rgb(242, 242, 242));
    EXPECT_EQ(panel->superview(), nullptr);
    EXPECT_EQ(panel->lblIntroduce()->text(), "小编正在加速审核中，请耐心等待哦");
    EXPECT_EQ(requestsTo("impressApi/applyStatus").size(), 1u);
}

}  // namespace
