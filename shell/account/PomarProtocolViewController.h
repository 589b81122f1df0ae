#pragma once

#include <memory>
#include <string>

#include "platform/ui/AdaptiveWebView.h"
#include "platform/ui/ViewController.h"

// The user-agreement page: the service's agreement (or `protoclURL` when
// set) in a web view, with a "返回" item that dismisses it.
class PomarProtocolViewController : public ui::ViewController, public ui::AdaptiveWebViewDelegate {
public:
    ~PomarProtocolViewController() override;
    std::string className() const override { return "PomarProtocolViewController"; }

    // "http://<service host>/a2a/h/i/pomar/agreement"
    static std::string agreementURL();

    void setProtoclURL(const std::string& url) { protoclURL = url; }
    void setDelegate(std::weak_ptr<ui::AdaptiveWebViewDelegate> listener) { delegate = std::move(listener); }

    void viewDidLoad() override;
    void backOn();

    void webViewDidStartLoad(ui::AdaptiveWebView& webView) override;
    void webViewDidFinishLoad(ui::AdaptiveWebView& webView) override;
    void webViewDidFailLoadWithError(ui::AdaptiveWebView& webView, const ui::WebLoadError& error) override;

    std::shared_ptr<ui::AdaptiveWebView> webView;
    std::weak_ptr<ui::AdaptiveWebViewDelegate> delegate;
    std::string protoclURL;
};
