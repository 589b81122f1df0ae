/*
 * Tests for the impression web page screen, run against a loopback server. SetUp points the
 * service host at that server, reloads the stored defaults, empties the shared URL cache and puts
 * a navigation container with an empty root in a key window. Each test pushes the page with
 * open(), lets its transfers end with finish(), then reads the HUD, the stored cache-model value,
 * the page text and any text overlays. TearDown waits for transfers before it drops the window and
 * resets the UI state.
 */
#include <gtest/gtest.h>

#include "foundation/requests/TvHttpTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/controls/WebPageLoading.h"
#include "foundation/screens/NqNavigationController.h"
#include "impressions/QSResumeImpressionViewController.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Driver.h"
#include "platform/ui/LoadingOverlay.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"
#include "tests/support/ServerTest.h"

using testing_support::CannedReply;

namespace {

class QSResumeImpressionTest : public testing_support::ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        ui::resetUiState();
        // Requests built by address() name the service host; this redirect sends them to the test
        // server's host and port instead.
        server().redirectServiceHost(std::string(TvHttpTool::kServiceHost) + ":" + TvHttpTool::kServicePort);
        platform::UserDefaults::standard().reload();
        ui::UrlCache::shared().removeAllCachedResponses();
        window = std::make_shared<ui::Window>();
        root = std::make_shared<ui::ViewController>();
        window->setRootViewController(NqNavigationController::create(root));
        window->makeKeyAndVisible();
        // Settling here lays out the window and container before any test pushes a screen onto the
        // root.
        driver.settle();
    }
    void TearDown() override
    {
        // Outstanding transfers are drained first, then the root is cleared and the loop run until
        // idle, so callbacks queued by the teardown run before the server is shut down.
        waitForTransfers();
        window->setRootViewController(nullptr);
        window.reset();
        ui::resetUiState();
        loop().runUntilIdle();
        ServerTest::TearDown();
    }
    std::string address(const std::string& path) const
    {
        return std::string("http://") + TvHttpTool::kServiceHost + path;
    }
    // Pushes without animation and settles, so the returned page has loaded its view and started
    // loading the URL.
    std::shared_ptr<QSResumeImpressionViewController> open(const std::string& url)
    {
        auto page = std::make_shared<QSResumeImpressionViewController>();
        page->setUrl(url);
        root->navigationController()->pushViewController(page, false);
        driver.settle();
        return page;
    }
    void finish()
    {
        // A fatal assertion inside a void helper only returns from the helper; the calling test
        // goes on and still reports the failure.
        ASSERT_TRUE(waitForTransfers());
        driver.settle();
    }
    // Collects the labels of every text-mode loading overlay the driver finds, whether hidden or
    // not.
    std::vector<std::string> hints() const
    {
        std::vector<std::string> texts;
        for (const auto& overlay : driver.findAllOf<ui::LoadingOverlay>()) {
            if (overlay->mode() == ui::LoadingOverlayMode::Text) {
                texts.push_back(overlay->labelText());
            }
        }
        return texts;
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    ui::Driver driver;
};

TEST_F(QSResumeImpressionTest, ShowsTheOwnImpressionAndKeepsTheCacheModelAtZeroAfterEveryLoad)
{
    // Held until the HUD is read: the load is out for as long as the test looks.
    server().reply("GET", "/h/me",
                   CannedReply::text("<p>我的印象 <a href=\"/h/more\">更多</a></p>", "text/html").heldBack());
    server().reply("GET", "/h/more", CannedReply::text("<p>更多内容</p>", "text/html"));
    auto& defaults = platform::UserDefaults::standard();
    // Storing 3 first means a reading of 0 after the load can only come from the page resetting
    // it.
    defaults.setInteger(WebPageLoading::kCacheModelKey, 3);
    auto page = open(address("/h/me"));
    EXPECT_EQ(page->title(), "个人印象");
    EXPECT_EQ(page->view()->backgroundColor(), platform::Color::rgb(242, 242, 242));
    EXPECT_EQ(page->webView->frame(), ui::Rect(0, 0, ui::Screen::bounds().width(), ui::Screen::bounds().height() - 64));
    EXPECT_TRUE(page->webView->scalesPageToFit());
    ASSERT_NE(HUD(*page), nullptr);
    EXPECT_FALSE(HUD(*page)->isHidden()) << "the load started";
    // Releasing the held reply lets the load finish, after which the HUD must be hidden.
    server().releaseHeld();
    finish();
    EXPECT_TRUE(HUD(*page)->isHidden());
    EXPECT_EQ(defaults.integerForKey(WebPageLoading::kCacheModelKey), 0);
    EXPECT_NE(page->webView->pageText().find("我的印象"), std::string::npos);

    // A page reached from a link inside it sets the key again.
    defaults.setInteger(WebPageLoading::kCacheModelKey, 3);
    // A load started from the web view itself, not through setUrl, must reset the stored value
    // too.
    page->webView->loadRequest(address("/h/more"));
    finish();
    EXPECT_EQ(defaults.integerForKey(WebPageLoading::kCacheModelKey), 0);
    EXPECT_TRUE(driver.isVisible(*page->webView));
}

TEST_F(QSResumeImpressionTest, AFailedLoadSaysSoAndTheScreenStays)
{
    server().reply("GET", "/h/me", CannedReply::failure(404));
    auto page = open(address("/h/me"));
    finish();
    // A 404 reply yields exactly one text hint, and the page stays on top instead of popping
    // itself.
    EXPECT_EQ(hints(), std::vector<std::string>{"网络错误"});
    EXPECT_TRUE(HUD(*page)->isHidden());
    EXPECT_EQ(driver.topScreen(), page.get());
    // An empty address fails the same way.
    auto empty = open("");
    finish();
    EXPECT_EQ(driver.topScreen(), empty.get());
}

TEST_F(QSResumeImpressionTest, LeavingWhileThePageLoadsStopsItAndEmptiesTheCache)
{
    server().reply("GET", "/h/done", CannedReply::text("<p>done</p>", "text/html"));
    server().reply("GET", "/h/slow", CannedReply::text("<p>slow</p>", "text/html").heldBack());
    auto earlier = open(address("/h/done"));
    finish();
    ASSERT_GT(ui::UrlCache::shared().responseCount(), 0u);
    auto page = open(address("/h/slow"));
    driver.settle(0);
    // The web view is held separately so its state can still be read after the controller is
    // freed.
    auto web = page->webView;
    ASSERT_TRUE(web->isLoading());
    // The weak pointer checks that the controller is freed once the test's references and the
    // navigation stack let go of it.
    std::weak_ptr<QSResumeImpressionViewController> weak = page;
    page.reset();
    // The earlier page is released too, so popping to the root leaves nothing holding either
    // screen.
    earlier.reset();
    root->navigationController()->popToRootViewController(false);
    driver.settle();
    ASSERT_TRUE(weak.expired());
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(web->delegate(), nullptr);
    EXPECT_EQ(web->superview(), nullptr);
    EXPECT_EQ(web->html(), "");
    EXPECT_EQ(ui::UrlCache::shared().responseCount(), 0u);
    // The held reply is released only after the page is gone; finish() then checks that no
    // transfer is left waiting.
    server().releaseHeld();
    finish();
}

}  // namespace
