/*
 * Drives the chat input bar end to end. Each test builds a bar pinned to the bottom of a shown
 * screen, attaches a BarOwner as its delegate, and then works the bar through the UI driver (taps,
 * typing, held touches) or by calling its methods directly. BarOwner keeps every delegate call as
 * data, so tests compare whole sequences of heights, sent texts and voice events. setText imitates
 * typing: it sets the text and then fires the change callback, and that callback is what makes the
 * bar remeasure. The tests depend on SetUp's order, which puts the bar in the view tree and
 * settles it before anything is measured.
 */
#include <gtest/gtest.h>

#include "chat/views/DXMessageToolBar.h"
#include "platform/ui/Device.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextUtil.h"
#include "tests/platform/ui/UiTest.h"

namespace {

// Delegate that only records. Frame changes go to heights, sent texts to sent, and style and voice
// events to log. Each voice entry is tagged with the overlay's state at the moment of the call.
class BarOwner : public DXMessageToolBarDelegate {
public:
    void didChangeFrameToHeight(double h) override { heights.push_back(h); }
    void didStyleChangeToRecord(bool record) override { log.push_back(record ? "style:record" : "style:text"); }
    void didSendText(const std::string& text) override { sent.push_back(text); }
    void didStartRecordingVoiceAction(ui::View* v) override { log.push_back("start" + overlay(v)); }
    void didCancelRecordingVoiceAction(ui::View* v) override { log.push_back("cancel" + overlay(v)); }
    void didFinishRecoingVoiceAction(ui::View* v) override { log.push_back("finish" + overlay(v)); }
    void didDragOutsideAction(ui::View* v) override { log.push_back("outside" + overlay(v)); }
    void didDragInsideAction(ui::View* v) override { log.push_back("inside" + overlay(v)); }
    // The overlay's state as the owner sees it when told.
    static std::string overlay(ui::View* v)
    {
        // Any view that is not a DXRecordView gives "", so a plain overlay logs bare event names.
        // A DXRecordView gives, for example, "[timing,shown]" while its recorder runs and it sits
        // in a view tree.
        auto* r = dynamic_cast<DXRecordView*>(v);
        return r ? std::string(r->isTiming() ? "[timing," : "[stopped,") + (r->superview() ? "shown]" : "gone]") : "";
    }
    std::vector<double> heights;
    std::vector<std::string> sent;
    std::vector<std::string> log;
};

class ChatToolBarTest : public ui_test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        screen = std::make_shared<ui::ViewController>();
        show(screen);
        // H is the screen height. The bar starts 46 tall with its bottom at H, and the growth test
        // checks that this bottom never moves.
        H = screen->view()->height();
        bar = std::make_shared<DXMessageToolBar>(ui::Rect(0, H - 46, 375, 46));
        owner = std::make_shared<BarOwner>();
        bar->setDelegate(owner);
        screen->view()->addSubview(bar);
        // Settling runs the first layout pass, so the frames the tests read are final.
        driver.settle();
    }
    void setText(const std::string& text)
    {
        // Setting the text alone does not fire the change callback. The helper calls
        // textViewDidChange itself, and that is where the bar remeasures and resizes.
        bar->inputTextView->setText(text);
        bar->textViewDidChange(*bar->inputTextView);
    }
    // faceView is held as a base view; the static cast assumes the bar always builds a DXFaceView.
    DXFaceView& faces() { return static_cast<DXFaceView&>(*bar->faceView); }
    double H = 0;
    std::shared_ptr<ui::ViewController> screen;
    std::shared_ptr<DXMessageToolBar> bar;
    std::shared_ptr<BarOwner> owner;
};

