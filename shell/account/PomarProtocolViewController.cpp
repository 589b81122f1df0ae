/*
 * Shows an agreement page in a web view. viewDidLoad adds a 返回 item and a web view that loads
 * `protoclURL`, or agreementURL() when that is empty, and makes this controller the web view's
 * delegate. Each load callback switches the application's network activity indicator, then passes
 * the event on to the optional outside delegate.
 */
#include "shell/account/PomarProtocolViewController.h"

#include "foundation/requests/TvHttpTool.h"
#include "foundation/controls/WebPageLoading.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Window.h"

PomarProtocolViewController::~PomarProtocolViewController()
{
    // The web view names this controller as its delegate, so it is torn down together with the
    // controller.
    WebPageLoading::tearDown(webView);
}

std::string PomarProtocolViewController::agreementURL()
{
    return std::string("http://") + TvHttpTool::kServiceHost + "/a2a/h/i/pomar/agreement";
}

void PomarProtocolViewController::viewDidLoad()
{
    view()->setBackgroundColor(platform::Color::white());
    std::weak_ptr<PomarProtocolViewController> weak =
        std::static_pointer_cast<PomarProtocolViewController>(sharedController());
    navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withTitle("返回", [weak](ui::BarButtonItem&) {
        if (auto screen = weak.lock()) {
            screen->backOn();
        }
    }));
    const ui::Rect screen = ui::Screen::bounds();
    webView = std::make_shared<ui::AdaptiveWebView>(ui::Rect(0, 0, screen.width(), screen.height() - 64));
    webView->setScalesPageToFit(true);
    // An aliasing pointer: it shares the controller's ownership but points at the delegate base,
    // so the weak reference expires with the controller.
    webView->setDelegate(std::weak_ptr<ui::AdaptiveWebViewDelegate>(
        std::shared_ptr<ui::AdaptiveWebViewDelegate>(sharedController(), this)));
    webView->loadRequest(protoclURL.empty() ? agreementURL() : protoclURL);
    view()->addSubview(webView);
}

void PomarProtocolViewController::backOn()
{
    dismissViewController(true);
}

void PomarProtocolViewController::webViewDidStartLoad(ui::AdaptiveWebView& web)
{
    ui::Application::shared().setNetworkActivityIndicatorVisible(true);
    // The outside listener is held weakly; once it is gone, events end here.
    if (auto listener = delegate.lock()) {
        listener->webViewDidStartLoad(web);
    }
}

void PomarProtocolViewController::webViewDidFinishLoad(ui::AdaptiveWebView& web)
{
    ui::Application::shared().setNetworkActivityIndicatorVisible(false);
    if (auto listener = delegate.lock()) {
        listener->webViewDidFinishLoad(web);
    }
}

void PomarProtocolViewController::webViewDidFailLoadWithError(ui::AdaptiveWebView& web, const ui::WebLoadError& error)
{
    ui::Application::shared().setNetworkActivityIndicatorVisible(false);
    if (auto listener = delegate.lock()) {
        listener->webViewDidFailLoadWithError(web, error);
    }
}
