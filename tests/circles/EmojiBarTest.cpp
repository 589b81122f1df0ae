#include <gtest/gtest.h>

#include <algorithm>

#include "circles/compose/PostTopicViewController.h"
#include "circles/compose/QSEmojiToolBar.h"
#include "foundation/input/TextLimit.h"
#include "foundation/screens/NqNavigationController.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextUtil.h"
#include "platform/ui/Window.h"
#include "tests/circles/ForumScreenTest.h"

using namespace forum_testing;

namespace {

// The bar as the topic composer uses it: above the keyboard of the title and the text.
class EmojiBarTest : public ForumScreenTest {
protected:
    void SetUp() override
    {
        ForumScreenTest::SetUp();
        ui::Screen::setBounds({0, 0, 375, 667});
        auto opener = std::make_shared<ui::ViewController>();
        showInTab(opener);
        composer = std::make_shared<PostTopicViewController>();
        composer->mostImgsCount = 6;
        composer->menuTitleArr = {"你的月亮我的心"};
        opener->presentViewController(NqNavigationController::create(composer), true);
        driver.settle();
        bar = composer->emojiToolBar();
    }
    // Opens the panel from the bar over `input`.
    std::shared_ptr<QSEmojiChangeView> openPanel(ui::View& input)
    {
        driver.tap(input);
        driver.settle();
        EXPECT_TRUE(driver.isVisible(*bar->btnEmojiToolBarChange)) << driver.dump();
        driver.tap(*bar->btnEmojiToolBarChange);
        driver.settle();
        return bar->emojiChangeView();
    }
    const std::string& face(size_t index) { return bar->emojiChangeView()->faceView->faces().at(index); }

    std::shared_ptr<PostTopicViewController> composer;
    std::shared_ptr<QSEmojiToolBar> bar;
};

TEST_F(EmojiBarTest, ThePanelTakesTheKeyboardsPlaceAndFacesJoinTheText)
{
    auto panel = openPanel(*composer->titleField);
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_EQ(panel->superview(), composer->view().get());
    EXPECT_DOUBLE_EQ(panel->y(), 667 - 64 - 244);
    EXPECT_DOUBLE_EQ(panel->height(), 244);
    EXPECT_DOUBLE_EQ(panel->faceView->y(), 44);
    EXPECT_DOUBLE_EQ(panel->faceView->height(), 200);
    EXPECT_EQ(bar->maxNumber, 30);

    driver.tap(*panel->faceView->faceButton(1));
    driver.tap(*panel->faceView->faceButton(0));
    EXPECT_EQ(composer->titleField->text(), face(1) + face(0));
    // The grid's send button does nothing.
    driver.tap(*panel->faceView->sendButton());
    EXPECT_EQ(composer->titleField->text(), face(1) + face(0));

    // Faces alone re-check publishing, whichever input they went to.
    EXPECT_FALSE(composer->postItem->isEnabled());
    auto contentPanel = openPanel(*composer->textView_content);
    EXPECT_EQ(contentPanel, panel);
    EXPECT_EQ(composer->textView_content->text(), "");
    EXPECT_EQ(bar->maxNumber, 1000);
    driver.tap(*panel->faceView->faceButton(2));
    EXPECT_EQ(composer->textView_content->text(), face(2));
    EXPECT_TRUE(composer->postItem->isEnabled());
    // The counter waits for the next typed change.
    EXPECT_EQ(composer->label_num->text(), "0/1000");

    // "Done" slides the panel out of sight; it stays in the view.
    driver.tap(*driver.findAll("Done").back());
    driver.settle();
    EXPECT_DOUBLE_EQ(panel->y(), 667);
    EXPECT_EQ(panel->superview(), composer->view().get());
}

TEST_F(EmojiBarTest, TheKeyboardButtonBringsTheKeyboardBackAndTypingSlidesThePanelAway)
{
    auto panel = openPanel(*composer->textView_content);
    driver.tap(*panel->btnEmojiChange);
    driver.settle();
    EXPECT_FALSE(panel->superview());
    EXPECT_TRUE(composer->textView_content->isFirstResponder());
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());

    // A panel left on screen slides down when the title begins editing.
    panel = openPanel(*composer->textView_content);
    EXPECT_DOUBLE_EQ(panel->y(), 667 - 64 - 244);
    ui::clearRecordedAnimations();
    driver.tap(*composer->titleField);
    driver.settle();
    EXPECT_DOUBLE_EQ(panel->y(), 667);
    EXPECT_TRUE(std::any_of(ui::recordedAnimations().begin(), ui::recordedAnimations().end(),
                            [](const ui::AnimationRecord& r) { return r.duration == 0.2; }));
    EXPECT_EQ(bar->textFiled(), composer->titleField);

    // "Done" on the keyboard's bar closes the keyboard.
    driver.tap(*driver.findAll("Done").front());
    driver.settle();
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
}

TEST_F(EmojiBarTest, TheLimitCountsTheFaceBeforeItGoesIn)
{
    struct Case {
        size_t length;
        bool taken;
    };
    // A face is one character (two units), as typing counts it: 29 letters end at 30 with it; 30 are full.
    for (const Case c : {Case{28, true}, Case{29, true}, Case{30, false}, Case{31, false}}) {
        SCOPED_TRACE(c.length);
        clearHints();
        composer->titleField->setText(std::string(c.length, 'a'));
        auto panel = openPanel(*composer->titleField);
        ASSERT_EQ(ui::utf16Length(face(0)), 2u);
        driver.tap(*panel->faceView->faceButton(0));
        EXPECT_EQ(composer->titleField->text(), std::string(c.length, 'a') + (c.taken ? face(0) : ""));
        if (c.taken) {
            EXPECT_LE(characterCount(composer->titleField->text()), 30u);
        }
        EXPECT_EQ(hints(), c.taken ? std::vector<std::string>{} : std::vector<std::string>{"最多只能输入30字"});
    }
    // The content's limit of 1000 the same way.
    clearHints();
    composer->textView_content->setText(std::string(1000, 'a'));
    auto panel = openPanel(*composer->textView_content);
    driver.tap(*panel->faceView->faceButton(0));
    EXPECT_EQ(composer->textView_content->text(), std::string(1000, 'a'));
    EXPECT_EQ(hints(), std::vector<std::string>{"最多只能输入1000字"});
}

TEST_F(EmojiBarTest, DeleteTakesTheLastWholeCharacter)
{
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    };
    const Case cases[] = {
        {"a face of the grid", "早安" + std::string("😷"), "早安"},
        {"a joined family of several code points", "家👨‍👩‍👧", "家"},
        {"an emoji with its skin tone", "好👍🏽", "好"},
        {"a Chinese character", "早安", "早"},
        {"a plain letter", "ab", "a"},
        {"nothing", "", ""},
    };
    auto panel = openPanel(*composer->textView_content);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        composer->textView_content->setText(c.before);
        composer->postItem->setEnabled(true);
        driver.tap(*panel->faceView->deleteButton());
        EXPECT_EQ(composer->textView_content->text(), c.after);
        // Every deletion is reported, from an empty text too: without a title publishing is off again.
        EXPECT_FALSE(composer->postItem->isEnabled());
    }
}

}  // namespace