TEST_F(ChatToolBarTest, MeasuresAndLimits)
{
    // A bar asked for 30 points is raised to the default 46. A later 10-point frame is raised
    // again, so 46 is a floor on every frame set, not only at construction.
    DXMessageToolBar low(ui::Rect(0, 0, 320, 30));
    EXPECT_EQ(low.height(), 46);
    low.setFrame(ui::Rect(0, 0, 320, 10));
    EXPECT_EQ(low.height(), 46);
    EXPECT_EQ(DXMessageToolBar::defaultHeight(), 46);
    // The text-input height limit is capped: asking for 300 leaves 200.
    low.setMaxTextInputViewHeight(300);
    EXPECT_EQ(low.maxTextInputViewHeight(), 200);
    EXPECT_EQ(bar->styleChangeButton->frame(), ui::Rect(8, 5, 36, 36));
    EXPECT_EQ(bar->moreButton->frame(), ui::Rect(375 - 44, 5, 36, 36));
    EXPECT_EQ(bar->faceButton->frame(), ui::Rect(375 - 88, 5, 36, 36));
    // The input sits between the style button (x 8, width 36) and the face button. It starts at 50
    // and is 375 - 148 = 227 wide, so it ends at 277, which is 10 points before the face button at
    // 375 - 88 = 287.
    EXPECT_EQ(bar->inputTextView->frame(), ui::Rect(50, 5, 375 - 148, 36));
    // The talk button shares the input's frame and starts hidden, because the bar opens in text
    // mode.
    EXPECT_EQ(bar->recordButton->frame(), bar->inputTextView->frame());
    EXPECT_TRUE(bar->recordButton->isHidden());
    EXPECT_EQ(bar->faceView->frame().size, ui::Size(375, 200));
    EXPECT_EQ(bar->moreView->height(), 122);
    EXPECT_EQ(bar->recordView->frame(), ui::Rect(90, 130, 140, 140));
    EXPECT_EQ(bar->inputTextView->placeHolder(), "输入新消息");
}

TEST_F(ChatToolBarTest, GrowsWithItsTextUpToTheLimitAndBack)
{
    // bottom and start are read before any typing. Each step below must keep the same bottom, so
    // the bar grows upward.
    const double bottom = bar->bottom();
    const double start = bar->previousTextViewContentHeight;
    std::string text;
    bool grew = false;
    for (int i = 0; i < 12; ++i) {
        text += "第" + std::to_string(i) + "行很长很长的一行字写满了整个输入框的宽度啊";
        setText(text);
        // Expected input height is the measured content height clamped to 36..200. With start at
        // 36 and a measurement of 120, the bar must be 46 + 120 - 36 = 130 tall.
        const double h = std::min(std::max(bar->getTextViewContentH(*bar->inputTextView), 36.0), 200.0);
        EXPECT_EQ(bar->height(), 46 + h - start) << i;
        EXPECT_EQ(bar->bottom(), bottom);
        // The input keeps a 5-point margin above and below inside the toolbar strip.
        EXPECT_EQ(bar->inputTextView->height(), bar->toolbarView->height() - 10);
        EXPECT_EQ(bar->styleChangeButton->bottom(), bar->toolbarView->height() - 5) << "buttons stay at the bottom";
        grew = grew || h > 36;
    }
    EXPECT_TRUE(grew);
    // Twelve long lines overrun the cap, so the stored height ends at the 200 limit, and the
    // owner's last reported height matches the bar.
    EXPECT_EQ(bar->previousTextViewContentHeight, 200);
    EXPECT_EQ(owner->heights.back(), bar->height());
    // Clearing goes back to the one-line height the bar was built with.
    setText("");
    // The max with 36 covers a starting content height that measured under the one-line minimum.
    EXPECT_EQ(bar->previousTextViewContentHeight, std::max(36.0, start));
    EXPECT_EQ(bar->height(), 46 + std::max(36.0, start) - start);
}

TEST_F(ChatToolBarTest, ReturnKeySendsAndNeverInsertsALineEnd)
{
    // The tap makes the input first responder, so the driver's Return key is routed to it.
    driver.tap(*bar->inputTextView);
    driver.type(*bar->inputTextView, "你好😁");
    driver.pressReturn(*bar->inputTextView);
    // Return sends the exact typed text, emoji included, then empties the input and resets the
    // remembered content height to one line.
    EXPECT_EQ(owner->sent, std::vector<std::string>{"你好😁"});
    EXPECT_EQ(bar->inputTextView->text(), "");
    EXPECT_EQ(bar->inputTextView->text().find('\n'), std::string::npos);
    EXPECT_EQ(bar->previousTextViewContentHeight, std::max(36.0, bar->getTextViewContentH(*bar->inputTextView)));
    // The face panel's send key: nothing with an empty input, the text otherwise.
    faces().sendButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // The count stays at 1, because an empty input sends nothing.
    EXPECT_EQ(owner->sent.size(), 1u);
    // Face 11 appends "🙄" to the empty input; the send key then sends it and clears the input.
    faces().faceButton(11)->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    faces().sendButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(owner->sent, (std::vector<std::string>{"你好😁", "🙄"}));
    EXPECT_EQ(bar->inputTextView->text(), "");
}

