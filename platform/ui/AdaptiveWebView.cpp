/*
 * Loads pages over HTTP or HTTPS or from a string, lays them out with HtmlDocument in a page view
 * inside a scroll view, and reports start, progress, finish and failure to the delegate. Each load
 * bumps loadId_, and every deferred step (posted main-loop blocks, fetch callbacks, showPage,
 * failLoad) checks the id it captured, so work from a superseded load is dropped. Start is
 * reported on a later main-loop turn, then startFetch runs the HTTP client, whose progress is
 * posted back to the main loop; a body is cached in UrlCache and shown by showPage. Link taps pass
 * the delegate's webViewShouldStartLoad just like loadRequest.
 */
#include "platform/ui/AdaptiveWebView.h"

#include <algorithm>
#include <cctype>

#include "platform/core/RunLoop.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/HtmlDocument.h"
#include "platform/net/HttpErrorText.h"
#include "platform/ui/GestureRecognizer.h"

namespace ui {

namespace {

constexpr double kStartProgress = 0.1;

std::string lower(std::string text)
{
    // Cast to unsigned char so bytes above 127 do not reach tolower as negative values.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Appends a code point as UTF-8.
void appendUtf8(std::string& out, unsigned long cp)
{
    // Writes one to four bytes; code points from 0x110000 up add nothing, e.g. 0xE9 gives 0xC3
    // 0xA9.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x110000) {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes the five XML entities, nbsp (as a plain space) and numeric ones, so "&#65;" and "&#x41;"
// both give "A"; anything else keeps its '&' and scanning resumes at the next character.
std::string decodeEntities(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        size_t semi = text.find(';', i);
        // The length cap stops a stray '&' from reaching a semicolon far later in the text.
        if (semi == std::string::npos || semi - i > 10) {
            out += text[i];
            continue;
        }
        std::string name = text.substr(i + 1, semi - i - 1);
        std::string replacement;
        if (name == "amp") replacement = "&";
        else if (name == "lt") replacement = "<";
        else if (name == "gt") replacement = ">";
        else if (name == "quot") replacement = "\"";
        else if (name == "apos") replacement = "'";
        else if (name == "nbsp") replacement = " ";
        else if (name.size() > 1 && name[0] == '#') {
            bool hex = name[1] == 'x' || name[1] == 'X';
            std::string digits = name.substr(hex ? 2 : 1);
            char* end = nullptr;
            unsigned long cp = digits.empty() ? 0 : std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
            // The whole digit string must parse and be non-zero, otherwise the entity stays as
            // written.
            if (cp > 0 && end && *end == '\0') {
                appendUtf8(replacement, cp);
            }
        }
        if (replacement.empty()) {
            out += text[i];
            continue;
        }
        out += replacement;
        // The loop's ++i then moves past the ';'.
        i = semi;
    }
    return out;
}

// Folds runs of white space into one space (keeping line breaks when asked).
std::string foldSpaces(const std::string& text, bool keepLines)
{
    // A separator is written only before a following visible character once output exists, so
    // leading and trailing white space vanish; "a \n  b" gives "a\nb" with keepLines and "a b"
    // without.
    std::string out;
    bool space = false;
    bool newline = false;
    for (unsigned char c : text) {
        if (std::isspace(c)) {
            if (keepLines && c == '\n') {
                newline = true;
            }
            space = true;
            continue;
        }
        if (!out.empty()) {
            if (newline) {
                out += '\n';
            } else if (space) {
                out += ' ';
            }
        }
        space = newline = false;
        out += static_cast<char>(c);
    }
    return out;
}

// The laid-out page inside the web view's scroll view: draws the document
// and reads as the page's text.
class HtmlPageView : public View {
public:
    using View::View;
    std::string className() const override { return "HtmlPageView"; }
    std::string accessibilityText() const override { return text; }
    // Draws in page coordinates: the canvas is scaled and the visible rect divided by the same
    // scale.
    void draw(platform::Canvas& canvas) override
    {
        if (document) {
            canvas.save();
            canvas.scaleBy(scale, scale);
            Rect b = bounds();
            document->draw(canvas, Point{0, 0}, Rect(0, 0, b.width() / scale, b.height() / scale));
            canvas.restore();
        }
    }
    std::shared_ptr<platform::HtmlDocument> document;
    std::string text;
    // Page points to view points (below 1 when a wide page is fitted in).
    double scale = 1;
};

// Cancelled, timed-out and network failures map to their own codes; any other kind counts as a bad
// server response.
WebLoadError errorFrom(const platform::HttpError& e, const std::string& url)
{
    WebLoadError error;
    error.url = url;
    error.status = e.status;
    error.description = e.description;
    switch (e.kind) {
    case platform::HttpError::Kind::Cancelled: error.code = WebLoadError::kCancelled; break;
    case platform::HttpError::Kind::TimedOut: error.code = WebLoadError::kTimedOut; break;
    case platform::HttpError::Kind::Network: error.code = WebLoadError::kCannotConnect; break;
    default: error.code = WebLoadError::kBadServerResponse; break;
    }
    return error;
}

}  // namespace

// --- UrlCache ---------------------------------------------------------------

UrlCache& UrlCache::shared()
{
    // Never freed: what goes at exit may still reach it.
    static auto* cache = new UrlCache;
    return *cache;
}

void UrlCache::storeResponse(const std::string& url, const std::string& body)
{
    // Dropping the old entry first keeps bytes_ true: storing 100 bytes then 40 for one URL leaves
    // 40.
    removeCachedResponse(url);
    entries_[url] = body;
    bytes_ += body.size();
}

std::optional<std::string> UrlCache::cachedResponse(const std::string& url) const
{
    auto it = entries_.find(url);
    if (it == entries_.end()) {
        return std::nullopt;
    }
    return it->second;
}

void UrlCache::removeCachedResponse(const std::string& url)
{
    auto it = entries_.find(url);
    if (it != entries_.end()) {
        bytes_ -= it->second.size();
        entries_.erase(it);
    }
}

void UrlCache::removeAllCachedResponses()
{
    entries_.clear();
    bytes_ = 0;
}

// --- AdaptiveWebView -----------------------------------------------------------

AdaptiveWebView::AdaptiveWebView(Rect frame)
    : View(frame),
      scrollView_(std::make_shared<ScrollView>(Rect(0, 0, frame.width(), frame.height()))),
      pageView_(std::make_shared<HtmlPageView>(Rect(0, 0, frame.width(), 0)))
{
    // The scroll and page views are only attached later by installPageViews, which needs
    // sharedView() for the tap recognizer's weak pointer.
    setBackgroundColor(Color::white());
    setClipsToBounds(true);
    scrollView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    scrollView_->setAlwaysBounceVertical(true);
}

AdaptiveWebView::~AdaptiveWebView()
{
    // The fetch callbacks hold weak pointers, so none can reach this view once it is gone.
    if (task_) {
        task_->cancel();
    }
}

void AdaptiveWebView::loadRequest(const UrlRequest& request)
{
    // `self` holds a strong reference while the delegate runs.
    auto self = std::static_pointer_cast<AdaptiveWebView>(sharedView());
    if (auto d = delegate(); d && !d->webViewShouldStartLoad(*this, request, WebNavigationType::Other)) {
        return;
    }
    startLoad(request);
}

void AdaptiveWebView::startLoad(const UrlRequest& request)
{
    auto self = std::static_pointer_cast<AdaptiveWebView>(sharedView());
    // A load still in progress is cancelled first, which may report its cancelled failure before
    // the new one begins.
    cancelCurrent();
    request_ = request;
    url_ = request.url;
    beginLoad();
    uint64_t id = loadId_;
    std::weak_ptr<AdaptiveWebView> weak = self;
    // The start is reported on a later main-loop turn, after this call has returned.
    platform::RunLoop::main().post([weak, id] {
        auto web = weak.lock();
        if (!web || web->loadId_ != id) {
            return;
        }
        web->started_ = true;
        web->setProgress(kStartProgress);
        if (auto d = web->delegate()) {
            d->webViewDidStartLoad(*web);
        }
        // Checked again because webViewDidStartLoad may have stopped this load or begun another.
        if (web->loadId_ == id) {
            web->startFetch(id);
        }
    });
}

void AdaptiveWebView::loadHTMLString(const std::string& html, const std::string& baseUrl)
{
    auto self = std::static_pointer_cast<AdaptiveWebView>(sharedView());
    cancelCurrent();
    request_ = UrlRequest(baseUrl);
    url_ = baseUrl;
    beginLoad();
    uint64_t id = loadId_;
    std::weak_ptr<AdaptiveWebView> weak = self;
    platform::RunLoop::main().post([weak, id, html] {
        auto web = weak.lock();
        if (!web || web->loadId_ != id) {
            return;
        }
        web->started_ = true;
        web->setProgress(kStartProgress);
        if (auto d = web->delegate()) {
            d->webViewDidStartLoad(*web);
        }
        // A second post puts the finish on a later turn than the start, as a fetch would; showPage
        // checks the id itself.
        platform::RunLoop::main().post([weak, id, html] {
            if (auto web = weak.lock()) {
                web->showPage(id, html);
            }
        });
    });
}

// started_ stays false until the posted start block runs; cancelCurrent reports a failure only
// when it is true.
void AdaptiveWebView::beginLoad()
{
    ++loadId_;
    loading_ = true;
    started_ = false;
    setProgress(0);
}

void AdaptiveWebView::startFetch(uint64_t id)
{
    const std::string& url = request_.url;
    std::string scheme = lower(url.substr(0, url.find(':') == std::string::npos ? 0 : url.find(':')));
    // about:blank becomes an empty page with no network use.
    if (lower(url) == "about:blank") {
        showPage(id, "");
        return;
    }
    if (scheme != "http" && scheme != "https") {
        WebLoadError error;
        error.url = url;
        error.code = url.empty() || scheme.empty() ? WebLoadError::kBadURL : WebLoadError::kUnsupportedURL;
        error.description = platform::describeHttpFailure(error.code == WebLoadError::kBadURL
                                                            ? platform::HttpFailure::BadURL
                                                            : platform::HttpFailure::UnsupportedURL);
        failLoad(id, error);
        return;
    }
    platform::HttpClient client(platform::HttpClient::Profile::Tuned);
    client.headerFields = request_.headerFields;
    // The Accept line goes before the request's own header fields.
    client.headerFields.insert(client.headerFields.begin(),
                               {"Accept", "text/html,application/xhtml+xml,text/plain;q=0.9,*/*;q=0.8"});
    // Only a positive timeout replaces the client's own.
    if (request_.timeoutInterval > 0) {
        client.timeoutInterval = request_.timeoutInterval;
    }
    std::weak_ptr<AdaptiveWebView> weak = std::static_pointer_cast<AdaptiveWebView>(sharedView());
    std::string address = url;
    task_ = client.fetchData(
        url, {},
        [weak, id](int64_t done, int64_t total) {
            // Worker thread: the view is touched on the main loop only.
            if (total <= 0) {
                return;
            }
            // Download progress maps into 0.1 to 0.9, so half done gives 0.1 + 0.8 × 0.5 = 0.5;
            // max keeps the bar from moving back.
            double fraction = std::clamp(static_cast<double>(done) / static_cast<double>(total), 0.0, 1.0);
            platform::RunLoop::main().post([weak, id, fraction] {
                auto web = weak.lock();
                // loading_ stops late progress posts from pulling a finished page's 1 down.
                if (web && web->loadId_ == id && web->loading_) {
                    web->setProgress(std::max(web->progress_, kStartProgress + (0.9 - kStartProgress) * fraction));
                }
            });
        },
        [weak, id, address](const std::string& bytes) {
            if (auto web = weak.lock(); web && web->loadId_ == id) {
                // The body is cached under the requested address only while this load is current.
                UrlCache::shared().storeResponse(address, bytes);
                web->showPage(id, bytes);
            }
        },
        [weak, id, address](const platform::HttpError& error) {
            if (error.kind == platform::HttpError::Kind::Cancelled) {
                return;  // stopping reports its own failure
            }
            if (auto web = weak.lock()) {
                web->failLoad(id, errorFrom(error, address));
            }
        });
}

void AdaptiveWebView::showPage(uint64_t id, const std::string& html)
{
    // Results of an older load are dropped here.
    if (loadId_ != id) {
        return;
    }
    auto self = sharedView();
    task_.reset();
    html_ = html;
    document_ = std::make_shared<platform::HtmlDocument>(html, url_);
    std::weak_ptr<AdaptiveWebView> weak = std::static_pointer_cast<AdaptiveWebView>(self);
    // Pictures arriving later reset laidOutWidth_ so the page is laid out again at the same width.
    document_->setPicturesChanged([weak] {
        if (auto web = weak.lock()) {
            web->laidOutWidth_ = -1;
            web->layoutPage();
        }
    });
    installPageViews();
    laidOutWidth_ = -1;
    layoutPage();
    // Falls back to scanning the raw HTML when the document gives no title.
    title_ = document_->title().empty() ? titleOfHtml(html) : document_->title();
    text_ = document_->text();
    static_cast<HtmlPageView&>(*pageView_).text = text_;
    static_cast<HtmlPageView&>(*pageView_).document = document_;
    loading_ = false;
    setProgress(1);
    setNeedsLayout();
    if (auto d = delegate()) {
        d->webViewDidFinishLoad(*this);
    }
}

void AdaptiveWebView::failLoad(uint64_t id, const WebLoadError& error)
{
    if (loadId_ != id) {
        return;
    }
    auto self = sharedView();
    task_.reset();
    loading_ = false;
    // A failed load leaves progress at 0.
    setProgress(0);
    if (auto d = delegate()) {
        d->webViewDidFailLoadWithError(*this, error);
    }
}

void AdaptiveWebView::cancelCurrent()
{
    // Does nothing unless a load is in progress.
    if (!loading_) {
        return;
    }
    bool started = started_;
    // Bumping the id makes every queued block and callback of the old load drop out.
    ++loadId_;
    loading_ = false;
    started_ = false;
    if (task_) {
        // task_ is emptied before cancel is called, so a callback from the cancel sees no task.
        auto task = std::move(task_);
        task->cancel();
    }
    setProgress(0);
    // A cancel before the start was reported stays silent, so the delegate never gets a failure
    // without a start.
    if (started) {
        if (auto d = delegate()) {
            WebLoadError error;
            error.code = WebLoadError::kCancelled;
            error.description = platform::describeHttpFailure(platform::HttpFailure::Cancelled);
            error.url = url_;
            d->webViewDidFailLoadWithError(*this, error);
        }
    }
}

void AdaptiveWebView::stopLoading()
{
    auto self = sharedView();
    cancelCurrent();
}

void AdaptiveWebView::reload()
{
    // Goes through loadRequest, so the delegate may veto; after loadHTMLString this fetches the
    // base URL, and with no URL at all it does nothing.
    if (!request_.url.empty()) {
        loadRequest(request_);
    }
}

void AdaptiveWebView::setProgress(double value)
{
    // The handler hears only real changes.
    if (value == progress_) {
        return;
    }
    progress_ = value;
    if (progressHandler_) {
        progressHandler_(value);
    }
}

std::string AdaptiveWebView::accessibilityText() const
{
    if (!accessibilityLabel().empty()) {
        return accessibilityLabel();
    }
    return title_;
}

std::string AdaptiveWebView::dumpDetails() const
{
    std::string out = "url=" + url_;
    if (loading_) {
        out += " loading";
    }
    return out;
}

void AdaptiveWebView::draw(platform::Canvas& canvas)
{
    canvas.fillRect(bounds(), Color::white());
}

void AdaptiveWebView::installPageViews()
{
    // Runs once while the scroll view stays attached; the recognizer's weak pointer makes a tap
    // after the view is gone do nothing.
    if (scrollView_->superview() != this) {
        auto self = sharedView();
        addSubview(scrollView_);
        scrollView_->addSubview(pageView_);
        std::weak_ptr<AdaptiveWebView> weak = std::static_pointer_cast<AdaptiveWebView>(self);
        pageView_->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer& tap) {
            if (auto web = weak.lock(); web && tap.state() == GestureState::Ended) {
                web->tapPage(tap.locationInView(web->pageView_.get()));
            }
        }));
    }
}

