/*
 * Checks the forum tab root: three child pages side by side in one paging scroll view, a title
 * selector kept in step with them, a post button that leaves while a list scrolls down, and the
 * composer that button presents. Each test starts with a stored user whose relationship stage is
 * 1. settlePaging advances the driver by one before settling, so a paging scroll can come to rest
 * before offsets are read. Pages and titles are matched through button tags, which count from 1
 * for the first page.
 */
#include <gtest/gtest.h>

#include "circles/PostBtnHiddenTool.h"
#include "circles/QSForumViewController.h"
#include "circles/compose/PostTopicViewController.h"
#include "platform/core/Json.h"
#include "circles/list/AllForumViewController.h"
#include "circles/list/HandpickForumViewController.h"
#include "circles/sections/QvForumCateViewController.h"
#include "foundation/screens/NqNavigationController.h"
#include "platform/ui/Animation.h"
#include "tests/circles/ForumScreenTest.h"

using namespace forum_testing;

namespace {

class ForumTabRootTest : public ForumScreenTest {
protected:
    void SetUp() override
    {
        ForumScreenTest::SetUp();
        storeUser(1);
    }
    double width() const { return ui::Screen::bounds().width(); }
    // The selected button's tag is 1-based: the first page reads 1, the third reads 3.
    int64_t selectedTitle(const QSForumViewController& root) const { return root.forumSelectView->lastSelectedBtn->tag(); }
    // Lets a paging scroll come to rest.
    void settlePaging()
    {
        driver.advance(1);
        driver.settle();
    }
};

TEST_F(ForumTabRootTest, TheThreePagesLoadAtOnceSideBySide)
{
    auto root = showForumTab();
    // Both lists ask while the root builds, before anything is scrolled to.
    finishRequests();
    EXPECT_EQ(requestsTo("forum/recommend/withIndexImg").size(), 1u);
    EXPECT_EQ(requestsTo("forum/allTypeList").size(), 1u);

    const auto& children = root->childViewControllers();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_TRUE(std::dynamic_pointer_cast<HandpickForumViewController>(children[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<AllForumViewController>(children[1]));
    EXPECT_TRUE(std::dynamic_pointer_cast<QvForumCateViewController>(children[2]));
    for (size_t i = 0; i < 3; ++i) {
        // With screen width w the pages sit at 0, w and 2w inside the scroll view.
        EXPECT_EQ(children[i]->view()->x(), double(i) * width());
        EXPECT_EQ(children[i]->view()->superview(), root->backScrollView.get());
    }
    EXPECT_EQ(root->backScrollView->contentSize().width, 3 * width());
    EXPECT_TRUE(root->backScrollView->isPagingEnabled());
    EXPECT_EQ(root->navigationItem().titleView(), root->forumSelectView);
    EXPECT_EQ(root->menuTitleArr,
              (std::vector<std::string>{"你的月亮我的心", "恋爱羞羞事", "约会必杀技", "主要看颜值", "恋爱直播间"}));
    // The selector starts on the first title with the underline under it.
    EXPECT_EQ(selectedTitle(*root), 1);
    EXPECT_TRUE(root->forumSelectView->btnArray[0]->isSelected());
    const auto& select = *root->forumSelectView;
    // The underline starts at the first button's x plus the selector's inset and sits 2 points
    // above the selector's bottom.
    EXPECT_DOUBLE_EQ(select.sliderView->x(), select.btnArray[0]->x() + select.underlineInset());
    EXPECT_DOUBLE_EQ(select.sliderView->y(), select.height() - 2);
    EXPECT_TRUE(driver.isVisible(*root->post));
}

TEST_F(ForumTabRootTest, TitlesAndSwipesKeepSelectorAndPagesInStep)
{
    auto root = showForumTab();
    finishRequests();
    auto& pages = *root->backScrollView;
    auto& select = *root->forumSelectView;

    // Tapping the second title scrolls one page width and moves the selection to tag 2.
    driver.tap("全部");
    settlePaging();
    EXPECT_DOUBLE_EQ(pages.contentOffset().x, width());
    EXPECT_EQ(selectedTitle(*root), 2);
    EXPECT_FALSE(select.btnArray[0]->isSelected());
    EXPECT_DOUBLE_EQ(select.sliderView->x(), select.btnArray[1]->x() + select.underlineInset());

    // The shown page's title does nothing.
    ui::clearRecordedAnimations();
    driver.tap("全部");
    settlePaging();
    EXPECT_DOUBLE_EQ(pages.contentOffset().x, width());
    // No recorded animation shows the repeat tap started no scroll.
    EXPECT_TRUE(ui::recordedAnimations().empty());

    driver.tap("版块");
    settlePaging();
    EXPECT_DOUBLE_EQ(pages.contentOffset().x, 2 * width());
    EXPECT_EQ(selectedTitle(*root), 3);

    // Swiping back a page: the selector follows when the pages come to rest.
    pages.drag({width() * 0.6, 0}, {800, 0});
    settlePaging();
    EXPECT_DOUBLE_EQ(pages.contentOffset().x, width());
    EXPECT_EQ(selectedTitle(*root), 2);
    pages.drag({width() * 0.6, 0}, {800, 0});
    settlePaging();
    EXPECT_DOUBLE_EQ(pages.contentOffset().x, 0);
    EXPECT_EQ(selectedTitle(*root), 1);
    EXPECT_DOUBLE_EQ(select.sliderView->x(), select.btnArray[0]->x() + select.underlineInset());
}

TEST_F(ForumTabRootTest, ThePostButtonLeavesWhileAListScrollsDownAndComesBack)
{
    // Twenty topics give the all-topics list enough rows to scroll.
    replyJson("forum/allTypeList", topicPage(1, 20));
    auto root = showForumTab();
    finishRequests();
    auto& post = *root->post;
    EXPECT_DOUBLE_EQ(post.y(), PostBtnHiddenTool::restingTop());
    // The button is 68 wide at x = width - 98, leaving 30 to the right edge.
    EXPECT_DOUBLE_EQ(post.x(), width() - 98);
    EXPECT_EQ(post.width(), 68);

    auto all = std::static_pointer_cast<AllForumViewController>(root->childViewControllers()[1]);
    ui::clearRecordedAnimations();
    // Dragging by -200 scrolls the list down; the button's frame is already at the hidden top
    // right after the drag, with the spring recorded for the move.
    all->tableView->drag({0, -200});
    EXPECT_DOUBLE_EQ(post.y(), PostBtnHiddenTool::hiddenTop());
    ASSERT_FALSE(ui::recordedAnimations().empty());
    const auto& spring = ui::recordedAnimations().back();
    EXPECT_EQ(spring.kind, "spring");
    EXPECT_DOUBLE_EQ(spring.duration, 1.0);
    EXPECT_DOUBLE_EQ(spring.delay, 0.03);
    EXPECT_DOUBLE_EQ(spring.dampingRatio, 0.8);
    EXPECT_DOUBLE_EQ(spring.initialVelocity, 0.3);
    // Settling lets the spring finish before the next drag.
    driver.settle();

    // Back towards the top: the button returns.
    all->tableView->drag({0, 100});
    EXPECT_DOUBLE_EQ(post.y(), PostBtnHiddenTool::restingTop());
    driver.settle();
    // Further down again, from where this drag starts.
    all->tableView->drag({0, -50});
    EXPECT_DOUBLE_EQ(post.y(), PostBtnHiddenTool::hiddenTop());
    driver.settle();
}

TEST_F(ForumTabRootTest, ThePostButtonPresentsTheComposerForTheCurrentSections)
{
    auto root = showForumTab();
    finishRequests();
    driver.tap(*root->post);
    driver.settle();
    // The composer may be presented by the root or by one of its ancestors, so the search walks up
    // the parents until one has a navigation container presented over it.
    auto container = std::dynamic_pointer_cast<NqNavigationController>(root->presentedViewControllerPtr());
    if (!container) {
        for (auto* screen = static_cast<ui::ViewController*>(root.get()); screen && !container;
             screen = screen->parentViewController()) {
            container = std::dynamic_pointer_cast<NqNavigationController>(screen->presentedViewControllerPtr());
        }
    }
    ASSERT_TRUE(container) << driver.dump();
    auto screens = container->nq_viewControllers();
    // The container holds only the composer.
    ASSERT_EQ(screens.size(), 1u);
    auto composer = std::dynamic_pointer_cast<PostTopicViewController>(screens[0]);
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->postViewVC, 0u);
    EXPECT_EQ(composer->forumType, 10);
    EXPECT_EQ(composer->mostImgsCount, 6);
    // The composer gets the root's own titles and a completion block.
    EXPECT_EQ(composer->menuTitleArr, root->menuTitleArr);
    ASSERT_TRUE(composer->block);
    EXPECT_EQ(driver.topScreen(), composer.get());

    // Cancelling dismisses the composer; the post button shows again afterwards.
    driver.tap("取消");
    driver.settle();
    EXPECT_NE(driver.topScreen(), composer.get());
    EXPECT_TRUE(driver.isVisible(*root->post));
}

}  // namespace
