#pragma once

#include <memory>
#include <string>

#include "foundation/routes/ScreenRoutes.h"
#include "platform/ui/AdaptiveWebView.h"
#include "platform/ui/ViewController.h"

// The member's own impression, "个人印象": its web page and nothing else
// (no like, comment or share). The opener gives the page address with setUrl.
class QSResumeImpressionViewController : public ui::ViewController,
                                         public routes::QSResumeImpressionViewController,
                                         public ui::AdaptiveWebViewDelegate {
public:
    ~QSResumeImpressionViewController() override;
    std::string className() const override { return "QSResumeImpressionViewController"; }

    void setUrl(const std::string& address) override { url = address; }

    void viewDidLoad() override;

    void webViewDidStartLoad(ui::AdaptiveWebView& webView) override;
    void webViewDidFinishLoad(ui::AdaptiveWebView& webView) override;
    void webViewDidFailLoadWithError(ui::AdaptiveWebView& webView, const ui::WebLoadError& error) override;

    std::shared_ptr<ui::AdaptiveWebView> webView;
    std::string url;
};
