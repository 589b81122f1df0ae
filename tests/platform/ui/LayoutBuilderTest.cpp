/*
 * Checks the constraint builder. makeConstraints records relations from a view's edges, centre and
 * size to its superview, to siblings or to plain numbers, and a layout pass on the container turns
 * them into frames. Tests add views to a 375 x 667 container, call layoutIfNeeded and compare
 * frames within 0.01. takeConflicts hands over and empties the list of required constraints that
 * could not be met, so it is called in SetUp to start empty and after each layout to check that
 * none arose. Further tests cover labels and buttons sized by their content, priorities, updating
 * and remaking constraints, screens laid out again after a resize, scroll views, and relations to
 * views that were removed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/core/Log.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBuilder.h"
#include "platform/ui/Render.h"
#include "platform/ui/ScrollView.h"
#include "tests/platform/ui/UiTest.h"

using namespace ui;

namespace {

// A number of lines of 0 lets the text wrap onto as many lines as it needs, which the wrapped-body
// check depends on.
std::shared_ptr<Label> makeLabel(const std::string& text, double size, int lines = 1)
{
    auto label = std::make_shared<Label>();
    label->setText(text);
    label->setFont(platform::Font::systemFont(size));
    label->setNumberOfLines(lines);
    return label;
}

// Each of x, y, width and height is compared separately, so a failure names the value that
// differs, tagged with what.
void expectFrame(const View& view, const Rect& expected, const std::string& what)
{
    Rect f = view.frame();
    EXPECT_NEAR(f.x(), expected.x(), 0.01) << what;
    EXPECT_NEAR(f.y(), expected.y(), 0.01) << what;
    EXPECT_NEAR(f.width(), expected.width(), 0.01) << what;
    EXPECT_NEAR(f.height(), expected.height(), 0.01) << what;
}

class LayoutBuilderTest : public ui_test::UiTest {
public:
    void SetUp() override
    {
        UiTest::SetUp();
        // Clears conflicts left by earlier tests, so the emptiness checks here see only this
        // test's conflicts.
        LayoutBuilder::takeConflicts();
        container = std::make_shared<View>(Rect(0, 0, 375, 667));
    }

    // Returns the view it is given, so a case can add a view and keep it in one expression.
    std::shared_ptr<View> add(std::shared_ptr<View> view)
    {
        container->addSubview(view);
        return view;
    }

    std::shared_ptr<View> container;
};

// Each case builds views with constraints in a 375 x 667 container and names
// the frame one of them must get.
struct FormCase {
    const char* name;
    // build adds its views to the fixture's container, constrains them and returns the view to
    // check together with the frame it must get.
    std::function<std::pair<std::shared_ptr<View>, Rect>(LayoutBuilderTest&, View& container)> build;
};

TEST_F(LayoutBuilderTest, ConstraintFormsResolveToFrames)
{
    const FormCase cases[] = {
        {"edges with insets",
         [](LayoutBuilderTest& t, View&) {
             auto v = t.add(std::make_shared<View>());
             LayoutBuilder::makeConstraints(v, [&](ConstraintMaker& make) {
                 make.edges().equalTo(t.container).insets(EdgeInsets{5, 5, 0, 5});
             });
             // Insets run top, left, bottom, right: the width is 375 - 5 - 5 = 365 and the height
             // is 667 - 5 - 0 = 662.
             return std::make_pair(v, Rect(5, 5, 365, 662));
         }},
        {"centre, width narrower than the superview, height",
         [](LayoutBuilderTest& t, View&) {
             auto v = t.add(std::make_shared<View>());
             LayoutBuilder::makeConstraints(v, [&](ConstraintMaker& make) {
                 make.centerY().equalTo(t.container).offset(95);
                 make.height().equalTo(50);
                 make.width().equalTo(t.container).offset(-30);
                 make.centerX().equalTo(t.container);
             });
             // The centre y is 333.5 + 95; minus half the height of 50 this gives a top of 403.5.
             // The width is 375 - 30 = 345, centred at x 15.
             return std::make_pair(v, Rect(15, 333.5 + 95 - 25, 345, 50));
         }},
        {"fixed size, centred, at the top",
         [](LayoutBuilderTest& t, View&) {
             auto v = t.add(std::make_shared<View>());
             LayoutBuilder::makeConstraints(v, [&](ConstraintMaker& make) {
                 make.size().equalTo(Size{226, 226});
                 make.centerX().equalTo(t.container);
                 make.top().equalTo(t.container);
             });
             // Centred horizontally: (375 - 226) / 2 = 74.5.
             return std::make_pair(v, Rect(74.5, 0, 226, 226));
         }},
        {"numbers are distances from the superview's edges",
         [](LayoutBuilderTest& t, View&) {
             auto v = t.add(std::make_shared<View>());
             LayoutBuilder::makeConstraints(v, [&](ConstraintMaker& make) {
                 make.left().equalTo(10);
                 make.top().equalTo(16);
                 make.right().equalTo(-20);
                 make.bottom().equalTo(-30);
             });
             // Negative numbers for right and bottom put those edges inside the superview: width
             // 375 - 10 - 20 = 345, height 667 - 16 - 30 = 621.
             return std::make_pair(v, Rect(10, 16, 345, 621));
         }},
        {"multiplier and a width following the own height",
         [](LayoutBuilderTest& t, View&) {
             auto v = t.add(std::make_shared<View>());
             LayoutBuilder::makeConstraints(v, [&](ConstraintMaker& make) {
                 make.left().top().equalTo(t.container).offset(10);
                 make.height().equalTo(t.container).multipliedBy(0.25);
                 make.width().equalTo(anchors(v).height()).multipliedBy(0.5);
             });
             // The height is 667 * 0.25 = 166.75, and the width is half of that own height,
             // 83.375.
             return std::make_pair(v, Rect(10, 10, 667 * 0.125, 667 * 0.25));
         }},
        {"placed against siblings",
         [](LayoutBuilderTest& t, View&) {
             auto avatar = t.add(std::make_shared<View>(Rect(137.5, 40, 100, 100)));
             auto bar = t.add(std::make_shared<View>());
             LayoutBuilder::makeConstraints(bar, [&](ConstraintMaker& make) {
                 make.top().equalTo(anchors(avatar).bottom()).offset(6);
                 make.left().equalTo(anchors(avatar).right());
                 make.right().equalTo(t.container).offset(-10);
                 make.height().equalTo(16);
             });
             // Top is 40 + 100 + 6 = 146; the left edge sits at the avatar's right, 237.5, and the
             // right edge at 365, giving a width of 127.5.
             return std::make_pair(bar, Rect(237.5, 146, 127.5, 16));
         }},
        {"a centre offset by a point",
         [](LayoutBuilderTest& t, View&) {
             auto v = t.add(std::make_shared<View>());
             LayoutBuilder::makeConstraints(v, [&](ConstraintMaker& make) {
                 make.center().equalTo(t.container).centerOffset(Point{10, -20});
                 make.size().equalTo(t.container).sizeOffset(Size{-275, -567});
             });
             // The size is 375 - 275 by 667 - 567, i.e. 100 by 100; the centre is (187.5 + 10,
             // 333.5 - 20), so the origin is (147.5, 263.5).
             return std::make_pair(v, Rect(147.5, 263.5, 100, 100));
         }},
    };
    for (const auto& c : cases) {
        // Removing the previous case's views keeps their constraints out of this case.
        container->removeAllSubviews();
        auto [view, expected] = c.build(*this, *container);
        container->layoutIfNeeded();
        expectFrame(*view, expected, c.name);
        // Taking the conflicts also empties the list, so each case sees only its own.
        EXPECT_TRUE(LayoutBuilder::takeConflicts().empty()) << c.name;
    }
}

// Labels and buttons take their measured size where constraints leave it
// open; bounds and priorities decide between content and constraints.
TEST_F(LayoutBuilderTest, ContentSizeFillsWhatConstraintsLeaveOpen)
{
    // The height and the centre are fixed but the width is left open, so the label's measured
    // width fills it.
    auto hint = makeLabel("最多只能选择三张", 12);
    add(hint);
    LayoutBuilder::makeConstraints(hint, [&](ConstraintMaker& make) {
        make.centerX().equalTo(container);
        make.bottom().equalTo(container).offset(-10);
        make.height().equalTo(20);
    });
    auto title = makeLabel("社区达人", 16);
    add(title);
    auto more = Button::create(ButtonType::Custom);
    more->setTitle("更多");
    add(more);
    // The title sits at the left, the button right after it.
    LayoutBuilder::makeConstraints(title, [&](ConstraintMaker& make) {
        make.left().equalTo(container).offset(20);
        make.top().equalTo(container).offset(16);
    });
    LayoutBuilder::makeConstraints(more, [&](ConstraintMaker& make) {
        make.left().equalTo(anchors(title).right()).offset(8);
        // Centring on the title puts the button's top at the title's centre minus half the
        // button's height.
        make.centerY().equalTo(title);
    });
    // A long wrapping label is bounded by the right margin and grows in height.
    auto body = makeLabel(std::string(40, 'x') + " 这是一段很长的介绍文字，用来检查换行之后的高度是否跟随宽度。", 14, 0);
    add(body);
    LayoutBuilder::makeConstraints(body, [&](ConstraintMaker& make) {
        make.left().equalTo(container).offset(20);
        make.top().equalTo(container).offset(200);
        make.right().lessThanOrEqualTo(container).offset(-20);
    });
    // A short label kept at least 100 wide.
    auto tag = makeLabel("女", 12);
    add(tag);
    LayoutBuilder::makeConstraints(tag, [&](ConstraintMaker& make) {
        make.left().top().equalTo(container);
        // The lower bound of 100 overrides a narrower measured width.
        make.width().greaterThanOrEqualTo(100);
    });
    container->layoutIfNeeded();

    Size hintSize = hint->sizeThatFits({0, 0});
    expectFrame(*hint, Rect((375 - hintSize.width) / 2, 667 - 10 - 20, hintSize.width, 20), "hint");
    Size titleSize = title->sizeThatFits({0, 0});
    expectFrame(*title, Rect(20, 16, titleSize.width, titleSize.height), "title");
    Size moreSize = more->sizeThatFits({0, 0});
    expectFrame(*more, Rect(20 + titleSize.width + 8, 16 + titleSize.height / 2 - moreSize.height / 2, moreSize.width,
                            moreSize.height),
                "button after the title");
    // Guards the sample text: if it fitted on one line, the wrapped-body check would not test
    // wrapping.
    ASSERT_GT(body->sizeThatFits({0, 0}).width, 335) << "the sample text must be longer than one line";
    expectFrame(*body, Rect(20, 200, 335, body->sizeThatFits({335, 0}).height), "wrapped body");
    EXPECT_NEAR(tag->width(), 100, 0.01);
    EXPECT_TRUE(LayoutBuilder::takeConflicts().empty());
}

// A label whose size its content gives takes the new content's size at the
// next layout pass, and what is placed after it follows; a width bound cuts a
// longer text.
TEST_F(LayoutBuilderTest, ALabelTakesItsNewContentsSizeAtTheNextPass)
{
    auto name = makeLabel("林小月", 16);
    add(name);
    auto mark = std::make_shared<View>();
    add(mark);
    LayoutBuilder::makeConstraints(name, [&](ConstraintMaker& make) {
        make.centerX().equalTo(container);
        make.top().equalTo(container).offset(10);
        make.height().equalTo(16);
        // The content sets the width up to 295; a longer text is cut to 295.
        make.width().lessThanOrEqualTo(295);
    });
    LayoutBuilder::makeConstraints(mark, [&](ConstraintMaker& make) {
        make.left().equalTo(anchors(name).right()).offset(6);
        make.top().equalTo(container).offset(10);
        make.width().height().equalTo(18);
    });
    container->layoutIfNeeded();

    struct Case {
        const char* name;
        std::function<void()> change;
        double width;  // 0: the label's natural width
    };
    const Case cases[] = {
        {"a longer text", [&] { name->setText("月光小林"); }, 0},
        {"a bigger font", [&] { name->setFont(platform::Font::systemFont(20)); }, 0},
        {"a shorter attributed text",
         [&] { name->setAttributedText(platform::AttributedString("林", platform::Font::systemFont(16))); }, 0},
        {"a text over the bound", [&] { name->setText("月光小林月光小林月光小林月光小林月光小林"); }, 295},
        {"a short text again", [&] { name->setText("小明"); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        container->layoutIfNeeded();
        // With a width of 0 in the case, the label is measured again after the change; centring
        // gives x = (375 - width) / 2.
        const double width = c.width > 0 ? c.width : name->sizeThatFits({0, 0}).width;
        expectFrame(*name, Rect((375 - width) / 2, 10, width, 16), "the label");
        // The mark follows the label's new right edge at the same pass.
        EXPECT_NEAR(mark->left(), name->right() + 6, 0.01);
    }
}

TEST_F(LayoutBuilderTest, WeakConstraintsGiveWayAndRequiredConflictsAreLogged)
{
    auto flexible = add(std::make_shared<View>());
    LayoutBuilder::makeConstraints(flexible, [&](ConstraintMaker& make) {
        // A high-priority width of 100 gives way to the required edges at 10 and -10, leaving 375
        // - 20 = 355.
        make.width().equalTo(100).priorityHigh();
        make.left().equalTo(container).offset(10);
        make.right().equalTo(container).offset(-10);
        make.top().equalTo(container);
        make.height().equalTo(10);
    });
    auto preferred = add(std::make_shared<View>());
    LayoutBuilder::makeConstraints(preferred, [&](ConstraintMaker& make) {
        make.left().top().equalTo(container);
        make.width().equalTo(300).priorityLow();
        // The required upper bound of 120 caps the low-priority width of 300.
        make.width().lessThanOrEqualTo(120);
        make.height().equalTo(10);
    });
    container->layoutIfNeeded();
    EXPECT_NEAR(flexible->width(), 355, 0.01) << "a high-priority width yields to required edges";
    EXPECT_NEAR(preferred->width(), 120, 0.01) << "a required bound caps a low-priority width";
    EXPECT_TRUE(LayoutBuilder::takeConflicts().empty()) << "weaker constraints give way silently";

    std::vector<std::string> logged;
    // setLogSink returns the previous sink, which is put back right after the layout so later
    // logging goes where it went before.
    auto previous = platform::setLogSink([&logged](const std::string& line) { logged.push_back(line); });
    auto broken = add(std::make_shared<View>());
    LayoutBuilder::makeConstraints(broken, [&](ConstraintMaker& make) {
        make.left().top().equalTo(container);
        make.height().equalTo(20);
        make.width().equalTo(100);
        // Two required widths cannot both hold: the later one, 200, is reported, and the first,
        // 100, decides the frame.
        make.width().equalTo(200);
    });
    container->layoutIfNeeded();
    platform::setLogSink(previous);
    auto conflicts = LayoutBuilder::takeConflicts();
    ASSERT_FALSE(conflicts.empty());
    EXPECT_NE(conflicts.front().find("width == 200"), std::string::npos) << conflicts.front();
    ASSERT_FALSE(logged.empty());
    EXPECT_NE(logged.front().find("Unable to satisfy constraints"), std::string::npos);
    expectFrame(*broken, Rect(0, 0, 100, 20), "the first of two conflicting widths stays");
    expectFrame(*flexible, Rect(10, 0, 355, 10), "other views are still placed");
}

TEST_F(LayoutBuilderTest, UpdateChangesConstantsAndRemakeReplaces)
{
    auto v = add(std::make_shared<View>());
    LayoutBuilder::makeConstraints(v, [&](ConstraintMaker& make) {
        make.left().equalTo(container).offset(20);
        make.top().equalTo(container).offset(30);
        make.size().equalTo(Size{100, 40});
    });
    container->layoutIfNeeded();
    expectFrame(*v, Rect(20, 30, 100, 40), "made");

    // The update changes the constants of the matching left and height constraints while top and
    // width keep theirs; no second constraint is added, so there is nothing to conflict.
    LayoutBuilder::updateConstraints(v, [&](ConstraintMaker& make) {
        make.left().equalTo(container).offset(50);
        make.height().equalTo(60);
    });
    container->layoutIfNeeded();
    expectFrame(*v, Rect(50, 30, 100, 60), "updated in place");
    EXPECT_TRUE(LayoutBuilder::takeConflicts().empty()) << "an update does not add a competing constraint";

    // The remake replaces all of v's constraints with the edges 10 inside on each side: 375 - 20 =
    // 355 and 667 - 20 = 647.
    LayoutBuilder::remakeConstraints(v, [&](ConstraintMaker& make) {
        make.edges().equalTo(container).inset(10);
    });
    container->layoutIfNeeded();
    expectFrame(*v, Rect(10, 10, 355, 647), "remade");
    EXPECT_TRUE(LayoutBuilder::takeConflicts().empty());
}

// A screen placed by constraints in viewDidLoad follows its view's size on
// every layout pass, and renders as placed.
class PlacedScreen : public ViewController {
public:
    std::string className() const override { return "PlacedScreen"; }
    // The constraints relate to root, so every layout pass places the views from root's current
    // size.
    void viewDidLoad() override
    {
        view()->setBackgroundColor(Color::rgb(242, 242, 242));
        auto root = view();
        card = std::make_shared<View>();
        card->setBackgroundColor(Color::white());
        card->setCornerRadius(8);
        root->addSubview(card);
        LayoutBuilder::makeConstraints(card, [&](ConstraintMaker& make) {
            make.top().equalTo(root).offset(84);
            // Insets of 15 on the left and right give a width of 375 - 30 = 345 on the first
            // screen.
            make.left().right().equalTo(root).insets(EdgeInsets{0, 15, 0, 15});
            make.height().equalTo(226);
        });
        name = makeLabel("附近的人", 16);
        card->addSubview(name);
        LayoutBuilder::makeConstraints(name, [&](ConstraintMaker& make) {
            make.centerX().equalTo(card);
            make.top().equalTo(card).offset(20);
        });
        logout = Button::create(ButtonType::Custom);
        logout->setTitle("退出登录");
        logout->setBackgroundColor(Color::rgb(237, 84, 84));
        logout->setCornerRadius(8);
        root->addSubview(logout);
        LayoutBuilder::makeConstraints(logout, [&](ConstraintMaker& make) {
            make.centerY().equalTo(root).offset(95);
            make.height().equalTo(50);
            make.width().equalTo(root).offset(-30);
            make.centerX().equalTo(root);
        });
    }
    std::shared_ptr<View> card;
    std::shared_ptr<Label> name;
    std::shared_ptr<Button> logout;
};

TEST_F(LayoutBuilderTest, ScreenFollowsItsViewThroughTheLayoutPass)
{
    auto screen = std::make_shared<PlacedScreen>();
    show(screen);
    expectFrame(*screen->card, Rect(15, 84, 345, 226), "card");
    Size nameSize = screen->name->sizeThatFits({0, 0});
    // The name's frame is in the card's coordinates: centred in the card's 345-point width, 20
    // below its top.
    expectFrame(*screen->name, Rect((345 - nameSize.width) / 2, 20, nameSize.width, nameSize.height), "name in card");
    expectFrame(*screen->logout, Rect(15, 333.5 + 95 - 25, 345, 50), "logout");
    ASSERT_TRUE(driver.find("退出登录"));

    auto path = (std::filesystem::path(home()) / "placed.png").string();
    ASSERT_TRUE(renderScreenToPng(path));
    // When LUNAVY_KEEP_PNG names a directory, the rendered PNG is copied there so it can be looked
    // at after the run.
    if (const char* keep = std::getenv("LUNAVY_KEEP_PNG")) {
        std::filesystem::copy_file(path, std::string(keep) + "/placed.png",
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // A wider screen: the next layout pass places everything again.
    screen->view()->setFrame(Rect(0, 0, 414, 736));
    // settle runs the layout pass that the new frame calls for.
    driver.settle();
    expectFrame(*screen->card, Rect(15, 84, 384, 226), "card on the wider screen");
    // The centre y is 736 / 2 = 368, plus 95, minus 25; the width is 414 - 30 = 384.
    expectFrame(*screen->logout, Rect(15, 368 + 95 - 25, 384, 50), "logout on the wider screen");
}

// A button placed on a scrolled list keeps its place in the content.
TEST_F(LayoutBuilderTest, InsideAScrollViewRelationsSpeakOfTheContent)
{
    auto list = std::make_shared<ScrollView>(Rect(0, 0, 375, 603));
    list->setContentSize({375, 1200});
    container->addSubview(list);
    auto logout = Button::create(ButtonType::Custom);
    logout->setTitle("退出登录");
    list->addSubview(logout);
    LayoutBuilder::makeConstraints(logout, [&](ConstraintMaker& make) {
        // The expected top, 301.5 + 95 - 25, comes from half the list's 603-point height, not from
        // its 1200-point content height, and it stays the same at both offsets: the button keeps
        // one place in the content while the list scrolls.
        make.centerY().equalTo(list).offset(95);
        make.height().equalTo(50);
        make.width().equalTo(list).offset(-30);
        make.centerX().equalTo(list);
    });
    for (double scrolled : {0.0, 240.0}) {
        list->setContentOffset({0, scrolled});
        // Marking the list for layout makes the container's pass place the button again after the
        // offset changes.
        list->setNeedsLayout();
        container->layoutIfNeeded();
        expectFrame(*logout, Rect(15, 301.5 + 95 - 25, 345, 50), "scrolled by " + std::to_string(scrolled));
    }
}

TEST_F(LayoutBuilderTest, ConstraintsToViewsThatWentAwayAreDropped)
{
    auto anchor = std::make_shared<View>(Rect(0, 100, 50, 50));
    container->addSubview(anchor);
    auto v = add(std::make_shared<View>(Rect(0, 0, 30, 30)));
    LayoutBuilder::makeConstraints(v, [&](ConstraintMaker& make) {
        make.top().equalTo(anchors(anchor).bottom());
        make.left().equalTo(container).offset(5);
    });
    container->layoutIfNeeded();
    expectFrame(*v, Rect(5, 150, 30, 30), "below the anchor");
    anchor->removeFromSuperview();
    // After removal, dropping the test's reference leaves the relation pointing at a view that has
    // gone away.
    anchor.reset();
    // Marking the container for layout makes the next layoutIfNeeded run even though nothing else
    // changed.
    container->setNeedsLayout();
    container->layoutIfNeeded();
    EXPECT_NEAR(v->x(), 5, 0.01);
    // With the relation dropped, nothing moves the view, so y keeps the 150 from the earlier pass.
    EXPECT_NEAR(v->y(), 150, 0.01) << "the position stays where the dropped relation left it";
    EXPECT_TRUE(LayoutBuilder::takeConflicts().empty());
}

}  // namespace
