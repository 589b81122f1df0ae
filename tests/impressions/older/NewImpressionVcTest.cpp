// The coming-soon page: its layout on a given screen, the content-size rule
// and the picture drawn anew on every appearance.
#include <gtest/gtest.h>

#include <set>

#include "foundation/routes/ScreenRegistry.h"
#include "foundation/routes/ScreenRoutes.h"
#include "impressions/ImpressionsRoutes.h"
#include "impressions/older/ImpressionViewController.h"
#include "impressions/older/MoreContactsViewController.h"
#include "impressions/older/NewImpressionVc.h"
#include "impressions/older/QSImpressionViewController.h"
#include "platform/core/Random.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "tests/impressions/older/OlderImpressionSupport.h"

using namespace older_testing;

namespace {

// The fixture also reseeds the random source from the system after each test, so that the fixed
// seed 54 used below does not make later tests draw the same numbers.
class NewImpressionVcTest : public OlderImpressionTest {
protected:
    void TearDown() override
    {
        platform::seedRandomFromSystem();
        OlderImpressionTest::TearDown();
    }
    // The page is pushed without finishing requests, because it is expected to send none, and the
    // first test checks exactly that.
    std::shared_ptr<NewImpressionVc> openPage()
    {
        auto page = std::make_shared<NewImpressionVc>();
        pushScreen(page, false);
        return page;
    }
};

// Every frame follows from the 375-point width and fixed offsets, and the background view is inset
// 13 points on each side.
TEST_F(NewImpressionVcTest, ThePageIsLaidOutTopToBottomOnA375By667Screen)
{
    auto page = openPage();
    EXPECT_EQ(page->edgesForExtendedLayout(), unsigned(ui::RectEdgeNone));
    EXPECT_EQ(page->scrollView->frame(), ui::Rect(0, 0, 375, 554));
    EXPECT_FALSE(page->scrollView->bounces());
    // 375 − 2 × 13 = 349 wide. The card is a subview of imageView, not of the scroll view.
    EXPECT_EQ(page->bgView->frame(), ui::Rect(13, 40, 349, 410));
    EXPECT_EQ(page->bgView->superview(), page->imageView.get());
    EXPECT_DOUBLE_EQ(page->bgView->layer().shadowOpacity, 0.2);
    EXPECT_EQ(page->bgView->layer().shadowOffset, (ui::Size{1, 1}));
    // The frame is in bgView's coordinates, with the same 13-point inset: 349 − 2 × 13 = 323.
    EXPECT_EQ(page->showImageView->frame(), ui::Rect(13, 13, 323, 250));
    EXPECT_EQ(page->titleLabel->frame(), ui::Rect(15, 283, 120, 30));
    EXPECT_EQ(page->sloganLabel->frame(), ui::Rect(15, 313, 230, 80));
    EXPECT_EQ(page->sloganLabel->numberOfLines(), 2);
    // The button is centred: (375 − 230) / 2 = 72.5. Its bottom is 495 + 40 = 535.
    EXPECT_EQ(page->openButton->frame(), ui::Rect(72.5, 495, 230, 40));
    EXPECT_EQ(page->openButton->superview(), page->imageView.get());
    EXPECT_EQ(page->openButton->backgroundColor(), platform::Color::rgb(114, 207, 219));
    // The content reaches 30 points below the button, and the background grows with it.
    EXPECT_EQ(page->scrollView->contentSize(), (ui::Size{375, 565}));
    // 535 + 30 = 565, which is more than the 554-point frame, so on this screen the content
    // scrolls.
    EXPECT_DOUBLE_EQ(page->imageView->height(), 565);
    EXPECT_EQ(page->imageView->image()->name(), "home_edit_bg");
    EXPECT_EQ(page->titleLabel->font().name, NewImpressionVc::kFontName);
    EXPECT_DOUBLE_EQ(page->titleLabel->font().size, 19);
    EXPECT_DOUBLE_EQ(page->sloganLabel->font().size, 17);
    EXPECT_DOUBLE_EQ(page->openButton->titleLabel()->font().size, 15);
    EXPECT_TRUE(driver.hasText("Pomar印象"));
    EXPECT_TRUE(driver.hasText("让那些牛逼又好看的个人简介不再成为写手和设计师的专利"));

    // Tapping the button does nothing.
    const size_t depth = driver.screenStack().size();
    driver.tap("即将开启,敬请期待");
    driver.settle();
    EXPECT_EQ(driver.screenStack().size(), depth);
    // The check covers every request the loopback server has recorded. Any path containing
    // "impress" fails it.
    for (const auto& request : server().requests()) {
        EXPECT_EQ(request.path.find("impress"), std::string::npos) << "the page sends nothing";
    }
}

// The scroll frame is 783 high, the same 113 points short of the screen as 554 is of 667. The
// button keeps its fixed bottom of 535, so 535 + 30 = 565 is below the frame, and the content
// height takes the larger value, 783.
TEST_F(NewImpressionVcTest, ATallScreenKeepsTheBackgroundAsTheContentHeight)
{
    ui::Screen::setBounds(ui::Rect(0, 0, 414, 896));
    // The window is made again after the bounds change. The page is never pushed; asking for its
    // view builds it on its own.
    window = std::make_shared<ui::Window>();
    auto page = std::make_shared<NewImpressionVc>();
    page->view();
    EXPECT_EQ(page->scrollView->frame(), ui::Rect(0, 0, 414, 783));
    EXPECT_DOUBLE_EQ(page->openButton->bottom(), 535);
    EXPECT_EQ(page->scrollView->contentSize(), (ui::Size{414, 783})) << "the background is higher than the content";
    EXPECT_DOUBLE_EQ(page->imageView->height(), 783);
}

TEST_F(NewImpressionVcTest, EveryAppearanceDrawsOneOfTheTenPictures)
{
    // Drawing six raw values with seed 54 predicts the sequence. After reseeding, the first
    // appearance and the five reappearances must each take one draw, in order, with no other draw
    // in between.
    platform::seedRandom(54);
    std::vector<std::string> expected;
    for (int i = 0; i < 6; ++i) {
        expected.push_back(NewImpressionVc::pictureName(platform::arc4random()));
    }
    platform::seedRandom(54);
    auto page = openPage();
    std::vector<std::string> shown = {page->shownPicture};
    for (int i = 1; i < 6; ++i) {
        // Pushing a blank screen and popping it makes the page disappear and appear again, which
        // draws the next picture.
        root->navigationController()->pushViewController(std::make_shared<ui::ViewController>(), false);
        driver.settle();
        root->navigationController()->popViewController(false);
        driver.settle();
        shown.push_back(page->shownPicture);
    }
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(page->showImageView->image(), platform::Image::named(shown.back()));

    std::set<std::string> names;
    // The expected names match the value modulo 10: 10 gives 0, 19 gives 9, and 4294967295 ends in
    // 5. The six inputs therefore collapse to four names.
    for (uint32_t n : {0u, 1u, 9u, 10u, 19u, 4294967295u}) {
        names.insert(NewImpressionVc::pictureName(n));
    }
    EXPECT_EQ(names, (std::set<std::string>{"0.jpg", "1.jpg", "9.jpg", "5.jpg"}));
}

TEST_F(NewImpressionVcTest, TheRouteTheDiscoverFeedUsesMakesThePage)
{
    // The route is only resolvable after the impressions routes are registered.
    registerImpressionsRoutes();
    auto opening = routes::open<routes::NewImpressionVc>();
    ASSERT_TRUE(opening);
    EXPECT_TRUE(std::dynamic_pointer_cast<NewImpressionVc>(opening.screen()));
}

// The runner's open-screen finds the four older screens by their class names.
TEST_F(NewImpressionVcTest, TheFourOlderScreensAreKnownByName)
{
    // Both registrations are needed before the names resolve. The empty second argument is passed
    // as it stands.
    registerImpressionsRoutes();
    registerRoutedScreens();
    EXPECT_TRUE(
        std::dynamic_pointer_cast<QSImpressionViewController>(ScreenRegistry::make("QSImpressionViewController", "")));
    EXPECT_TRUE(
        std::dynamic_pointer_cast<MoreContactsViewController>(ScreenRegistry::make("MoreContactsViewController", "")));
    EXPECT_TRUE(
        std::dynamic_pointer_cast<ImpressionViewController>(ScreenRegistry::make("ImpressionViewController", "")));
    EXPECT_TRUE(std::dynamic_pointer_cast<NewImpressionVc>(ScreenRegistry::make("NewImpressionVc", "")));
    // The reset keeps these registrations from reaching later tests. The EXPECTs above do not
    // abort, so the reset always runs.
    ScreenRegistry::reset();
}

}  // namespace
