/*
 * Supplies fake service data and a shared fixture for the news list tests. itemJson builds one
 * list item whose fields are all derived from its id, and pageReply wraps a run of consecutive
 * items in a reply envelope. ColumnsTest resets NewsCache around every test and builds the tab and
 * navigation setup once, on demand, through showRoot. push relies on showRoot, and sentTo reads
 * back what a screen sent to a path.
 */
#include "tests/news/columns/ColumnsTestSupport.h"

#include "foundation/requests/TvHttpTool.h"
#include "news/columns/NewsCache.h"
#include "platform/core/Json.h"

namespace columns_testing {

platform::Json itemJson(int id, bool withAuthor)
{
    const std::string text = std::to_string(id);
    const std::string host = std::string("http://") + TvHttpTool::kServiceHost;
    // Every value is derived from id, so a test can predict it. For id 9: title "标题9", star 2,
    // replyTimes "4" (a string), type 23 and click 90.
    platform::Json item = {{"id", id},
                           {"title", "标题" + text},
                           {"introduction", "摘要" + text},
                           {"img", host + "/pictures/news/item-" + text + ".png"},
                           {"url", item_testing::pageURL(text)},
                           {"star", id % 7},
                           {"replyTimes", std::to_string(id % 5)},
                           {"type", 20 + id % 6},
                           {"click", id * 10}};
    // The author block is added only when asked for, so items built through pageReply never carry
    // one.
    if (withAuthor) {
        item["poMarUser"] = {{"gender", 2}, {"userName", "作者"}, {"pomar", "100003"}, {"ranking", 4}};
    }
    return item;
}

// Ids run from firstId upward. pageReply(5, 3) holds items 5, 6 and 7, and a count of 0 gives an
// empty "data" array.
std::string pageReply(int firstId, int count)
{
    platform::Json data = platform::Json::array();
    for (int i = 0; i < count; ++i) {
        data.push_back(itemJson(firstId + i));
    }
    return platform::Json{{"code", 1}, {"success", 1}, {"message", ""}, {"data", data}}.dump();
}

void ColumnsTest::SetUp()
{
    ItemPageTest::SetUp();
    // The cache is reset after the base setup and again before the base teardown, so no test
    // starts with cached state left by another.
    NewsCache::reset();
}

void ColumnsTest::TearDown()
{
    NewsCache::reset();
    ItemPageTest::TearDown();
}

void ColumnsTest::showRoot()
{
    // A set tabs pointer means the root is already shown, which lets push call this before every
    // screen.
    if (tabs) {
        return;
    }
    root = std::make_shared<ui::ViewController>();
    tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({NqNavigationController::create(root)});
    window->makeKeyAndVisible();
    window->setRootViewController(tabs);
    // Settling lets the window and tab setup finish before a test touches root.
    driver.settle();
}

void ColumnsTest::push(const std::shared_ptr<ui::ViewController>& screen, const std::string& title, bool finish)
{
    showRoot();
    screen->setTitle(title);
    // The push is not animated so that a single settle leaves the screen on top. With finish
    // false, the screen's first requests stay pending for the test to inspect.
    root->navigationController()->pushViewController(screen, false);
    driver.settle();
    if (finish) {
        finishRequests();
    }
}

std::vector<std::pair<std::string, std::string>> ColumnsTest::sentTo(const std::string& path, size_t index)
{
    auto requests = requestsTo(path);
    // An out-of-range index records a non-fatal failure and returns an empty list, so the test
    // goes on and reports its other checks.
    if (index >= requests.size()) {
        ADD_FAILURE() << "no request " << index << " to " << path;
        return {};
    }
    return sent(requests[index]);
}

}  // namespace columns_testing
