#pragma once

#include <memory>
#include <string>
#include <vector>

#include "circles/detail/ForumDetailViewController.h"
#include "platform/core/JsonFwd.h"
#include "platform/ui/NavigationController.h"
#include "tests/circles/ForumScreenTest.h"

namespace sections_testing {

// A topic list reply of the topics `ids` (pictures by `pictures`, section by `forumType`).
std::string topicsReply(const std::vector<int64_t>& ids, int pictures = 0, int64_t forumType = 10);
// The ids `first` .. `first + count - 1`.
std::vector<int64_t> idRange(int64_t first, int count);
// The parameters a request sent besides "ts" and "sign", in order.
std::vector<std::pair<std::string, std::string>> sentParameters(const testing_support::RecordedRequest& request);

// The section screens inside a tab's navigation container.
class SectionScreenTest : public forum_testing::ForumScreenTest {
protected:
    void SetUp() override;
    // Shows the screen as the root of a tab's navigation container and keeps it.
    void show(std::shared_ptr<ui::ViewController> screen);
    // The navigation container of the screen shown last.
    ui::NavigationController& nav();
    // Taps the custom view of the right bar button item `index` of a screen.
    void tapRightItem(ui::ViewController& screen, size_t index);
    // The screen on top of the shown tab's stack.
    std::shared_ptr<ui::ViewController> topScreen();
    // The topic page on top of the stack, or null.
    std::shared_ptr<ForumDetailViewController> shownTopic();
    // Scrolls a table to its end and pulls up past the footer.
    void pullUp(ui::TableView& table);
    // Pulls a table down past its header.
    void pullDown(ui::TableView& table);

    std::shared_ptr<ui::ViewController> shown;
};

}  // namespace sections_testing
