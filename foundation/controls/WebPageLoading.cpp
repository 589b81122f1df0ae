/*
 * Static hooks a web page screen calls from its load callbacks. A start shows the progress
 * indicator over the screen's view, and a finish or failure hides it; a finish also stores cache
 * model 0. tearDown detaches and empties the web view and clears the shared URL cache.
 */
#include "foundation/controls/WebPageLoading.h"

#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/UserDefaults.h"

void WebPageLoading::didStartLoad(ui::ViewController& screen)
{
    if (auto view = screen.view()) {
        showHudInView(screen, *view, "");
    }
}

void WebPageLoading::didFinishLoad(ui::ViewController& screen)
{
    hideHud(screen);
    auto& defaults = platform::UserDefaults::standard();
    defaults.setInteger(kCacheModelKey, 0);
    defaults.synchronize();
}

void WebPageLoading::didFailLoad(ui::ViewController& screen)
{
    showHint("网络错误");
    hideHud(screen);
}

void WebPageLoading::tearDown(const std::shared_ptr<ui::AdaptiveWebView>& webView)
{
    if (webView) {
        // The delegate is cleared first, so the empty-page load and the stop that follow report to
        // no delegate.
        webView->setDelegate({});
        webView->loadHTMLString("");
        webView->stopLoading();
        webView->removeFromSuperview();
    }
    ui::UrlCache::shared().removeAllCachedResponses();
}
