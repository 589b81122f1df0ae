/*
 * Shows the page at `url` in an adaptive web view titled 个人印象, loading it once when the view
 * loads. setUrl only stores the address, so it must be called before then. WebPageLoading handles
 * the load events and tears the web view down with the controller.
 */
#include "impressions/QSResumeImpressionViewController.h"

#include "foundation/controls/WebPageLoading.h"
#include "platform/ui/Window.h"

QSResumeImpressionViewController::~QSResumeImpressionViewController()
{
    WebPageLoading::tearDown(webView);
}

void QSResumeImpressionViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(platform::Color::rgb(242, 242, 242));
    setTitle("个人印象");
    const ui::Rect screen = ui::Screen::bounds();
    webView = std::make_shared<ui::AdaptiveWebView>(ui::Rect(0, 0, screen.width(), screen.height() - 64));
    webView->setScalesPageToFit(true);
    // An aliasing pointer: it shares the controller's ownership but points at this object's
    // web-view delegate base.
    webView->setDelegate(std::shared_ptr<ui::AdaptiveWebViewDelegate>(sharedController(), this));
    webView->loadRequest(url);
    view()->addSubview(webView);
}

void QSResumeImpressionViewController::webViewDidStartLoad(ui::AdaptiveWebView&)
{
    WebPageLoading::didStartLoad(*this);
}

void QSResumeImpressionViewController::webViewDidFinishLoad(ui::AdaptiveWebView&)
{
    WebPageLoading::didFinishLoad(*this);
}

void QSResumeImpressionViewController::webViewDidFailLoadWithError(ui::AdaptiveWebView&, const ui::WebLoadError&)
{
    WebPageLoading::didFailLoad(*this);
}
