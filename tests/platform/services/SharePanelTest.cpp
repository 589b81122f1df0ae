/*
 * Drives the share panel through ShareService from a plain screen and checks what reaches a
 * recording delegate page. Each test first clears any share left by another test, marks all five
 * targets installed, and then presents the panel with fixed text, link and one per-target entry. A
 * tap on a target title chooses it, and the delegate may rewrite the content before it goes out.
 * The share then stays pending until finishShare delivers exactly one outcome. TearDown clears the
 * share state again.
 */
#include <gtest/gtest.h>

#include "platform/services/OutsideServices.h"
#include "platform/services/SharePanel.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/UiTest.h"

using namespace platform;

namespace {

// An item page as the news detail shares: Weibo gets the summary and the link.
struct ItemPage : ShareDelegate {
    // Names the delegate was told were chosen, in tap order; tests clear this and finished between
    // cases because one page serves every pass.
    std::vector<std::string> chosen;
    std::vector<ShareResponse> finished;
    void onSharePlatformChosen(const std::string& name, ShareContent& content) override
    {
        chosen.push_back(name);
        // Only the Sina target gets the link appended, so the sent text differs per case: for sina
        // it becomes the summary, a space and the URL; for the other targets it stays the summary
        // alone.
        if (name == kSharePlatformSina) {
            content.text = content.text + " " + content.url;
        }
    }
    void onShareFinished(const ShareResponse& response) override { finished.push_back(response); }
};

class SharePanelTest : public ui_test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        screen = std::make_shared<ui::ViewController>();
        show(screen);
        // Clears any pending share before targets are installed, so isSharing and finishShare
        // start from nothing pending.
        ShareService::shared().resetShares();
        installAll(true);
        // The fixture's shared_ptr is the page's only owner here, which lets one test release it
        // and check that a late answer finds no delegate.
        page = std::make_shared<ItemPage>();
    }
    static void installAll(bool installed)
    {
        const std::vector<SharePlatform> all{SharePlatform::Weibo, SharePlatform::WeChatSession,
                                             SharePlatform::WeChatTimeline, SharePlatform::QQ, SharePlatform::Qzone};
        for (auto p : all) {
            ShareService::shared().setInstalled(p, installed);
        }
        // Installation is set before the full list is passed, so every test except the one that
        // uninstalls QQ and Qzone sees a panel with all five targets.
        ShareService::shared().hideNotInstalledPlatforms(all);
    }
    void TearDown() override
    {
        ShareService::shared().resetShares();
        UiTest::TearDown();
    }
    void present()
    {
        ShareContent content;
        content.text = "一篇好文章";
        content.url = "http://example.invalid/a?id=3&vz=1";
        // Only the WeChat session target gets its own entry; the others share the top-level text
        // and url.
        content.targets[kSharePlatformWeChatSession] = {"标题", content.url, 4};
        ShareService::shared().presentSharePanel(screen.get(), "appkey", content,
                                                 {kSharePlatformSina, kSharePlatformWeChatSession,
                                                  kSharePlatformWeChatTimeline, kSharePlatformQQ, kSharePlatformQzone},
                                                 page);
        // Settling runs the loop so the panel is on screen before titles are looked up or tapped.
        driver.settle();
    }
    std::shared_ptr<ui::ViewController> screen;
    std::shared_ptr<ItemPage> page;
};

TEST_F(SharePanelTest, PanelOffersTheTargetsInOrder)
{
    present();
    for (const char* title : {"新浪微博", "微信好友", "微信朋友圈", "QQ", "QQ空间", "取消"}) {
        EXPECT_TRUE(driver.hasText(title)) << title;
    }
    auto panel = driver.findOf<SharePanel>();
    ASSERT_TRUE(panel);
    // The panel's names must match the list passed to presentSharePanel, in the same order.
    EXPECT_EQ(panel->platformNames(), (std::vector<std::string>{"sina", "wxsession", "wxtimeline", "qq", "qzone"}));
}