TEST_F(ChatToolBarTest, ABlankMessageIsNotSentByReturnOrTheSendKey)
{
    driver.tap(*bar->inputTextView);
    // Every string in this list must count as blank. Neither Return nor the send key may send it,
    // clear it, or take focus from the input.
    for (const std::string blank : {"   ", "\u3000", " \u2028 ", "\u200F\u200E\u200F", "\u2060\uFEFF\t"}) {
        SCOPED_TRACE("[" + blank + "]");
        setText(blank);
        driver.pressReturn(*bar->inputTextView);
        faces().sendButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        EXPECT_TRUE(owner->sent.empty());
        EXPECT_EQ(bar->inputTextView->text(), blank) << "what was typed stays";
        EXPECT_TRUE(bar->inputTextView->isFirstResponder());
    }
    // The blank check looks at the whole text: spaces around a real character are kept in what is
    // sent.
    setText(" 好 ");
    driver.pressReturn(*bar->inputTextView);
    EXPECT_EQ(owner->sent, std::vector<std::string>{" 好 "});
}

TEST_F(ChatToolBarTest, FacesAppendAndDeleteTakesWholeCharacters)
{
    // thumb must be removed by one delete, as the "x" + thumb case checks.
    const std::string thumb = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";
    struct Case {
        std::string before, after;
    };
    // A trailing panel face goes in one step; so does any other whole
    // character, an emoji outside the panel included.
    for (const Case& c : {Case{"你😁", "你"}, Case{"😁你", "😁"}, Case{"a😀", "a"}, Case{"x" + thumb, "x"},
                          Case{"", ""}, Case{"ab", "a"}}) {
        setText(c.before);
        // The delete key removes the last whole character; on an empty input it leaves the text
        // empty.
        faces().deleteButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        EXPECT_EQ(bar->inputTextView->text(), c.after) << c.before;
    }
    setText("a");
    bar->selectedFacialView(nullptr, false);  // an empty face counts as delete
    EXPECT_EQ(bar->inputTextView->text(), "");
    // Faces append in tap order: button 1 then button 0 gives "😁😷".
    faces().faceButton(1)->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    faces().faceButton(0)->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(bar->inputTextView->text(), "😁😷");
}

