/*
 * Renders chat rows and the input bar to PNG files. Each picture is checked only for existing and
 * being 750 pixels wide; the visual check is left to the eye. model() builds one message model per
 * body type. The test stacks five rows per side on a cleared screen, then swaps them for a bar,
 * taps it through its modes and renders after each settle.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "chat/views/DXMessageToolBar.h"
#include "chat/views/EMChatViewCell.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Render.h"
#include "tests/platform/ui/UiTest.h"

namespace {

using ChatViewsRenderTest = ui_test::UiTest;

// Types 1 to 5 each fill the one field their row uses. messageType alternates by type % 2, and the
// read acknowledgement is set only on the sender's side.
MessageModelPtr model(int type, bool sender, int messageType)
{
    auto m = std::make_shared<MessageModel>();
    m->type = type;
    m->isSender = sender;
    m->messageType = messageType;
    m->nickName = "小红";
    m->message = std::make_shared<platform::ImMessage>();
    m->message->deliveryState = platform::ImDeliveryStateDelivered;
    m->message->isReadAcked = sender;
    switch (type) {
    case 1: m->content = sender ? "看看 www.example.cn 这个" : "/[##]/周末一般做什么？"; break;
    case 2: m->size = {400, 300}; break;
    case 3: m->size = {300, 400}; break;
    case 4: m->address = "滨江路 88 号"; break;
    case 5: m->time = 12; break;
    }
    return m;
}

std::string folder()
{
    // Pictures go to LUNAVY_SNAPSHOT_DIR when it is set, and to the system temp folder otherwise.
    const char* dir = std::getenv("LUNAVY_SNAPSHOT_DIR");
    return dir ? dir : std::filesystem::temp_directory_path().string();
}

void checkPicture(const std::string& path)
{
    auto picture = platform::Image::fromFile(path);
    ASSERT_TRUE(picture) << path;
    // 750 is twice the 375-point width that every view here is laid out in.
    EXPECT_EQ(picture->pixelWidth(), 750);
    // Without the variable the picture is deleted once checked, so runs leave no files behind.
    if (!std::getenv("LUNAVY_SNAPSHOT_DIR")) {
        std::filesystem::remove(path);
    }
}

// One row of each body kind on both sides, then the input bar in each mode;
// the pictures go to $LUNAVY_SNAPSHOT_DIR when set (for a look by eye).
TEST_F(ChatViewsRenderTest, RowsOfEveryKindAndTheBarInEachMode)
{
    auto screen = std::make_shared<ui::ViewController>();
    show(screen);
    auto& root = *screen->view();
    root.setBackgroundColor(platform::Color::rgb(235, 235, 235));
    for (bool sender : {false, true}) {
        // Rows from the previous side are removed first, so each picture shows one side only.
        while (!root.subviews().empty()) {
            root.subviews().back()->removeFromSuperview();
        }
        double y = 20;
        for (int type = 1; type <= 5; ++type) {
            auto m = model(type, sender, type % 2);
            auto cell = EMChatViewCell::create(m, EMChatViewCell::cellIdentifierForMessageModel(*m));
            // Row height comes from the model alone; no table and an empty index path are passed.
            const double h = EMChatViewCell::tableViewHeightForRowAtIndexPath(nullptr, {}, *m);
            cell->setFrame(ui::Rect(0, y, 375, h));
            cell->setBackgroundColor(platform::Color::clear());
            cell->setMessageModel(m);
            root.addSubview(cell);
            y += h;
        }
        driver.settle();
        const std::string path = folder() + (sender ? "/chat_rows_sent.png" : "/chat_rows_received.png");
        ASSERT_TRUE(ui::renderScreenToPng(path));
        checkPicture(path);
    }
    while (!root.subviews().empty()) {
        root.subviews().back()->removeFromSuperview();
    }
    auto bar = std::make_shared<DXMessageToolBar>(ui::Rect(0, root.height() - 46, 375, 46));
    root.addSubview(bar);
    driver.settle();
    // Taps accumulate, so each mode is entered from the one before. "more" opens over the emoji
    // panel, and "voice" closes it.
    const std::vector<std::pair<std::string, std::shared_ptr<ui::Button>>> modes = {
        {"idle", nullptr}, {"emoji", bar->faceButton}, {"more", bar->moreButton}, {"voice", bar->styleChangeButton}};
    for (const auto& [name, button] : modes) {
        if (button) {
            driver.tap(*button);
        }
        driver.settle();
        const std::string path = folder() + "/chat_bar_" + name + ".png";
        ASSERT_TRUE(ui::renderScreenToPng(path));
        checkPicture(path);
    }
    // Voice mode hides the input, so typing waits until a style tap has brought the input back.
    driver.tap(*bar->styleChangeButton);  // back to typing
    driver.settle();
    driver.type(*bar->inputTextView, "你好，周末有空吗😁");
    driver.settle();
    const std::string path = folder() + "/chat_bar_typing.png";
    ASSERT_TRUE(ui::renderScreenToPng(path));
    checkPicture(path);
}

}  // namespace