void AdaptiveWebView::layoutSubviews()
{
    installPageViews();
    scrollView_->setFrame(Rect(0, 0, bounds().width(), bounds().height()));
    // The page is laid out again only when the width changed or laidOutWidth_ was reset to -1.
    if (bounds().width() != laidOutWidth_) {
        layoutPage();
    }
}

void AdaptiveWebView::layoutPage()
{
    double width = bounds().width();
    laidOutWidth_ = width;
    double height = document_ ? document_->layout(width, bounds().height()) : 0;
    // A page wider than the view is shown whole, scaled down, when asked.
    double scale = 1;
    // A 980-point-wide page in a 320-point view gets scale 320 / 980 ≈ 0.33, and the page view's
    // height shrinks by the same factor.
    if (document_ && scalesPageToFit_ && width > 0 && document_->width() > width) {
        scale = width / document_->width();
    }
    auto& page = static_cast<HtmlPageView&>(*pageView_);
    page.scale = scale;
    pageView_->setFrame(Rect(0, 0, width, height * scale));
    pageView_->setNeedsDisplay();
    scrollView_->setContentSize(Size{width, height * scale});
}

double AdaptiveWebView::pageHeight() const
{
    return document_ ? document_->height() : 0;
}

double AdaptiveWebView::pageScale() const
{
    return static_cast<const HtmlPageView&>(*pageView_).scale;
}