TEST_F(SharePanelTest, OutcomesReachTheDelegateWithTheTargetAsFirstKey)
{
    struct Case {
        std::string title;
        std::string name;
        ShareOutcome outcome;
        int code;
        std::string sentText;
    };
    const Case cases[] = {
        {"新浪微博", "sina", ShareOutcome::Ok, 200, "一篇好文章 http://example.invalid/a?id=3&vz=1"},
        {"微信好友", "wxsession", ShareOutcome::Cancel, kShareCancelled, "一篇好文章"},
        {"QQ空间", "qzone", ShareOutcome::Fail, kShareFailed, "一篇好文章"},
    };
    // Each pass presents a fresh panel. Between the tap and finishShare the share is pending,
    // which is why finished stays empty until the outcome is given.
    for (const auto& c : cases) {
        page->chosen.clear();
        page->finished.clear();
        present();
        driver.tap(c.title);
        driver.settle();
        EXPECT_FALSE(driver.hasText("分享到")) << "the panel closes";
        EXPECT_EQ(page->chosen, std::vector<std::string>{c.name});
        EXPECT_TRUE(ShareService::shared().isSharing());
        EXPECT_EQ(ShareService::shared().lastSharePlatform(), c.name);
        EXPECT_EQ(ShareService::shared().lastShareContent().text, c.sentText) << "the delegate's change went out";
        EXPECT_TRUE(page->finished.empty()) << "the target app has not answered yet";
        EXPECT_TRUE(ShareService::shared().finishShare(c.outcome));
        driver.settle();
        ASSERT_EQ(page->finished.size(), 1u);
        EXPECT_EQ(page->finished[0].responseCode, c.code);
        EXPECT_EQ(page->finished[0].platformName(), c.name);
        // The answer just delivered consumed the pending share, so a second finishShare has
        // nothing to answer and returns false.
        EXPECT_FALSE(ShareService::shared().finishShare(ShareOutcome::Ok)) << "one answer per share";
    }
}

TEST_F(SharePanelTest, TargetsWhoseAppsAreMissingAreLeftOut)
{
    // Only QQ and Qzone are uninstalled and then hidden; the WeChat targets stay installed, so
    // their titles still show.
    ShareService::shared().setInstalled(SharePlatform::QQ, false);
    ShareService::shared().setInstalled(SharePlatform::Qzone, false);
    ShareService::shared().hideNotInstalledPlatforms({SharePlatform::QQ, SharePlatform::Qzone});
    present();
    EXPECT_TRUE(driver.hasText("微信好友"));
    EXPECT_FALSE(driver.hasText("QQ"));
    EXPECT_FALSE(driver.hasText("QQ空间"));
}

TEST_F(SharePanelTest, CancelInThePanelSharesNothing)
{
    present();
    // Tapping the cancel title chooses no target, so no share becomes pending and the later
    // finishShare returns false.
    driver.tap("取消");
    driver.settle();
    EXPECT_TRUE(page->chosen.empty());
    EXPECT_FALSE(ShareService::shared().isSharing());
    EXPECT_FALSE(ShareService::shared().finishShare(ShareOutcome::Ok));
    driver.settle();
    EXPECT_TRUE(page->finished.empty());
}

TEST_F(SharePanelTest, AnswerAfterThePageIsGoneIsDropped)
{
    present();
    driver.tap("QQ");
    driver.settle();
    // The last reference to the delegate page is dropped before the answer arrives. finishShare
    // still succeeds, and settling must not call into the released page.
    page.reset();
    EXPECT_TRUE(ShareService::shared().finishShare(ShareOutcome::Ok));
    driver.settle();  // no delegate, nothing to call
}

// The panel belongs to the screen it was presented for: when that screen
// leaves the window (here another root takes the window, as a jump covers
// it) the panel goes, reporting nothing, and a target tapped after the
// screen went, before the panel was taken away, shares nothing.
TEST_F(SharePanelTest, ThePanelGoesWithItsScreenAndATargetTappedAfterThatSharesNothing)
{
    // One pass only lets the panel be taken away; the other taps a target after the screen has
    // left but before the next settle removes the panel.
    for (bool tapBeforeTheLook : {false, true}) {
        SCOPED_TRACE(tapBeforeTheLook ? "a target tapped before the panel is taken away" : "the panel taken away");
        page->chosen.clear();
        present();
        ASSERT_TRUE(driver.hasText("分享到"));
        auto panel = driver.findOf<SharePanel>();
        ASSERT_TRUE(panel);
        auto next = std::make_shared<ui::ViewController>();
        // Replacing the window's root takes the presenting screen off the window; screenStays
        // reports this at once, before any settle.
        ui::Window::keyWindow()->setRootViewController(next);
        EXPECT_FALSE(panel->screenStays());
        if (tapBeforeTheLook) {
            // Index 1 is the second target in the presented order.
            panel->tapButton(1);  // 微信好友
        }
        driver.settle();
        EXPECT_FALSE(driver.hasText("分享到"));
        EXPECT_FALSE(panel->isVisible());
        EXPECT_FALSE(ui::alertOverlayWindow()->isVisible()) << "nothing dims the screen in front";
        EXPECT_TRUE(page->chosen.empty());
        EXPECT_FALSE(ShareService::shared().isSharing());
        EXPECT_FALSE(ShareService::shared().finishShare(ShareOutcome::Ok));
        driver.settle();
        EXPECT_TRUE(page->finished.empty());
        // A fresh screen is put back as root so the next pass presents on a screen that is in the
        // window.
        screen = std::make_shared<ui::ViewController>();
        ui::Window::keyWindow()->setRootViewController(screen);
        driver.settle();
    }
}

}  // namespace
