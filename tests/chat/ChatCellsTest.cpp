/*
 * Checks the chat message cells and their bubble views: reuse identifiers, bubble and row sizes,
 * frames on both sides, card hints, send states, avatar routing, tap events, link styling,
 * card-prefix stripping and the voice bubble. Models come from makeModel. The fixture's place lays
 * a cell out inside a screen that is the root of a navigation controller. Every router event a
 * cell sends reaches CatchingScreen, whose events vector the tests read in arrival order. TearDown
 * resets the routes, so a profile route filled by one test is gone before the next one runs.
 */
#include <gtest/gtest.h>

#include <any>

#include "chat/views/ChatRouterEvents.h"
#include "chat/views/EMChatBubbleViews.h"
#include "chat/views/EMChatViewCell.h"
#include "foundation/routes/ScreenRoutes.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/TextMeasure.h"
#include "platform/ui/NavigationController.h"
#include "tests/platform/ui/UiTest.h"

namespace {

using platform::Size;

// Builds a received or sent model with a delivered platform message attached, so the send-state
// code always finds a message to read. type selects the body kind the identifier test checks: 1
// text, 2 image, 3 video, 4 location, 5 audio, and anything else gets no body suffix. The nickname
// and pomar are fixed for every model.
MessageModelPtr makeModel(int type, bool sender, int messageType = 0, const std::string& content = "")
{
    auto m = std::make_shared<MessageModel>();
    m->type = type;
    m->isSender = sender;
    m->messageType = messageType;
    m->content = content;
    m->nickName = "小明";
    m->pomar = "1001";
    m->message = std::make_shared<platform::ImMessage>();
    m->message->deliveryState = platform::ImDeliveryStateDelivered;
    return m;
}

// Height of the text in the 14-point system font, wrapped by character at 200 points with no
// height limit. The row-height cases rebuild the expected cell height from this measure.
double textHeight(const std::string& text)
{
    return platform::measureText(text, platform::Font::systemFont(14), {200, platform::kUnlimitedTextExtent},
                                 platform::LineBreakMode::CharWrap)
        .height;
}

// The chat screen stand-in: catches every router event.
class CatchingScreen : public ui::ViewController {
public:
    // Keeps each event's name and user info in arrival order. Tests clear this vector before a tap
    // or index into it afterwards.
    void routerEventWithName(const std::string& name, const ui::RouterUserInfo& userInfo) override
    {
        events.push_back({name, userInfo});
    }
    std::vector<std::pair<std::string, ui::RouterUserInfo>> events;
};

// The profile page a filled route hands back. It reports the class name the profile route expects
// and keeps the pomar id that an avatar tap passes through setPomarId.
class AvatarProfile : public ui::ViewController, public routes::OtherPeopleViewController {
public:
    std::string className() const override { return "OtherPeopleViewController"; }
    void setPomarId(const std::string& pomarId) override { pomar = pomarId; }
    std::string pomar;
};

class ChatCellsTest : public ui_test::UiTest {
protected:
    // The catching screen is the navigation root, so anything an avatar tap pushes becomes nav's
    // top view controller and the test can compare against it.
    void SetUp() override
    {
        UiTest::SetUp();
        screen = std::make_shared<CatchingScreen>();
        nav = std::make_shared<ui::NavigationController>(screen);
        show(nav);
    }
    void TearDown() override
    {
        // Routes are reset before the base teardown, so no factory filled by a test outlives it.
        routes::resetAll();
        UiTest::TearDown();
    }
    // A cell of the screen's width placed in the screen, laid out for the model.
    std::shared_ptr<EMChatViewCell> place(const MessageModelPtr& m, double y = 100)
    {
        // The frame height comes from the class method called with a null table. The model is set
        // after the frame, so layout uses the 375-point width. The model is set a second time even
        // though create already received it, and settle then runs the pending layout.
        auto cell = EMChatViewCell::create(m, EMChatViewCell::cellIdentifierForMessageModel(*m));
        cell->setFrame(ui::Rect(0, y, 375, EMChatViewCell::tableViewHeightForRowAtIndexPath(nullptr, {}, *m)));
        cell->setMessageModel(m);
        screen->view()->addSubview(cell);
        driver.settle();
        return cell;
    }
    std::shared_ptr<CatchingScreen> screen;
    std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(ChatCellsTest, ReuseIdentifiersBySideAndBodyKind)
{
    // Types 6 and 0 have no body suffix and fall back to the side alone.
    const std::vector<std::tuple<int, bool, std::string>> cases = {
        {1, false, "MessageCellReceiverText"}, {2, true, "MessageCellSenderImage"},
        {3, false, "MessageCellReceiverVideo"}, {4, true, "MessageCellSenderLocation"},
        {5, false, "MessageCellReceiverAudio"}, {6, true, "MessageCellSender"},
        {0, false, "MessageCellReceiver"},
    };
    for (const auto& [type, sender, identifier] : cases) {
        EXPECT_EQ(EMChatViewCell::cellIdentifierForMessageModel(*makeModel(type, sender)), identifier);
    }
    // A received text row from the base class is 58 points high whatever its content.
    EXPECT_EQ(EMChatViewBaseCell::tableViewHeightForRowAtIndexPath(nullptr, {}, *makeModel(1, false)), 58);
}

TEST_F(ChatCellsTest, BubbleSizesAndClassHeights)
{
    struct ImageCase {
        Size size;
        Size bubble;
        double height;
    };
    // Landscape 400x200 gives a 141x76 bubble and portrait 200x400 gives 81x136. A square, or a
    // size with a zero side, gives 141x136. The class height always equals the bubble's height.
    // Image (2) and video (3) share these numbers.
    for (const ImageCase& c : std::vector<ImageCase>{{{400, 200}, {141, 76}, 76},
                                                     {{200, 400}, {81, 136}, 136},
                                                     {{300, 300}, {141, 136}, 136},
                                                     {{0, 0}, {141, 136}, 136},
                                                     {{50, 0}, {141, 136}, 136}}) {
        for (int type : {2, 3}) {
            auto m = makeModel(type, false);
            m->size = c.size;
            auto bubble = EMChatViewCell::bubbleViewForMessageModel(*m);
            bubble->setModel(m);
            EXPECT_EQ(bubble->sizeThatFits({}), c.bubble) << c.size.width << "x" << c.size.height;
            EXPECT_EQ(EMChatViewCell::bubbleViewHeightForMessageModel(*m), c.height);
        }
    }
    // Text: measured on the whole content, 40 points at least, no minimum for the row.
    auto text = makeModel(1, false, 0, "ab");
    EMChatTextBubbleView textBubble;
    textBubble.setModel(text);
    // The bubble's width is the measured width plus 24, and its height is floored at 40 for a
    // one-line text. The class height is the measured height plus 16, with no such floor.
    const Size t = platform::measureText("ab", platform::Font::systemFont(14), {200, 1e9},
                                         platform::LineBreakMode::CharWrap);
    EXPECT_EQ(textBubble.sizeThatFits({}), Size(t.width + 24, 40));
    EXPECT_EQ(EMChatViewCell::bubbleViewHeightForMessageModel(*text), t.height + 16);
    // Voice, location (short and long address), another kind.
    EXPECT_EQ(EMChatAudioBubbleView().sizeThatFits({}), Size(81, 41));
    EXPECT_EQ(EMChatViewCell::bubbleViewHeightForMessageModel(*makeModel(5, true)), 41);
    // The picture is the address's width and 5 points either side (95 at
    // least), the address wrapped at 130 points: the label inside it holds the
    // address's lines whole.
    for (const auto& [address, least, most] : std::vector<std::tuple<std::string, double, double>>{
             {"家", 116, 116},
             {"杭州市西湖区北山街 湖畔咖啡馆", 116, 161},
             {std::string(200, 'W'), 150, 161}}) {
        auto loc = makeModel(4, false);
        loc->address = address;
        auto bubble = std::make_shared<EMChatLocationBubbleView>();
        bubble->setModel(loc);
        const Size size = bubble->sizeThatFits({});
        EXPECT_GE(size.width, least) << address;
        EXPECT_LE(size.width, most) << address;
        EXPECT_EQ(size.height, 111);
        bubble->setFrame(ui::Rect(0, 0, size.width, size.height));
        bubble->layoutIfNeeded();
        const ui::Rect label = bubble->addressLabel->frame();
        const Size lines = platform::measureText(address, EMChatLocationBubbleView::addressFont(), {130, 1e9});
        // The label is at least as wide as the wrapped lines, capped at 130. The 1e-6 slack
        // absorbs floating-point rounding.
        EXPECT_GE(label.width() + 1e-6, std::min(lines.width, 130.0)) << address;
        // The gap from the label's right edge to the picture's right edge is exactly 5 points.
        EXPECT_NEAR(bubble->locationImageView->width() - label.maxX(), 5, 1e-9) << address;
        // The label is tall enough for two lines of the address font, or for the whole address
        // when it needs fewer.
        EXPECT_GE(label.height() + 1e-6,
                  std::min(lines.height, 2 * EMChatLocationBubbleView::addressFont().lineHeight()))
            << "two lines of the address show: " << address;
    }
    EXPECT_EQ(EMChatViewCell::bubbleViewHeightForMessageModel(*makeModel(4, true)), 111);
    // Type 7 gets no bubble view, yet the class still gives it a 50-point height.
    EXPECT_EQ(EMChatViewCell::bubbleViewForMessageModel(*makeModel(7, true)), nullptr);
    EXPECT_EQ(EMChatViewCell::bubbleViewHeightForMessageModel(*makeModel(7, true)), 50);
}

// The bubble picture stretched to any size keeps whole edges: along the top
// and the bottom, between the rounded corners, every point is covered (a
// corner rounder than the stretched column leaves a step where the caps meet).
TEST_F(ChatCellsTest, BubblePicturesStretchWithoutASeam)
{
    // The same bubble picture is drawn for both sides at several sizes, fractional ones included.
    // The canvas has scale 2, so half-point sampling reaches every device pixel.
    for (bool sender : {true, false}) {
        for (const Size size : {Size(141, 76), Size(81, 136), Size(88.5, 136), Size(62.4, 40), Size(97.3, 83.7),
                                Size(210, 300)}) {
            SCOPED_TRACE(std::string(sender ? "sent " : "received ") + std::to_string(size.width) + "x" +
                         std::to_string(size.height));
            auto m = makeModel(2, sender);
            m->size = {400, 300};
            EMChatImageBubbleView bubble;
            bubble.setModel(m);
            auto picture = bubble.backImageView->image();
            ASSERT_TRUE(picture);
            platform::Canvas canvas(size, 2);
            canvas.drawImage(*picture, ui::Rect(0, 0, size.width, size.height), platform::ContentMode::ScaleToFill);
            // The body spans the bubble less the 5-point pointer; its corners are 5 points round.
            const double left = sender ? 0 : 5, right = sender ? size.width - 5 : size.width;
            // The walk stops 6 points short of each body edge to skip the 5-point corners. y 0.25
            // and height less 0.75 land in the first and last device-pixel rows. Alpha of 0.99 or
            // more counts as covered.
            for (double x = left + 6; x < right - 6.5; x += 0.5) {
                for (double y : {0.25, size.height - 0.75}) {
                    ASSERT_GE(canvas.pixelAt({x, y}).a, 0.99) << x << "," << y;
                }
            }
            // And down the sides, between the corners (clear of the pointer).
            for (double y = 6; y < size.height - 6; y += 0.5) {
                // The band between y 12 and 26 is left unchecked.
                if (y > 12 && y < 26) {
                    continue;
                }
                // The side sampled is the one away from the pointer: x 0.25 for sent bubbles,
                // width less 0.75 for received ones.
                const double x = sender ? 0.25 : size.width - 0.75;
                ASSERT_GE(canvas.pixelAt({x, y}).a, 0.99) << x << "," << y;
            }
        }
    }
}

TEST_F(ChatCellsTest, RowHeightsAndFramesOnBothSides)
{
    const std::string longText(120, 'x');
    struct Case {
        int type;
        bool sender;
        int messageType;
        std::string content;
        double height;
        ui::Rect bubbleOrigin;  // only x and y are checked
    };
    // Row height is the text bubble height (measure plus 16) truncated to int, plus 25, floored at
    // 60, plus 8. For example, a measure of 17 gives 33 + 25 = 58, raised to 60, then 68. A
    // received row showing its name is floored at 80 and moves its bubble down from y 13 to 25.
    const double oneLine = std::max(60, int(textHeight("你好") + 16) + 25) + 8;
    const double longRow = std::max(60, int(textHeight(longText) + 16) + 25) + 8;
    // Worked cases: the image row is 80 + 136 + 25 - 80 + 8 = 169. The sent voice row is 74, with
    // its bubble at 375 - 55 - 81 - 5 = 234. The location row is 144, and a named type-7 row is
    // 88.
    const std::vector<Case> cases = {
        {1, false, 0, "你好", oneLine, {60, 13, 0, 0}},
        {1, false, 1, "你好", std::max(80, int(textHeight("你好") + 16) + 25) + 8.0, {60, 25, 0, 0}},
        {1, true, 1, "你好", oneLine, {0, 13, 0, 0}},
        {1, true, 0, longText, longRow, {0, 13, 0, 0}},
        {2, false, 2, "", 80 + 136 + 25 - 80 + 8.0, {60, 25, 0, 0}},
        {5, true, 0, "", 66 + 8.0, {375 - 55 - 81 - 5, 13, 0, 0}},
        {4, false, 0, "", 136 + 8.0, {60, 13, 0, 0}},
        {7, false, 1, "", 80 + 8.0, {0, 0, 0, 0}},
        // A "[" anywhere makes the row 20 taller; the card text is measured with its prefix.
        {1, false, 0, "a[b", std::max(60, int(textHeight("a[b") + 16) + 25) + 28.0, {60, 13, 0, 0}},
    };
    for (const Case& c : cases) {
        auto m = makeModel(c.type, c.sender, c.messageType, c.content);
        // Every case gets a square 100x100 size, so the image case takes the 141x136 bubble. Every
        // case also gets time 3.
        m->size = {100, 100};
        m->time = 3;
        EXPECT_EQ(EMChatViewCell::tableViewHeightForRowAtIndexPath(nullptr, {}, *m), c.height) << c.content;
        auto cell = place(m);
        // The avatar is 50x50 at y 8, at x 5 when received and at 375 - 55 = 320 when sent.
        EXPECT_EQ(cell->headImageView->frame(), ui::Rect(c.sender ? 375 - 55 : 5, 8, 50, 50));
        // The name shows only on received rows whose messageType is non-zero. It sits at 65,8 and
        // is 180 points wide.
        const bool nameShows = c.messageType != 0 && !c.sender;
        EXPECT_EQ(!cell->nameLabel->isHidden(), nameShows) << c.content;
        if (nameShows) {
            EXPECT_EQ(cell->nameLabel->frame().origin, ui::Point(65, 8));
            EXPECT_EQ(cell->nameLabel->width(), 180);
            EXPECT_EQ(cell->nameLabel->text(), "小明");
        }
        // A missing bubble is allowed only for type 7. Such a row has no bubble frame to check.
        if (!cell->bubbleView) {
            EXPECT_EQ(c.type, 7);
            continue;
        }
        ui::Rect b = cell->bubbleView->frame();
        EXPECT_EQ(b.size, cell->bubbleView->sizeThatFits({})) << c.content;
        // A sent bubble is right-aligned 5 points left of the avatar, whatever its width.
        if (c.sender) {
            EXPECT_EQ(b.x(), 375 - 55 - b.width() - 5) << c.content;
        } else {
            EXPECT_EQ(b.x(), c.bubbleOrigin.x()) << c.content;
        }
        EXPECT_EQ(b.y(), c.bubbleOrigin.y()) << c.content;
        cell->removeFromSuperview();
    }
}

TEST_F(ChatCellsTest, CardRowsShowTheirHintUnderTheBubble)
{
    // The first two card prefixes have hint texts. The third prefix has an empty hint, and plain
    // text has none.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/[##]/今天想做什么", "话题双方可自由回答"},
        {"/[**]/猜猜我是谁", "留在此页，双方聊天超过三句时就会出现答案"},
        {"/[&&]/好", ""},
        {"普通的话", ""},
    };
    for (const auto& [content, hint] : cases) {
        auto cell = place(makeModel(1, false, 0, content));
        EXPECT_EQ(cell->introLabel->text(), hint);
        EXPECT_EQ(cell->introLabel->isHidden(), hint.empty()) << content;
        // The hint line spans the full 375-point width, is 15 high and sits 5 points under the
        // bubble, even when hidden.
        EXPECT_EQ(cell->introLabel->frame(), ui::Rect(0, cell->bubbleView->frame().maxY() + 5, 375, 15));
        // Reassigning a model makes one new hint line, never a second.
        cell->setMessageModel(makeModel(1, false, 0, content));
        int hints = 0;
        for (auto& v : cell->contentView()->subviews()) {
            hints += v == cell->introLabel || (dynamic_cast<ui::Label*>(v.get()) && v->height() == 15);
        }
        EXPECT_EQ(hints, 1);
        cell->removeFromSuperview();
    }
}

TEST_F(ChatCellsTest, SendStatesWithTheReadMark)
{
    struct Case {
        platform::ImDeliveryState state;
        bool readAcked;
        bool container, retry, spinning, read;
    };
    // Pending and failed show the retry button, and delivering spins the indicator. Delivered
    // hides the whole container unless the read ack is in, in which case only the read mark shows.
    const std::vector<Case> cases = {
        {platform::ImDeliveryStatePending, false, true, true, false, false},
        {platform::ImDeliveryStateDelivering, false, true, false, true, false},
        {platform::ImDeliveryStateDelivered, false, false, false, false, false},
        {platform::ImDeliveryStateDelivered, true, true, false, false, true},
        {platform::ImDeliveryStateFailed, false, true, true, false, false},
    };
    for (const Case& c : cases) {
        auto m = makeModel(1, true, 0, "你好");
        m->message->deliveryState = c.state;
        m->message->isReadAcked = c.readAcked;
        auto cell = place(m);
        SCOPED_TRACE(int(c.state));
        EXPECT_EQ(!cell->activityView->isHidden(), c.container);
        EXPECT_EQ(!cell->retryButton->isHidden(), c.retry);
        EXPECT_EQ(cell->activtiy->isAnimating(), c.spinning);
        EXPECT_EQ(!cell->hasRead->isHidden(), c.read);
        ui::Rect b = cell->bubbleView->frame();
        // The container is as wide as the read mark when it shows and 20 otherwise. It sits 5
        // points left of the bubble, is 20 high and is centred on the bubble vertically.
        const double w = c.read ? cell->hasRead->width() : 20;
        EXPECT_EQ(cell->activityView->frame(), ui::Rect(b.x() - w - 5, b.midY() - 10, w, 20));
        cell->removeFromSuperview();
    }
    // Received rows have no send state at all.
    EXPECT_EQ(place(makeModel(1, false, 0, "x"))->activityView, nullptr);
}

TEST_F(ChatCellsTest, AvatarWithoutAProfilePageOpensNothingButStillReports)
{
    // No profile route is filled here, so the tap pushes nothing but still sends the head-image
    // event.
    auto cell = place(makeModel(1, false, 0, "hi"));
    driver.tap(*cell->headImageView);
    driver.settle();
    EXPECT_EQ(nav->topViewController(), screen.get());
    ASSERT_EQ(screen->events.size(), 1u);
    EXPECT_EQ(screen->events[0].first, kRouterEventChatHeadImageTapEventName);
}

TEST_F(ChatCellsTest, AvatarOpensTheProfileThenReportsForEitherSide)
{
    // The vector is shared with the factory lambda, so each page it builds stays reachable for the
    // assertions after the tap.
    auto opened = std::make_shared<std::vector<std::shared_ptr<AvatarProfile>>>();
    routes::fill<routes::OtherPeopleViewController>([opened] {
        auto p = std::make_shared<AvatarProfile>();
        opened->push_back(p);
        return routes::made<routes::OtherPeopleViewController>(p);
    });
    for (bool sender : {false, true}) {
        auto m = makeModel(1, sender, 0, "hi");
        // A sent row uses "me", showing that the tap opens a profile for the model's pomar on
        // either side.
        m->pomar = sender ? "me" : "2002";
        auto cell = place(m);
        screen->events.clear();
        driver.tap(*cell->headImageView);
        driver.settle();
        ASSERT_EQ(nav->topViewController(), opened->back().get());
        EXPECT_EQ(opened->back()->pomar, m->pomar);
        ASSERT_EQ(screen->events.size(), 1u);
        EXPECT_EQ(screen->events[0].first, kRouterEventChatHeadImageTapEventName);
        // The "message" entry of the user info holds the very model pointer the cell was given.
        EXPECT_EQ(std::any_cast<MessageModelPtr>(screen->events[0].second.at("message")), m);
        // Popping without animation puts the catching screen back on top before the next side is
        // tapped.
        nav->popViewController(false);
        driver.settle();
        cell->removeFromSuperview();
    }
}

TEST_F(ChatCellsTest, BubbleTapsAndTheRetryButtonSendTheirEvents)
{
    auto video = makeModel(3, false);
    video->size = {300, 200};
    auto videoCell = place(video);
    // The cast relies on a type-3 model with a size getting the video bubble. The play button and
    // the point 12,12 inside the bubble, converted to window coordinates, are each tapped once.
    auto* bubble = static_cast<EMChatVideoBubbleView*>(videoCell->bubbleView.get());
    driver.tap(*bubble->videoPlayButton);
    driver.tapAt(bubble->convertPointToView({12, 12}, nullptr));
    videoCell->removeFromSuperview();
    // Voice, location and image cells are placed and tapped in turn, each tap sending one event.
    for (int type : {5, 4, 2}) {
        auto m = makeModel(type, false);
        auto cell = place(m);
        driver.tap(*cell->bubbleView);
        cell->removeFromSuperview();
    }
    // The retry event goes out in every state; the screen decides.
    auto sent = makeModel(1, true, 0, "x");
    sent->message->deliveryState = platform::ImDeliveryStateFailed;
    auto cell = place(sent);
    driver.tap(*cell->retryButton);
    std::vector<std::string> names;
    for (auto& [name, info] : screen->events) {
        names.push_back(name);
    }
    // The video bubble sends its own event for the play button and an image-bubble event for a tap
    // on its body, so the two appear in that order. The resend event comes last.
    EXPECT_EQ(names, (std::vector<std::string>{kRouterEventChatCellVideoTapEventName,
                                               kRouterEventImageBubbleTapEventName,
                                               kRouterEventAudioBubbleTapEventName,
                                               kRouterEventLocationBubbleTapEventName,
                                               kRouterEventImageBubbleTapEventName, kResendButtonTapEventName}));
    // The resend event carries the tapped cell itself under kShouldResendCell.
    EXPECT_EQ(std::any_cast<std::shared_ptr<EMChatViewCell>>(screen->events.back().second.at(kShouldResendCell)),
              cell);
}

TEST_F(ChatCellsTest, LinksAreBlueUnderlinedAndTappable)
{
    // One link has no scheme and one is a full https URL, with plain text around and between them.
    const std::string text = "看 www.one.cn 和 https://two.cn/x 吧";
    auto m = makeModel(1, false, 0, text);
    auto cell = place(m);
    auto* bubble = static_cast<EMChatTextBubbleView*>(cell->bubbleView.get());
    ASSERT_EQ(bubble->links().size(), 2u);
    auto shown = bubble->textLabel->attributedText();
    ASSERT_TRUE(shown);
    std::vector<std::string> underlined;
    for (const auto& run : shown->runs) {
        if (run.underline) {
            underlined.push_back(run.text);
            EXPECT_EQ(run.color, platform::Color::blue());
        }
    }
    EXPECT_EQ(underlined, (std::vector<std::string>{"www.one.cn", "https://two.cn/x"}));
    // Tap the middle of each link and a plain character, at real points.
    auto pointOf = [&](const std::string& prefix) {
        const double x = platform::measureText(prefix, platform::Font::systemFont(14), {}).width;
        return bubble->textLabel->convertPointToView({x, 8}, nullptr);
    };
    driver.tapAt(pointOf("看 www.o"));
    driver.tapAt(pointOf("看 www.one.cn 和 https://tw"));
    // An empty prefix gives x 0, the first plain character, which sends nothing, so only two
    // events arrive.
    driver.tapAt(pointOf(""));
    ASSERT_EQ(screen->events.size(), 2u);
    EXPECT_EQ(std::any_cast<std::string>(screen->events[0].second.at("url")), "http://www.one.cn");
    EXPECT_EQ(std::any_cast<std::string>(screen->events[1].second.at("url")), "https://two.cn/x");
    EXPECT_EQ(std::any_cast<MessageModelPtr>(screen->events[1].second.at("message")), m);
}

TEST_F(ChatCellsTest, CardPrefixesAreStrippedOnce)
{
    // At most one marker occurrence disappears in each case. In the third, the second ## marker
    // stays. In the fourth, the ## marker is cut from the middle while the leading ** marker
    // stays. Empty content shows empty text.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/[##]/今天想做什么", "今天想做什么"}, {"/[&&]/好", "好"},     {"/[##]/x/[##]/", "x/[##]/"},
        {"/[**]/a/[##]/b", "/[**]/ab"},          {"no prefix", "no prefix"}, {"", ""},
    };
    for (const auto& [content, shown] : cases) {
        EMChatTextBubbleView bubble;
        bubble.setModel(makeModel(1, false, 0, content));
        EXPECT_EQ(bubble.textLabel->displayedText(), shown) << content;
    }
}

