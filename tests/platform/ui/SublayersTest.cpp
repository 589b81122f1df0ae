/*
 * Tests layers attached to a view through free functions. Each view keeps an ordered list of
 * sublayers. A layer is inserted at an index capped at the end and moves if it is inserted again.
 * Removing a layer twice changes nothing, null is ignored, and the layers are freed with the view.
 * The rendering test draws the visible windows into a canvas and reads pixels to check three
 * things: a gradient is painted over the view's background and under its subviews, a plain layer's
 * opacity is applied, and a hidden layer is not drawn.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Canvas.h"
#include "platform/ui/Render.h"
#include "platform/ui/Sublayers.h"
#include "tests/platform/ui/UiTest.h"

using namespace ui;

namespace {

class SublayersTest : public ui_test::UiTest {
protected:
    std::shared_ptr<platform::Canvas> render()
    {
        // Each call draws from scratch, so a test renders again after it changes a layer.
        auto canvas = std::make_shared<platform::Canvas>(Screen::bounds().size, 2);
        renderWindows(*canvas, Window::visibleWindows());
        return canvas;
    }
};

TEST_F(SublayersTest, LayersInsertAtAnIndexMoveWhenInsertedAgainAndLeave)
{
    auto view = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto a = std::make_shared<PlainLayer>();
    auto b = std::make_shared<GradientLayer>();
    auto c = std::make_shared<PlainLayer>();
    EXPECT_TRUE(sublayersOf(*view).empty());
    addSublayer(*view, a);
    addSublayer(*view, c);
    insertSublayer(*view, b, 0);
    EXPECT_EQ(sublayersOf(*view), (std::vector<PlainLayerPtr>{b, a, c}));
    insertSublayer(*view, b, 99);  // moved to the end
    EXPECT_EQ(sublayersOf(*view), (std::vector<PlainLayerPtr>{a, c, b}));
    removeSublayer(*view, a);
    // The second removal of a layer that is no longer present leaves the list unchanged.
    removeSublayer(*view, a);
    EXPECT_EQ(sublayersOf(*view), (std::vector<PlainLayerPtr>{c, b}));
    // A null layer is ignored and the count stays at two.
    insertSublayer(*view, nullptr, 0);
    EXPECT_EQ(sublayersOf(*view).size(), 2u);
    // The layers go with their view.
    std::weak_ptr<PlainLayer> weak = c;
    // Both c and view are released, which leaves the view's list as the last owner of c. Its
    // expiry shows that the layers go with their view.
    c.reset();
    view.reset();
    EXPECT_TRUE(weak.expired());
}

TEST_F(SublayersTest, AGradientIsDrawnOverTheBackgroundAndUnderTheSubviews)
{
    auto screen = std::make_shared<ViewController>();
    show(screen);
    auto shade = std::make_shared<View>(Rect(0, 100, 200, 100));
    shade->setBackgroundColor(Color::white());
    auto gradient = std::make_shared<GradientLayer>();
    // The layer frame is in the view's own coordinates, so it covers the whole 200 by 100 shade.
    gradient->frame = shade->bounds();
    gradient->colors = {Color::clear(), Color::black().withAlpha(0.2), Color::black().withAlpha(0.4),
                        Color::black().withAlpha(0.5), Color::black().withAlpha(0.6)};
    gradient->locations = {0, 0.3, 0.5, 0.7, 1.0, 1.0};  // one location more than colours: the pairs count
    insertSublayer(*shade, gradient, 0);
    auto badge = std::make_shared<View>(Rect(150, 80, 20, 20));
    badge->setBackgroundColor(Color::rgb(255, 0, 0));
    shade->addSubview(badge);
    screen->view()->addSubview(shade);
    driver.settle();

    auto canvas = render();
    // Screen rows 101, 150 and 199 lie at about 0, 0.5 and 1 along the 100-point shade, which
    // starts at y 100.
    const Color top = canvas->pixelAt({10, 101});
    const Color middle = canvas->pixelAt({10, 150});
    const Color bottom = canvas->pixelAt({10, 199});
    EXPECT_GT(top.r, 0.95) << "clear at the top: the white background shows";
    EXPECT_NEAR(middle.r, 0.6, 0.05) << "black at 0.4 over white at half height";
    EXPECT_NEAR(bottom.r, 0.4, 0.05) << "black at 0.6 at the bottom";
    EXPECT_GT(top.r, middle.r);
    EXPECT_GT(middle.r, bottom.r);
    // The badge spans y 80 to 100 inside the shade, which is 180 to 200 on screen, so the point
    // 160,190 lies on it, over the gradient.
    const Color badgePixel = canvas->pixelAt({160, 190});
    EXPECT_GT(badgePixel.r, 0.95);
    EXPECT_LT(badgePixel.g, 0.05) << "subviews cover the layer";

    // A plain layer with its opacity, and hidden layers.
    auto plain = std::make_shared<PlainLayer>();
    plain->frame = Rect(0, 0, 50, 50);
    plain->backgroundColor = Color::rgb(0, 0, 255);
    plain->opacity = 0.5;
    addSublayer(*shade, plain);
    gradient->hidden = true;
    canvas = render();
    // Blue at 0.5 opacity over white gives red 1 × 0.5 = 0.5 while blue stays at 1.
    EXPECT_NEAR(canvas->pixelAt({10, 120}).r, 0.5, 0.05);
    EXPECT_NEAR(canvas->pixelAt({10, 120}).b, 1.0, 0.05);
    EXPECT_GT(canvas->pixelAt({10, 199}).r, 0.95) << "the hidden gradient is not drawn";
}

}  // namespace
