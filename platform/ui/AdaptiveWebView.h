#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/HttpClient.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace platform {
class HtmlDocument;
}

namespace ui {

// A page address with the header fields to send.
struct UrlRequest {
    std::string url;
    platform::HttpFields headerFields;
    double timeoutInterval = 0;  // 0: the client's own

    UrlRequest() = default;
    UrlRequest(std::string address) : url(std::move(address)) {}
    UrlRequest(const char* address) : url(address) {}
};

class AdaptiveWebView;

// Why a page is about to load.
enum class WebNavigationType { LinkClicked, Other };

// Why a page did not load. Codes follow the platform's URL loading errors.
struct WebLoadError {
    static constexpr int kCancelled = -999;
    static constexpr int kBadURL = -1000;
    static constexpr int kTimedOut = -1001;
    static constexpr int kUnsupportedURL = -1002;
    static constexpr int kCannotConnect = -1004;
    static constexpr int kBadServerResponse = -1011;

    int code = 0;
    std::string description;
    std::string url;
    int status = 0;  // the HTTP status when one arrived
};

// Told about each page load, in order: start, then finish or fail. A load
// replaced by another, or stopped, fails with code kCancelled (when it had
// started).
class AdaptiveWebViewDelegate {
public:
    virtual ~AdaptiveWebViewDelegate() = default;
    // Asked before a load starts (a tapped link too); false keeps the current page.
    virtual bool webViewShouldStartLoad(AdaptiveWebView& webView, const UrlRequest& request,
                                        WebNavigationType navigationType)
    {
        return true;
    }
    virtual void webViewDidStartLoad(AdaptiveWebView& webView) {}
    virtual void webViewDidFinishLoad(AdaptiveWebView& webView) {}
    virtual void webViewDidFailLoadWithError(AdaptiveWebView& webView, const WebLoadError& error) {}
};

// The process-wide cache of page replies (the pages the web views fetched).
class UrlCache {
public:
    static UrlCache& shared();

    void storeResponse(const std::string& url, const std::string& body);
    std::optional<std::string> cachedResponse(const std::string& url) const;
    void removeCachedResponse(const std::string& url);
    void removeAllCachedResponses();
    // Bytes held.
    size_t currentMemoryUsage() const { return bytes_; }
    size_t responseCount() const { return entries_.size(); }

private:
    std::map<std::string, std::string> entries_;
    size_t bytes_ = 0;
};

// Shows a web page. Pages come through the HTTP client (pages, text and
// pictures accepted) or from an HTML string and are laid out and drawn by the
// HTML engine (platform::HtmlDocument) at the view's width, inside a scroll
// view as tall as the page; the page's pictures come through the remote
// image loader. A tap on a link asks the delegate (LinkClicked) and, when it
// agrees, loads the link. Load events go to the delegate on the main loop,
// and the progress (0..1) moves from start to finish.
class AdaptiveWebView : public View {
public:
    explicit AdaptiveWebView(Rect frame = Rect());
    ~AdaptiveWebView() override;

    std::string className() const override { return "AdaptiveWebView"; }

    std::shared_ptr<AdaptiveWebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<AdaptiveWebViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // Starts loading (the start event comes on the next turn of the main loop).
    void loadRequest(const UrlRequest& request);
    // Shows the HTML text; `baseUrl` is where relative addresses would point.
    void loadHTMLString(const std::string& html, const std::string& baseUrl = "");
    // Ends the load in progress (the delegate hears a kCancelled failure).
    void stopLoading();
    // Loads the last request again.
    void reload();
    bool isLoading() const { return loading_; }

    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool scales)
    {
        scalesPageToFit_ = scales;
        laidOutWidth_ = -1;
        setNeedsLayout();
    }

    // 0 before a load, moving while data arrives, 1 when the page is shown.
    double progress() const { return progress_; }
    void setProgressHandler(std::function<void(double progress)> handler) { progressHandler_ = std::move(handler); }

    // The scroll view that holds the page (content size: the laid-out page).
    const std::shared_ptr<ScrollView>& scrollView() const { return scrollView_; }
    // The laid-out page's height in page points (0 before a page is shown).
    double pageHeight() const;
    // Page points to view points: below 1 when scalesPageToFit() shows a
    // page wider than the view whole.
    double pageScale() const;
    // Pictures of the page still on their way.
    int picturesPending() const;

    // The page shown: its address (the request's, or the base of an HTML
    // string), its source, its <title> and its text (one line per block).
    const std::string& url() const { return url_; }
    const UrlRequest& request() const { return request_; }
    const std::string& html() const { return html_; }
    const std::string& title() const { return title_; }
    const std::string& pageText() const { return text_; }

    std::string accessibilityText() const override;
    std::string dumpDetails() const override;
    void draw(platform::Canvas& canvas) override;
    void layoutSubviews() override;

    // The text of a page's <title> element (entities decoded, spaces folded).
    static std::string titleOfHtml(const std::string& html);

private:
    void startLoad(const UrlRequest& request);
    void installPageViews();
    void layoutPage();
    void tapPage(Point point);
    void beginLoad();
    void startFetch(uint64_t id);
    void showPage(uint64_t id, const std::string& html);
    void failLoad(uint64_t id, const WebLoadError& error);
    // Ends the current load; a started one fails with kCancelled.
    void cancelCurrent();
    void setProgress(double value);

    std::weak_ptr<AdaptiveWebViewDelegate> delegate_;
    UrlRequest request_;
    std::string url_;
    std::string html_;
    std::string title_;
    std::string text_;
    bool scalesPageToFit_ = false;
    bool loading_ = false;
    bool started_ = false;
    double progress_ = 0;
    uint64_t loadId_ = 0;
    platform::HttpTaskPtr task_;
    std::function<void(double)> progressHandler_;
    std::shared_ptr<ScrollView> scrollView_;
    std::shared_ptr<View> pageView_;
    std::shared_ptr<platform::HtmlDocument> document_;
    double laidOutWidth_ = -1;
};

}  // namespace ui
