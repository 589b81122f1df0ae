#pragma once

#include <memory>
#include <string>

#include "platform/core/JsonFwd.h"
#include "platform/ui/ViewController.h"
#include "tests/news/ItemPageTest.h"

namespace columns_testing {

// A list reply of `count` items with ids from `firstId` ("success" 1).
std::string pageReply(int firstId, int count);
// One item of the service as the lists send it, with an author when asked.
platform::Json itemJson(int id, bool withAuthor = false);

// Screens of the news lists pushed on a tab's navigation container, against
// the loopback server; the item pages they open load the server's HTML page.
class ColumnsTest : public item_testing::ItemPageTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The tab with its root screen, shown.
    void showRoot();
    // Pushes the screen (titled) and lets its first requests finish.
    void push(const std::shared_ptr<ui::ViewController>& screen, const std::string& title, bool finish = true);
    // The parameters of the n-th request to the path, without "ts" and "sign".
    std::vector<std::pair<std::string, std::string>> sentTo(const std::string& path, size_t index);
};

}  // namespace columns_testing