TEST_F(ChatCellsTest, VoiceBubblePlayedMarkFramesAndAnimation)
{
    struct Case {
        bool sender, played, playing;
        bool markShown;
    };
    // A received, unplayed message shows the mark. A received one that is played and playing
    // animates without the mark. A sent one never shows the mark.
    for (const Case& c : std::vector<Case>{{false, false, false, true},
                                           {false, true, true, false},
                                           {true, false, true, false}}) {
        auto m = makeModel(5, c.sender);
        // 61 seconds are shown as "61'", not split into minutes.
        m->time = 61;
        m->isPlayed = c.played;
        m->isPlaying = c.playing;
        auto cell = place(m);
        auto* bubble = static_cast<EMChatAudioBubbleView*>(cell->bubbleView.get());
        EXPECT_EQ(bubble->timeLabel->text(), "61'");
        EXPECT_EQ(!bubble->isReadView->isHidden(), c.markShown);
        EXPECT_EQ(bubble->animationImageView->isAnimating(), c.playing);
        // The layouts mirror each other: sent puts the time at x 8 and the animation at 43,
        // received puts the animation at 13 and the time at 48. The received mark at 73,-5 pokes
        // above the bubble's top edge.
        if (c.sender) {
            EXPECT_EQ(bubble->animationImageView->frame(), ui::Rect(43, 8, 25, 25));
            EXPECT_EQ(bubble->timeLabel->frame(), ui::Rect(8, 13, 30, 15));
        } else {
            EXPECT_EQ(bubble->animationImageView->frame(), ui::Rect(13, 8, 25, 25));
            EXPECT_EQ(bubble->timeLabel->frame(), ui::Rect(48, 13, 30, 15));
            EXPECT_EQ(bubble->isReadView->frame(), ui::Rect(73, -5, 10, 10));
        }
        cell->removeFromSuperview();
    }
}

}  // namespace