TEST_F(ChatToolBarTest, ModesOfTheThreeButtonsAndTheKeyboard)
{
    const double bottom = bar->bottom();
    driver.tap(*bar->inputTextView);
    driver.settle();
    // The keyboard height is read after settling, because it is known only once the keyboard has
    // come up.
    const double keyboard = ui::Keyboard::shared().height();
    EXPECT_TRUE(bar->inputTextView->isFirstResponder());
    // With the keyboard up, the bar's height includes it (46 + keyboard) while its bottom stays
    // put.
    EXPECT_EQ(bar->height(), 46 + keyboard);

    // Emoji panel replaces the keyboard.
    driver.tap(*bar->faceButton);
    driver.settle();
    EXPECT_TRUE(bar->faceButton->isSelected());
    EXPECT_FALSE(bar->inputTextView->isFirstResponder());
    // activityButtomView names the panel in use. The face panel sits under the 46-point strip at y
    // 46, and the bar becomes 46 + 200 tall.
    EXPECT_EQ(bar->activityButtomView, bar->faceView);
    EXPECT_EQ(bar->height(), 46 + 200);
    EXPECT_EQ(bar->bottom(), bottom);
    EXPECT_EQ(bar->faceView->y(), 46);

    // Tapping the input brings the keyboard back and removes the panel.
    driver.tap(*bar->inputTextView);
    driver.settle();
    EXPECT_FALSE(bar->faceButton->isSelected());
    EXPECT_EQ(bar->activityButtomView, nullptr);
    // Giving focus back takes the panel out of the view tree, not just out of sight.
    EXPECT_EQ(bar->faceView->superview(), nullptr);
    EXPECT_EQ(bar->height(), 46 + keyboard);

    // More panel, then the emoji panel over it.
    driver.tap(*bar->moreButton);
    driver.settle();
    EXPECT_EQ(bar->activityButtomView, bar->moreView);
    EXPECT_EQ(bar->height(), 46 + 122);
    driver.tap(*bar->faceButton);
    driver.settle();
    // Opening the face panel over the more panel deselects the more button and detaches the more
    // view, so a single panel is mounted.
    EXPECT_FALSE(bar->moreButton->isSelected());
    EXPECT_EQ(bar->activityButtomView, bar->faceView);
    EXPECT_EQ(bar->moreView->superview(), nullptr);

    // Voice mode closes the panel, empties the input and shows the talk button.
    setText("草稿");
    // Entering voice mode drops the draft. The bar shrinks to 46 with no panel, and the talk
    // button replaces the input.
    driver.tap(*bar->styleChangeButton);
    driver.settle();
    EXPECT_TRUE(bar->styleChangeButton->isSelected());
    EXPECT_FALSE(bar->faceButton->isSelected());
    EXPECT_EQ(bar->activityButtomView, nullptr);
    EXPECT_EQ(bar->height(), 46);
    EXPECT_EQ(bar->inputTextView->text(), "");
    EXPECT_FALSE(bar->recordButton->isHidden());
    EXPECT_TRUE(bar->inputTextView->isHidden());
    EXPECT_TRUE(driver.hasText("按住 说话"));

    // From voice mode the emoji button opens its panel and the input again.
    driver.tap(*bar->faceButton);
    driver.settle();
    EXPECT_FALSE(bar->styleChangeButton->isSelected());
    EXPECT_TRUE(bar->recordButton->isHidden());
    EXPECT_EQ(bar->activityButtomView, bar->faceView);
    // Two style taps: the first enters voice mode, the second goes back to typing.
    driver.tap(*bar->styleChangeButton);
    driver.settle();
    driver.tap(*bar->styleChangeButton);  // back to typing: the keyboard comes up
    driver.settle();
    EXPECT_TRUE(bar->inputTextView->isFirstResponder());
    EXPECT_FALSE(bar->inputTextView->isHidden());
    EXPECT_EQ(bar->height(), 46 + keyboard);
    // Leaving voice mode through the face button sends no style change, so the log holds record,
    // record, then text from the last style tap.
    EXPECT_EQ(owner->log, (std::vector<std::string>{"style:record", "style:record", "style:text"}));

    // More deselected goes back to the keyboard; endEditing closes everything.
    driver.tap(*bar->moreButton);
    driver.settle();
    // The second tap on the more button deselects it, which gives focus back to the input.
    driver.tap(*bar->moreButton);
    driver.settle();
    EXPECT_TRUE(bar->inputTextView->isFirstResponder());
    // endEditing drops both keyboard and panel. The bar ends at 46 with its bottom where it began,
    // and the owner's last height is 46.
    bar->endEditing(true);
    driver.settle();
    EXPECT_EQ(bar->height(), 46);
    EXPECT_FALSE(bar->isShowButtomView());
    EXPECT_EQ(bar->bottom(), bottom);
    EXPECT_EQ(owner->heights.back(), 46);
}

