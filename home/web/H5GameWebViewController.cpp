/*
 * Hosts one adaptive web view for the page in giftURL. The constructor asks to hide the bottom
 * bar, and viewDidLoad paints the background and calls setUpAllController. That sizes the view to
 * the screen less 64 points, registers the controller as its delegate and starts the one load. The
 * load callbacks switch the network activity indicator, then pass the same event on to `delegate`
 * when it is set and still alive.
 */
#include "home/web/H5GameWebViewController.h"

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

H5GameWebViewController::H5GameWebViewController()
{
    setHidesBottomBarWhenPushed(true);
}

void H5GameWebViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(platform::Color::rgb(242, 242, 242));
    setUpAllController();
}

void H5GameWebViewController::setUpAllController()
{
    const ui::Rect screen = ui::Screen::bounds();
    webView = std::make_shared<ui::AdaptiveWebView>(ui::Rect(0, 0, screen.width(), screen.height() - 64));
    // The next line builds an aliasing pointer: it shares this controller's ownership but points
    // at its web-view delegate base.
    auto me = std::static_pointer_cast<H5GameWebViewController>(sharedController());
    webView->setDelegate(std::shared_ptr<ui::AdaptiveWebViewDelegate>(me, static_cast<ui::AdaptiveWebViewDelegate*>(this)));
    webView->loadRequest(ui::UrlRequest(giftURL));
    view()->addSubview(webView);
}

void H5GameWebViewController::webViewDidStartLoad(ui::AdaptiveWebView& page)
{
    ui::Application::shared().setNetworkActivityIndicatorVisible(true);
    if (auto listener = delegate.lock()) {
        listener->webViewDidStartLoad(page);
    }
}

void H5GameWebViewController::webViewDidFinishLoad(ui::AdaptiveWebView& page)
{
    ui::Application::shared().setNetworkActivityIndicatorVisible(false);
    if (auto listener = delegate.lock()) {
        listener->webViewDidFinishLoad(page);
    }
}

void H5GameWebViewController::webViewDidFailLoadWithError(ui::AdaptiveWebView& page, const ui::WebLoadError& error)
{
    // A page that does not load leaves no spinning indicator behind.
    ui::Application::shared().setNetworkActivityIndicatorVisible(false);
    if (auto listener = delegate.lock()) {
        listener->webViewDidFailLoadWithError(page, error);
    }
}