int AdaptiveWebView::picturesPending() const
{
    return document_ ? document_->picturesPending() : 0;
}

void AdaptiveWebView::tapPage(Point point)
{
    if (!document_) {
        return;
    }
    double scale = static_cast<HtmlPageView&>(*pageView_).scale;
    // View points go back to page points: with scale 0.5 a tap at (100, 40) looks up (200, 80).
    std::string link = document_->linkAt(Point{point.x / scale, point.y / scale});
    if (link.empty()) {
        return;
    }
    auto self = sharedView();
    UrlRequest request(link);
    if (auto d = delegate(); d && !d->webViewShouldStartLoad(*this, request, WebNavigationType::LinkClicked)) {
        return;
    }
    startLoad(request);
}

std::string AdaptiveWebView::titleOfHtml(const std::string& html)
{
    // Searches a lowercased copy but cuts from the original, which works because lower keeps the
    // length.
    std::string low = lower(html);
    size_t open = low.find("<title");
    while (open != std::string::npos) {
        char after = open + 6 < low.size() ? low[open + 6] : '\0';
        // "<title" must be followed by '>' or white space, so "<titlebar" is skipped.
        if (after == '>' || std::isspace(static_cast<unsigned char>(after))) {
            break;
        }
        open = low.find("<title", open + 6);
    }
    if (open == std::string::npos) {
        return {};
    }
    size_t start = low.find('>', open);
    if (start == std::string::npos) {
        return {};
    }
    size_t end = low.find("</title", start);
    // Without "</title" the title runs to the end of the text; "<title>A &amp; B</title>" gives "A
    // & B".
    std::string raw = html.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
    return foldSpaces(decodeEntities(raw), false);
}

}  // namespace ui