TEST_F(ChatToolBarTest, HoldToTalkSequences)
{
    driver.tap(*bar->styleChangeButton);
    driver.settle();
    // Clearing the log removes the style entry, leaving only hold-to-talk events.
    owner->log.clear();
    auto overlay = std::static_pointer_cast<DXRecordView>(bar->recordView);
    // The bar does not show its overlay itself; place() does what the chat screen would. That is
    // why each "start" entry reads "gone".
    auto place = [&] { screen->view()->addSubview(overlay); };  // the chat screen shows it

    // Down, out, in, up inside: finishes.
    driver.holdDown(*bar->recordButton);
    place();
    // A 200-point upward drag moves the touch outside the button and switches the overlay's hint.
    // Dragging back to the origin restores the hint.
    driver.dragHeld({0, -200});
    EXPECT_EQ(overlay->textLabel()->text(), "松开手指，取消发送");
    driver.dragHeld({0, 0});
    EXPECT_EQ(overlay->textLabel()->text(), "手指上滑，取消发送");
    // Releasing inside finishes. The owner is told after timing stops but while the overlay is
    // still shown, and the overlay is removed afterwards.
    driver.releaseHeld();
    EXPECT_EQ(overlay->superview(), nullptr);
    // Down, out, up outside: cancels, told before the overlay stops.
    driver.holdDown(*bar->recordButton);
    place();
    driver.dragHeld({0, -200});
    // Releasing outside cancels. As the cancel entry shows, the owner is told while the overlay is
    // still timing.
    driver.releaseHeld();
    EXPECT_EQ(owner->log, (std::vector<std::string>{
                              "start[timing,gone]", "outside[timing,shown]", "inside[timing,shown]",
                              "finish[stopped,shown]", "start[timing,gone]", "outside[timing,shown]",
                              "cancel[timing,shown]"}));
    EXPECT_FALSE(overlay->isTiming());
    EXPECT_EQ(overlay->superview(), nullptr);

    // Cancelling the touch stops and removes the overlay without telling the owner.
    driver.holdDown(*bar->recordButton);
    place();
    owner->log.clear();
    bar->cancelTouchRecord();
    EXPECT_FALSE(overlay->isTiming());
    EXPECT_EQ(overlay->superview(), nullptr);
    EXPECT_TRUE(owner->log.empty());
    // The driver still holds the touch, so it is released; the log is not checked after this.
    driver.releaseHeld();
}

TEST_F(ChatToolBarTest, AnotherOverlayIsOnlyToldAndRemoved)
{
    auto other = std::make_shared<DXMessageToolBar>(ui::Rect(0, H - 300, 375, 46));
    auto plain = std::make_shared<ui::View>(ui::Rect(0, 0, 10, 10));
    // With a plain View as overlay, overlay() yields "", so the log holds bare names. The bar
    // still takes that view out of the tree after finishing.
    other->setRecordView(plain);
    other->setDelegate(owner);
    screen->view()->addSubview(other);
    screen->view()->addSubview(plain);
    // The touch handlers are called directly, with no driver touch behind them.
    other->recordButtonTouchDown();
    other->recordButtonTouchUpInside();
    EXPECT_EQ(owner->log, (std::vector<std::string>{"start", "finish"}));
    EXPECT_EQ(plain->superview(), nullptr);
}

TEST_F(ChatToolBarTest, PlaceholderCutsWholeCharactersByDeviceIdiom)
{
    const std::string thumb = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";
    std::string forty;
    for (int i = 0; i < 40; ++i) {
        // forty is 40 characters, and the 25th (index 24) is thumb.
        forty += i == 24 ? thumb : "字";
    }
    XHMessageTextView view(ui::Rect(0, 0, 200, 36));
    view.setPlaceHolder(forty);
    std::string first25;
    for (int i = 0; i < 24; ++i) {
        first25 += "字";
    }
    // On a phone the placeholder is cut to 25 whole characters plus "...", and thumb, as the 25th,
    // is kept whole.
    EXPECT_EQ(view.placeHolder(), first25 + thumb + "...") << "the skin tone stays with its hand";
    view.setPlaceHolder("  " + std::string(40, 'a'));
    // The cut comes before leading spaces are dropped. The first 25 characters are two spaces and
    // 23 'a', and only the 23 'a' remain.
    EXPECT_EQ(view.placeHolder(), std::string(23, 'a') + "...");
    EXPECT_EQ(XHMessageTextView::maxCharactersPerLine(), 33u);
    // At 33 characters per line, 66 characters count as 3 lines, one more than 66 / 33. On the
    // pad, at 109 per line, the same text is 1 line.
    EXPECT_EQ(XHMessageTextView::numberOfLinesForMessage(std::string(66, 'a')), 3u);
    ui::Device::setUserInterfaceIdiom(ui::UserInterfaceIdiom::Pad);
    EXPECT_EQ(XHMessageTextView::maxCharactersPerLine(), 109u);
    view.setPlaceHolder(forty);
    // On the pad the 40-character placeholder is not cut.
    EXPECT_EQ(view.placeHolder(), forty);
    EXPECT_EQ(XHMessageTextView::numberOfLinesForMessage(std::string(66, 'a')), 1u);
}

}  // namespace
