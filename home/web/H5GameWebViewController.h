#pragma once

#include <memory>
#include <string>

#include "platform/ui/AdaptiveWebView.h"
#include "platform/ui/ViewController.h"

// One web page of the service inside the navigation container (the
// festival gift page, the H5 games). It loads `giftURL` once, when its view
// loads, hides the tab bar while shown and keeps the network activity
// indicator on while the page loads.
class H5GameWebViewController : public ui::ViewController, public ui::AdaptiveWebViewDelegate {
public:
    H5GameWebViewController();

    std::string className() const override { return "H5GameWebViewController"; }

    std::shared_ptr<ui::AdaptiveWebView> webView;
    // Told about each load's start and end; no opener sets it.
    std::weak_ptr<ui::AdaptiveWebViewDelegate> delegate;
    // The page to show; set by the opener before the screen shows.
    std::string giftURL;

    void viewDidLoad() override;
    void setUpAllController();

    void webViewDidStartLoad(ui::AdaptiveWebView& webView) override;
    void webViewDidFinishLoad(ui::AdaptiveWebView& webView) override;
    void webViewDidFailLoadWithError(ui::AdaptiveWebView& webView, const ui::WebLoadError& error) override;
};
