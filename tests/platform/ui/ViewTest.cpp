/*
 * Tests of the view tree built from View, Button and TextField under a fresh UI state. They check
 * which view a point reaches, how points convert through offsets, scrolled bounds and transforms,
 * how subview order and ownership work, and the order of move and layout callbacks. They also
 * check how autoresizing shares out a size change and how the responder chain and first responder
 * behave. Layout and touch tests use the fixture's window, driver and settle() to run the loop.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "tests/platform/ui/UiTest.h"

using namespace ui;

namespace {

class ViewTreeTest : public ui_test::UiTest {};

std::shared_ptr<View> makeView(Rect frame)
{
    return std::make_shared<View>(frame);
}

// A view that records the order of its move callbacks.
class TracingView : public View {
public:
    explicit TracingView(std::vector<std::string>* log) : log_(log) {}
    // A null superview is logged as willMoveToNull, so the log tells a removal from an addition.
    void willMoveToSuperview(View* s) override { log_->push_back(s ? "willMoveToSuperview" : "willMoveToNull"); }
    void didMoveToSuperview() override { log_->push_back("didMoveToSuperview"); }
    void willMoveToWindow(Window* w) override { log_->push_back(w ? "willMoveToWindow" : "willLeaveWindow"); }
    // window() is read after the move, so the entry shows whether the view ended up in a window.
    void didMoveToWindow() override { log_->push_back(window() ? "didMoveToWindow" : "didLeaveWindow"); }
    void layoutSubviews() override { log_->push_back("layout"); }

private:
    std::vector<std::string>* log_;
};

TEST_F(ViewTreeTest, HitTestingSkipsViewsThatCannotTakeTouches)
{
    struct Case {
        const char* name;
        std::function<void(View& front)> setup;
        bool frontHit;
    };
    // The two alpha cases put the touchable cutoff between 0.005 and 0.02; scaling by 0.1 about
    // the centre (50, 50) shrinks front to 45..55 on each axis, leaving (5, 5) outside.
    const Case cases[] = {
        {"plain", [](View&) {}, true},
        {"hidden", [](View& v) { v.setHidden(true); }, false},
        {"nearly transparent", [](View& v) { v.setAlpha(0.005); }, false},
        {"faint but visible", [](View& v) { v.setAlpha(0.02); }, true},
        {"interaction off", [](View& v) { v.setUserInteractionEnabled(false); }, false},
        {"moved away", [](View& v) { v.setX(200); }, false},
        {"scaled down around its centre", [](View& v) { v.setTransform(AffineTransform::scale(0.1, 0.1)); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = makeView(Rect(0, 0, 300, 300));
        auto back = makeView(Rect(0, 0, 100, 100));
        auto front = makeView(Rect(0, 0, 100, 100));
        root->addSubview(back);
        root->addSubview(front);
        c.setup(*front);
        // front was added after back, so it lies on top and (5, 5) is inside both; whenever front
        // cannot take the touch, the hit falls through to back.
        View* hit = root->hitTest({5, 5});
        EXPECT_EQ(hit, c.frontHit ? front.get() : back.get());
    }
}

TEST_F(ViewTreeTest, PointsOutsideTheParentNeverReachItsChildren)
{
    auto root = makeView(Rect(0, 0, 300, 300));
    auto parent = makeView(Rect(10, 10, 50, 50));
    auto sticking = makeView(Rect(40, 40, 100, 100));  // reaches outside the parent
    root->addSubview(parent);
    parent->addSubview(sticking);
    // parent spans 10..60 in root and sticking 50..150, so (55, 55) lies in both and reaches
    // sticking.
    EXPECT_EQ(root->hitTest({55, 55}), sticking.get());
    // (100, 100) lies in sticking but outside parent, so parent's children are never searched and
    // root itself is hit.
    EXPECT_EQ(root->hitTest({100, 100}), root.get());
}

TEST_F(ViewTreeTest, DisabledControlLetsTheTouchFallThrough)
{
    auto root = makeView(Rect(0, 0, 300, 300));
    auto button = Button::create(ButtonType::Custom, Rect(0, 0, 100, 44));
    root->addSubview(button);
    EXPECT_EQ(root->hitTest({10, 10}), button.get());
    button->setEnabled(false);
    // Disabled, the button no longer answers, and the point goes to root behind it.
    EXPECT_EQ(root->hitTest({10, 10}), root.get());
}

TEST_F(ViewTreeTest, ConversionFollowsOffsetsScrollingAndTransforms)
{
    auto root = makeView(Rect(0, 0, 400, 800));
    auto scroller = makeView(Rect(0, 100, 320, 400));
    scroller->setBounds(Rect(0, 40, 320, 400));  // scrolled down by 40
    auto label = makeView(Rect(5, 5, 50, 20));
    root->addSubview(scroller);
    scroller->addSubview(label);
    // The label's origin is 5 into the scroller, and 100 down plus 5 minus the 40 of scrolling
    // gives (5, 65).
    EXPECT_EQ(label->convertPointToView({0, 0}, nullptr), (Point{5, 65}));
    EXPECT_EQ(label->convertPointFromView({5, 65}, nullptr), (Point{0, 0}));

    auto rotated = makeView(Rect(100, 100, 100, 50));
    root->addSubview(rotated);
    // A 100 x 50 view centred on (150, 125) turned a quarter turn about its centre: its frame
    // becomes 50 x 100 with the same centre.
    rotated->setTransform(AffineTransform::rotation(M_PI / 2));
    Rect f = rotated->frame();
    EXPECT_NEAR(f.width(), 50, 1e-9);
    EXPECT_NEAR(f.height(), 100, 1e-9);
    EXPECT_NEAR(f.midX(), 150, 1e-9);
    Point corner = rotated->convertPointToView({0, 0}, nullptr);
    // Local (0, 0) is (-50, -25) from the centre; the quarter turn makes that (25, -50), and
    // adding the centre gives (175, 75).
    EXPECT_NEAR(corner.x, 175, 1e-9);
    EXPECT_NEAR(corner.y, 75, 1e-9);
    Point back = rotated->convertPointFromView(corner, nullptr);
    EXPECT_NEAR(back.x, 0, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);
}

TEST_F(ViewTreeTest, SubviewOrderingOperations)
{
    auto root = makeView(Rect(0, 0, 100, 100));
    auto a = makeView({}), b = makeView({}), c = makeView({});
    root->addSubview(a);
    root->addSubview(b);
    root->insertSubview(c, 0);
    EXPECT_EQ(root->subviews(), (std::vector<ViewPtr>{c, a, b}));
    // Subviews run back to front: index 0 is the back, and bringSubviewToFront moves c to the end.
    root->bringSubviewToFront(c.get());
    EXPECT_EQ(root->subviews(), (std::vector<ViewPtr>{a, b, c}));
    root->insertSubviewBelow(c, a.get());
    EXPECT_EQ(root->subviews(), (std::vector<ViewPtr>{c, a, b}));
    root->insertSubviewAbove(c, b.get());
    EXPECT_EQ(root->subviews(), (std::vector<ViewPtr>{a, b, c}));
    // Adding to another parent moves the view.
    auto other = makeView({});
    other->addSubview(a);
    EXPECT_EQ(root->subviews(), (std::vector<ViewPtr>{b, c}));
    EXPECT_EQ(a->superview(), other.get());
    // A parent cannot become its own descendant.
    a->addSubview(other);
    // other had no superview before the call and still has none, so no loop forms.
    EXPECT_EQ(other->superview(), nullptr);
}

TEST_F(ViewTreeTest, SuperviewReferenceDoesNotOwnAndIsClearedWhenTheParentGoes)
{
    auto child = makeView({});
    std::weak_ptr<View> weakParent;
    {
        auto parent = makeView({});
        parent->addSubview(child);
        weakParent = parent;
        EXPECT_EQ(child->superviewShared(), parent);
    }
    // The child does not keep its parent alive: once the last owner goes, the parent is destroyed
    // and the child's superview reads as null, not a dangling pointer.
    EXPECT_TRUE(weakParent.expired());
    EXPECT_EQ(child->superview(), nullptr);
}

TEST_F(ViewTreeTest, MoveCallbacksComeInOrderAroundWindowChanges)
{
    std::vector<std::string> log;
    auto traced = std::make_shared<TracingView>(&log);
    window->addSubview(traced);
    // The window callbacks nest inside the superview pair: both will-calls come before both
    // did-calls.
    EXPECT_EQ(log, (std::vector<std::string>{"willMoveToSuperview", "willMoveToWindow", "didMoveToWindow",
                                             "didMoveToSuperview"}));
    log.clear();
    traced->removeFromSuperview();
    EXPECT_EQ(log,
              (std::vector<std::string>{"willMoveToNull", "willLeaveWindow", "didLeaveWindow", "didMoveToSuperview"}));
}

TEST_F(ViewTreeTest, LayoutRunsOnceOnTheNextTurnAfterMarking)
{
    std::vector<std::string> log;
    auto traced = std::make_shared<TracingView>(&log);
    window->addSubview(traced);
    // Cleared of the move callbacks from adding.
    log.clear();
    traced->setNeedsLayout();
    traced->setNeedsLayout();
    traced->setFrame(Rect(0, 0, 10, 10));
    // Two marks and a frame change run nothing now; layout waits for the loop, merges into one
    // call, and a later layoutIfNeeded finds nothing left.
    EXPECT_TRUE(log.empty());
    settle();
    EXPECT_EQ(log, (std::vector<std::string>{"layout"}));
    traced->layoutIfNeeded();
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(ViewTreeTest, AutoresizingFollowsTheSuperviewSize)
{
    struct Case {
        unsigned mask;
        Rect expected;
    };
    // The parent grows from 100 x 40 to 200 x 50. Flexible parts share the change in proportion to
    // their sizes: with both margins flexible, the 10 and 10 split the 100 extra width to give x =
    // 60; with a flexible top margin of 10 and height of 20, the 10 extra height goes 10/30 to the
    // margin and 20/30 to the height.
    const Case cases[] = {
        {AutoresizingNone, Rect(10, 10, 80, 20)},
        {FlexibleWidth, Rect(10, 10, 180, 20)},
        {FlexibleLeftMargin, Rect(110, 10, 80, 20)},
        {FlexibleLeftMargin | FlexibleRightMargin, Rect(60, 10, 80, 20)},
        {FlexibleTopMargin | FlexibleHeight, Rect(10, 10 + 10 * 10.0 / 30, 80, 20 + 20 * 10.0 / 30)},
    };
    for (const auto& c : cases) {
        auto parent = makeView(Rect(0, 0, 100, 40));
        auto child = makeView(Rect(10, 10, 80, 20));
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        parent->setFrame(Rect(0, 0, 200, 50));
        Rect f = child->frame();
        EXPECT_NEAR(f.x(), c.expected.x(), 1e-9) << c.mask;
        EXPECT_NEAR(f.y(), c.expected.y(), 1e-9) << c.mask;
        EXPECT_NEAR(f.width(), c.expected.width(), 1e-9) << c.mask;
        EXPECT_NEAR(f.height(), c.expected.height(), 1e-9) << c.mask;
    }
}

TEST_F(ViewTreeTest, ViewWithTagSearchesDepthFirstIncludingItself)
{
    auto root = makeView({});
    auto first = makeView({});
    auto grandchild = makeView({});
    auto second = makeView({});
    grandchild->setTag(7);
    second->setTag(7);
    root->addSubview(first);
    first->addSubview(grandchild);
    root->addSubview(second);
    // first's subtree is searched before the next sibling, so grandchild wins over second although
    // both carry 7.
    EXPECT_EQ(root->viewWithTag(7), grandchild.get());
    root->setTag(7);
    // The receiver itself is checked before its subviews.
    EXPECT_EQ(root->viewWithTag(7), root.get());
    EXPECT_EQ(root->viewWithTag(99), nullptr);
}

// A screen that records which responder saw the touches.
class TouchScreen : public ViewController {
public:
    void touchesBegan(const std::vector<Touch>&, const Event&) override { began = true; }
    bool began = false;
};

TEST_F(ViewTreeTest, ResponderChainRunsFromAViewToItsScreenWindowAndApplication)
{
    auto screen = std::make_shared<TouchScreen>();
    show(screen);
    auto inner = makeView(Rect(20, 100, 50, 50));
    screen->view()->addSubview(inner);

    // Chain: inner, the screen's root view, the screen, the window, then the shared Application.
    EXPECT_EQ(inner->nextResponder(), screen->view().get());
    EXPECT_EQ(screen->view()->nextResponder(), screen.get());
    EXPECT_EQ(screen->nextResponder(), window.get());
    EXPECT_EQ(window->nextResponder(), &Application::shared());
    EXPECT_EQ(inner->enclosingViewController(), screen.get());

    // A touch on a plain view travels up to the screen.
    ASSERT_TRUE(driver.tryTap(*inner));
    // inner does not override touch handling, so began being set shows the touch reached the
    // screen through the chain.
    EXPECT_TRUE(screen->began);
}

TEST_F(ViewTreeTest, FirstResponderMovesBetweenInputsAndEndEditingResigns)
{
    auto container = makeView(Rect(0, 0, 300, 300));
    auto a = std::make_shared<TextField>(Rect(0, 0, 100, 30));
    auto b = std::make_shared<TextField>(Rect(0, 40, 100, 30));
    container->addSubview(a);
    container->addSubview(b);
    auto plain = makeView({});
    // A plain view cannot become first responder, while text fields can.
    EXPECT_FALSE(plain->becomeFirstResponder());

    EXPECT_TRUE(a->becomeFirstResponder());
    EXPECT_TRUE(a->isFirstResponder());
    EXPECT_TRUE(b->becomeFirstResponder());
    // Only one first responder at a time: b taking over makes a resign.
    EXPECT_FALSE(a->isFirstResponder());
    EXPECT_EQ(Responder::currentFirstResponder(), b.get());

    // endEditing(true) on an ancestor resigns whichever descendant holds first responder.
    EXPECT_TRUE(container->endEditing(true));
    EXPECT_EQ(Responder::currentFirstResponder(), nullptr);

    // A first responder that leaves the tree gives up the keyboard.
    a->becomeFirstResponder();
    a->removeFromSuperview();
    EXPECT_FALSE(a->isFirstResponder());
}

TEST_F(ViewTreeTest, FirstResponderThatIsDestroyedIsForgotten)
{
    {
        auto field = std::make_shared<TextField>(Rect(0, 0, 100, 30));
        field->becomeFirstResponder();
    }
    // The global first responder does not keep the field alive; after the field is destroyed it
    // reads null rather than pointing at it.
    EXPECT_EQ(Responder::currentFirstResponder(), nullptr);
}

}  // namespace
