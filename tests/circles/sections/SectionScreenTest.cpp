/*
 * Helpers here build canned topic-list reply bodies and runs of ids, and strip "ts" and "sign"
 * from recorded form parameters so that expectations can compare the rest. The fixture's SetUp
 * stores user 1 and answers four forum endpoints with empty lists, so any screen can load with no
 * data of its own. show() keeps the screen in `shown` before handing it to showInTab, and nav()
 * depends on that. topScreen reads the first tab's container stack. pullUp and pullDown drag a
 * table past an edge, then settle and finish the outstanding requests, so later assertions see the
 * finished load.
 */
#include "tests/circles/sections/SectionScreenTest.h"

#include "foundation/screens/NqNavigationController.h"
#include "platform/core/Json.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/TabBarController.h"

namespace sections_testing {

std::string topicsReply(const std::vector<int64_t>& ids, int pictures, int64_t forumType)
{
    platform::Json data = platform::Json::array();
    for (int64_t id : ids) {
        data.push_back(forum_testing::topicJson(id, pictures, forumType));
    }
    // The envelope has success and code both set to 1 and an empty message; for example, ids {1,
    // 2} give a data array of two topic objects.
    return platform::Json{{"success", 1}, {"code", 1}, {"message", ""}, {"data", data}}.dump();
}

std::vector<int64_t> idRange(int64_t first, int count)
{
    std::vector<int64_t> ids;
    for (int i = 0; i < count; ++i) {
        // For example, idRange(41, 5) yields 41, 42, 43, 44, 45; a count of zero or less yields an
        // empty vector.
        ids.push_back(first + i);
    }
    return ids;
}

std::vector<std::pair<std::string, std::string>> sentParameters(const testing_support::RecordedRequest& request)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [name, value] : request.formParameters) {
        // Only these two names are dropped, and the other pairs keep the order in which they were
        // sent.
        if (name != "ts" && name != "sign") {
            out.emplace_back(name, value);
        }
    }
    return out;
}

void SectionScreenTest::SetUp()
{
    ForumScreenTest::SetUp();
    storeUser(1);
    replyJson("forum/typeTop", topicsReply({}));
    replyJson("forum/typeList", topicsReply({}));
    replyJson("forum/myForum", topicsReply({}));
    replyJson("forumReply/detailedShow", R"({"success":1,"code":1,"data":[]})");
}

void SectionScreenTest::show(std::shared_ptr<ui::ViewController> screen)
{
    shown = screen;
    showInTab(std::move(screen));
}

ui::NavigationController& SectionScreenTest::nav()
{
    // Precondition: show() ran and the screen sits in a navigation controller; otherwise this
    // dereferences null.
    return *shown->navigationController();
}

void SectionScreenTest::tapRightItem(ui::ViewController& screen, size_t index)
{
    const auto& items = screen.navigationItem().rightBarButtonItems();
    // A fatal assertion in this void helper returns only from the helper, so the caller goes on
    // unless it checks for failure.
    ASSERT_LT(index, items.size());
    ASSERT_TRUE(items[index]->customView());
    driver.tap(*items[index]->customView());
}

std::shared_ptr<ui::ViewController> SectionScreenTest::topScreen()
{
    // Only the first tab is inspected; null comes back when it is not an NqNavigationController or
    // when its stack is empty.
    auto container = std::dynamic_pointer_cast<NqNavigationController>(tabs->viewControllers().front());
    if (!container) {
        return nullptr;
    }
    auto stack = container->nq_viewControllers();
    return stack.empty() ? nullptr : stack.back();
}

std::shared_ptr<ForumDetailViewController> SectionScreenTest::shownTopic()
{
    return std::dynamic_pointer_cast<ForumDetailViewController>(topScreen());
}

void SectionScreenTest::pullUp(ui::TableView& table)
{
    table.setContentOffset({0, table.maxContentOffset().y});
    // The offset is set to the edge first, so the 120-point drag goes past the footer rather than
    // scrolling content.
    table.drag({0, -120});
    driver.settle();
    finishRequests();
}

void SectionScreenTest::pullDown(ui::TableView& table)
{
    table.setContentOffset({0, table.minContentOffset().y});
    table.drag({0, 120});
    driver.settle();
    finishRequests();
}

}  // namespace sections_testing
