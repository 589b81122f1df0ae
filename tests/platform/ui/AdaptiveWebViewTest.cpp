/*
 * Exercises AdaptiveWebView against a local test server. It covers URL and HTML-string loads, the
 * delegate's start, finish and fail words, progress reports and the shared URL cache. It also
 * checks title and text extraction, layout, drawing, scrolling, link taps and fitting wide pages.
 * Before each test the fixture empties the URL cache and builds a 375-by-603 view wired to a
 * recording delegate; TearDown drops the view, clears redirects, then tears down the server. Loads
 * report on later turns of the loop, so tests call finishLoad, which waits for isLoading to turn
 * false and then settles.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/net/HttpClient.h"
#include "platform/ui/AdaptiveWebView.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Render.h"
#include "platform/ui/Testing.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/ServerTest.h"

using namespace ui;

namespace {

// Markup for the extractors: the title holds an escaped ampersand, and the style and script blocks
// hold content that must not reach pageText. The body's non-breaking space entity appears as a
// plain space in the expected text.
const char* const kAgreement =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>用户协议 &amp; 隐私</title>"
    "<style>body{color:red}</style><script>var x = '<b>not text</b>';</script></head>"
    "<body><h1>用户服务协议</h1><p>欢迎使用本服务。</p><p>请仔细阅读&nbsp;以下条款。</p></body></html>";

// Writes each delegate call as a word: start, finish, fail:<code>.
class RecordingWebViewDelegate : public AdaptiveWebViewDelegate {
public:
    void webViewDidStartLoad(AdaptiveWebView&) override { events.push_back("start"); }
    void webViewDidFinishLoad(AdaptiveWebView& web) override { events.push_back("finish"); }
    // Keeps the whole error as well as the word, so tests can compare its status and url.
    void webViewDidFailLoadWithError(AdaptiveWebView&, const WebLoadError& error) override
    {
        events.push_back("fail:" + std::to_string(error.code));
        lastError = error;
    }
    std::vector<std::string> events;
    WebLoadError lastError;
};

class AdaptiveWebViewTest : public testing_support::ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        UrlCache::shared().removeAllCachedResponses();
        // A fresh view per test; its 375 width and 603 height are the sizes the layout and
        // scrolling checks below compare with.
        web = std::make_shared<AdaptiveWebView>(Rect(0, 0, 375, 603));
        web->setDelegate(delegate);
    }
    void TearDown() override
    {
        web.reset();
        platform::HttpClient::clearRedirects();
        ServerTest::TearDown();
    }

    // Runs the loop until the load in progress has ended.
    void finishLoad()
    {
        // The ASSERT stops the test if waitFor gives up before the load ends. settle then delivers
        // any delegate calls posted for later turns.
        ASSERT_TRUE(waitFor([this] { return !web->isLoading(); }));
        settle();
    }

    std::shared_ptr<RecordingWebViewDelegate> delegate = std::make_shared<RecordingWebViewDelegate>();
    std::shared_ptr<AdaptiveWebView> web;
};

TEST_F(AdaptiveWebViewTest, LoadsAPageAndReportsStartThenFinishOrFailure)
{
    server().reply("GET", "/page", testing_support::CannedReply::text(kAgreement, "text/html; charset=utf-8"));
    server().reply("GET", "/missing", testing_support::CannedReply::failure(404, "<html>nope</html>"));
    server().reply("GET", "/binary", testing_support::CannedReply::text("\x01\x02", "application/octet-stream"));
    struct Case {
        std::string url;
        std::vector<std::string> events;
        int status;
    };
    // Each case gives the expected words and the status the error carries. The 404 and the
    // non-HTML 200 fail with the same code, and only the status separates them. The refused port,
    // the unsupported scheme and the empty URL get no response, so their status is 0.
    const Case cases[] = {
        {server().url("/page"), {"start", "finish"}, 0},
        {server().url("/missing"), {"start", "fail:-1011"}, 404},
        {server().url("/binary"), {"start", "fail:-1011"}, 200},
        {"http://127.0.0.1:1/closed", {"start", "fail:-1004"}, 0},
        {"ftp://example.invalid/file", {"start", "fail:-1002"}, 0},
        {"", {"start", "fail:-1000"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        delegate->events.clear();
        std::vector<double> progress;
        // A new handler each pass, so progress holds only this load's reports.
        web->setProgressHandler([&progress](double p) { progress.push_back(p); });
        web->loadRequest(c.url);
        EXPECT_TRUE(delegate->events.empty()) << "load events come on a later turn of the loop";
        finishLoad();
        EXPECT_EQ(delegate->events, c.events);
        bool finished = c.events.back() == "finish";
        // Progress ends at 1.0 for a finished load and falls back to 0.0 for a failed one.
        EXPECT_EQ(web->progress(), finished ? 1.0 : 0.0);
        ASSERT_FALSE(progress.empty());
        // The first report is left out, and so is the final drop to zero on failure. For example,
        // a failed load reporting 0, 0.3, 0.6, 0 is checked only over 0.3, 0.6.
        EXPECT_TRUE(std::is_sorted(progress.begin() + 1, progress.end() - (finished ? 0 : 1)))
            << "progress only grows while loading";
        if (!finished) {
            EXPECT_EQ(delegate->lastError.status, c.status);
            EXPECT_EQ(delegate->lastError.url, c.url);
        }
    }
    // The page that loaded is the one kept in the URL cache.
    EXPECT_EQ(UrlCache::shared().cachedResponse(server().url("/page")), std::string(kAgreement));
    // The 404 body was received but is not kept in the cache.
    EXPECT_FALSE(UrlCache::shared().cachedResponse(server().url("/missing")));
}

TEST_F(AdaptiveWebViewTest, ReadsTitleAndTextOfThePage)
{
    // Requests for the service host are sent to this test server, so the address below is answered
    // locally.
    server().redirectServiceHost("api.lunavy.app:80");
    server().reply("GET", "/a2a/h/i/pomar/agreement", testing_support::CannedReply::text(kAgreement, "text/html"));
    web->setScalesPageToFit(true);
    web->loadRequest("http://api.lunavy.app/a2a/h/i/pomar/agreement");
    finishLoad();
    ASSERT_EQ(delegate->events, (std::vector<std::string>{"start", "finish"}));
    auto requests = server().requestsTo("/a2a/h/i/pomar/agreement");
    ASSERT_EQ(requests.size(), 1u);
    // The view asks for HTML in its Accept header.
    EXPECT_NE(requests[0].header("Accept").find("text/html"), std::string::npos);
    EXPECT_EQ(web->title(), "用户协议 & 隐私");
    // Only body text comes through, one line per block. The script and style contents are dropped,
    // and the entity becomes a space.
    EXPECT_EQ(web->pageText(), "用户服务协议\n欢迎使用本服务。\n请仔细阅读 以下条款。");
    EXPECT_EQ(web->url(), "http://api.lunavy.app/a2a/h/i/pomar/agreement");
    EXPECT_TRUE(web->scalesPageToFit());

    // Drawn as a white page with its title, shown on a screen.
    auto window = std::make_shared<Window>();
    auto screen = std::make_shared<ViewController>();
    screen->view()->addSubview(web);
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    // The PNG goes under the test's home directory; when the keep variable names a directory, a
    // copy is placed there too.
    auto path = (std::filesystem::path(home()) / "web.png").string();
    ASSERT_TRUE(renderScreenToPng(path));
    if (const char* keep = std::getenv("LUNAVY_KEEP_PNG")) {
        std::filesystem::copy_file(path, std::string(keep) + "/web.png",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // Detaching the screen and resetting UI state keeps this window out of later tests.
    window->setRootViewController(nullptr);
    resetUiState();
}

TEST_F(AdaptiveWebViewTest, TitleTable)
{
    // The cases cover a tag in capitals with an attribute, whitespace runs collapsed and trimmed,
    // and named and numeric entities. They also cover a missing title, a longer tag name that must
    // not match, an unclosed title running to the end, and empty input.
    const std::pair<const char*, const char*> cases[] = {
        {"<html><head><TITLE lang=\"zh\">\n  活动  详情 \n</TITLE></head></html>", "活动 详情"},
        {"<title>A &lt;b&gt; &#20013;&#x6587;</title>", "A <b> 中文"},
        {"<html><body>no title</body></html>", ""},
        {"<titles>x</titles><title>real</title>", "real"},
        {"<title>unclosed", "unclosed"},
        {"", ""},
    };
    for (const auto& [html, title] : cases) {
        EXPECT_EQ(AdaptiveWebView::titleOfHtml(html), title) << html;
    }
}

TEST_F(AdaptiveWebViewTest, HtmlStringLoadsWithoutTheNetwork)
{
    // The base URL becomes the view's url, and no request reaches the server.
    web->loadHTMLString("<title>礼物推荐</title><p>点我试试</p>", "http://api.lunavy.app/");
    finishLoad();
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"start", "finish"}));
    EXPECT_EQ(web->title(), "礼物推荐");
    EXPECT_EQ(web->pageText(), "点我试试");
    EXPECT_EQ(web->url(), "http://api.lunavy.app/");
    EXPECT_TRUE(server().requests().empty());
}

TEST_F(AdaptiveWebViewTest, StoppingOrReplacingALoadCancelsIt)
{
    // Held back, the slow reply keeps its load in progress until the load is cancelled.
    server().reply("GET", "/slow", testing_support::CannedReply::text(kAgreement, "text/html").heldBack());
    server().reply("GET", "/fast", testing_support::CannedReply::text("<title>fast</title>", "text/html"));

    web->loadRequest(server().url("/slow"));
    settle();
    ASSERT_EQ(delegate->events, (std::vector<std::string>{"start"}));
    // stopLoading reports the cancellation synchronously, so the fail word is there without
    // settling.
    web->stopLoading();
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"start", "fail:-999"}));
    EXPECT_FALSE(web->isLoading());
    // Lets the abandoned request end on the network side, so any late report from it would show up
    // in the count.
    ASSERT_TRUE(waitForTransfers());
    EXPECT_EQ(delegate->events.size(), 2u) << "the cut load reports nothing more";
    EXPECT_EQ(web->title(), "");

    delegate->events.clear();
    web->loadRequest(server().url("/slow"));
    settle();
    // A new loadRequest while the slow one is pending cancels it first, so its fail word comes
    // before the new start.
    web->loadRequest(server().url("/fast"));
    finishLoad();
    ASSERT_TRUE(waitForTransfers());
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"start", "fail:-999", "start", "finish"}));
    EXPECT_EQ(web->title(), "fast");

    // A load asked for and stopped before it started reports nothing.
    delegate->events.clear();
    web->loadRequest(server().url("/fast"));
    // Stopped before the loop turned, this load never started, so neither start nor fail is
    // reported.
    web->stopLoading();
    settle();
    EXPECT_TRUE(delegate->events.empty());

    // A screen's tear-down: no delegate, a blank page, stop, cache emptied.
    web->loadRequest(server().url("/slow"));
    settle();
    delegate->events.clear();
    // The delegate is cleared first, so the blank page, the stop and the cancelled slow load
    // produce no calls to the old recorder.
    web->setDelegate({});
    web->loadHTMLString("");
    web->stopLoading();
    UrlCache::shared().removeAllCachedResponses();
    EXPECT_EQ(UrlCache::shared().currentMemoryUsage(), 0u);
    EXPECT_FALSE(UrlCache::shared().cachedResponse(server().url("/fast")));
    web.reset();
    ASSERT_TRUE(waitForTransfers());
    EXPECT_TRUE(delegate->events.empty());
}

// Says which links were tapped and lets through only the ones it is told to.
class LinkDelegate : public RecordingWebViewDelegate {
public:
    // Only link-click navigations are recorded and gated by follow; every other navigation type is
    // allowed.
    bool webViewShouldStartLoad(AdaptiveWebView&, const UrlRequest& request, WebNavigationType type) override
    {
        if (type == WebNavigationType::LinkClicked) {
            tapped.push_back(request.url);
            return follow;
        }
        return true;
    }
    std::vector<std::string> tapped;
    bool follow = false;
};

TEST_F(AdaptiveWebViewTest, DrawsThePageScrollsItAndReportsLinkTaps)
{
    auto links = std::make_shared<LinkDelegate>();
    web->setDelegate(links);
    // A solid green 120-by-300 picture at scale 2, served as PNG so the page's img must be fetched
    // through the server.
    auto picture = platform::Image::solid(platform::Color::rgb(0, 160, 0), {120, 300}, 2);
    server().reply("GET", "/img/tall.png", testing_support::CannedReply::text(picture->pngData(), "image/png"));
    server().reply("GET", "/docs/next", testing_support::CannedReply::text("<title>下一页</title><p>到了</p>", "text/html"));
    std::string paragraph;
    for (int i = 0; i < 12; ++i) {
        paragraph += "会员在使用本服务时应当遵守法律法规，尊重他人，文明交流。";
    }
    // Inside the 10-point margin, the link block covers points 10 to 50 from the top; that is
    // where the taps at y 30 land.
    const std::string page = "<html><head><title>测试页</title></head><body style=\"margin:10px\">"
                             "<a href=\"next\" style=\"display:block;height:40px;background:#eeeeee\">下一页</a>"
                             "<h1>第一章</h1><h2>第一节</h2><p>" +
                             paragraph + "</p><img src=\"/img/tall.png\" width=\"120\" height=\"300\"><p>结尾</p></body></html>";
    // The relative href next resolves against this base, which gives the docs/next URL that the
    // tap check expects.
    web->loadHTMLString(page, server().url("/docs/"));
    finishLoad();
    // Pictures keep loading after the page finishes, so drawing waits until none are pending.
    ASSERT_TRUE(waitFor([this] { return web->picturesPending() == 0; }));
    settle();

    // Laid out by the engine: Chinese text wraps at the view's width, the
    // page is taller than the view and scrolls.
    EXPECT_EQ(web->pageText().substr(0, std::string("下一页\n第一章\n第一节\n会员").size()), "下一页\n第一章\n第一节\n会员");
    EXPECT_NE(web->pageText().find("结尾"), std::string::npos);
    EXPECT_EQ(server().requestsTo("/img/tall.png").size(), 1u);
    // A page taller than the 603-point view must scroll, and its height becomes the scroll view's
    // content height.
    EXPECT_GT(web->pageHeight(), 603);
    EXPECT_EQ(web->scrollView()->contentSize().height, web->pageHeight());
    EXPECT_EQ(web->scrollView()->contentSize().width, 375);

    auto window = std::make_shared<Window>();
    auto screen = std::make_shared<ViewController>();
    screen->view()->addSubview(web);
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    Driver driver;
    driver.settle();
    auto render = [&](const std::string& name) {
        // The canvas has scale 2, so pixel coordinates are points times two, as the dark helper
        // and the green scan use.
        platform::Canvas canvas(Screen::bounds().size, 2);
        renderWindows(canvas, {window.get()});
        if (const char* keep = std::getenv("LUNAVY_KEEP_PNG")) {
            canvas.writePng(std::string(keep) + "/" + name);
        }
        return canvas.makeImage();
    };
    auto top = render("web-page-top.png");
    // Counts pixels whose channel sum is below 1.5 inside a rectangle given in points. For
    // example, Rect(10,60,200,40) scans pixel columns 20 to 419 and rows 120 to 199.
    auto dark = [](const platform::Image& image, Rect r) {
        int count = 0;
        for (int y = int(r.minY() * 2); y < int(r.maxY() * 2); ++y) {
            for (int x = int(r.minX() * 2); x < int(r.maxX() * 2); ++x) {
                platform::Color c = image.pixelAt(x, y);
                count += c.r + c.g + c.b < 1.5;
            }
        }
        return count;
    };
    EXPECT_GT(dark(*top, Rect(10, 60, 200, 40)), 50) << "the heading is drawn";
    EXPECT_GT(dark(*top, Rect(10, 160, 355, 100)), 200) << "the paragraph is drawn over several lines";

    // A drag scrolls to the picture.
    driver.pan(*web->scrollView(), Point{0, -400}, 0.5, 10);
    driver.settle();
    EXPECT_GT(web->scrollView()->contentOffset().y, 0);
    auto scrolled = render("web-page-scrolled.png");
    bool green = false;
    // Scans the column at x 20 points, every 4 points down the view, for a pixel with high green
    // and low red, as the solid picture's pixels are.
    for (double y = 0; y < 603 && !green; y += 4) {
        platform::Color c = scrolled->pixelAt(int(20 * 2), int(y * 2));
        green = c.g > 0.5 && c.r < 0.2;
    }
    EXPECT_TRUE(green) << "the picture came through the image loader and is drawn";

    // A tap on the link asks the delegate; refused, the page stays.
    web->scrollView()->setContentOffset(Point{0, 0});
    driver.settle();
    // The offset is back at the top, so this tap lands on the link block; the refused navigation
    // leaves the title unchanged.
    ASSERT_TRUE(driver.tapAt(Point{60, 30}));
    driver.settle();
    EXPECT_EQ(links->tapped, std::vector<std::string>{server().url("/docs/next")});
    EXPECT_EQ(web->title(), "测试页");
    // A tap on plain text is no link.
    ASSERT_TRUE(driver.tapAt(Point{60, 200}));
    driver.settle();
    EXPECT_EQ(links->tapped.size(), 1u);
    // Allowed, the link loads.
    links->follow = true;
    // With follow set, the same tap is recorded at once and the next page loads; finishLoad then
    // waits for it.
    ASSERT_TRUE(driver.tapAt(Point{60, 30}));
    EXPECT_EQ(links->tapped.size(), 2u);
    finishLoad();
    EXPECT_EQ(web->title(), "下一页");
    EXPECT_EQ(web->url(), server().url("/docs/next"));
    window->setRootViewController(nullptr);
    resetUiState();
}

// A page laid out wider than the view is shown whole when the view scales
// pages to fit; otherwise it keeps its size.
TEST_F(AdaptiveWebViewTest, WidePagesAreScaledToFitWhenAsked)
{
    // A 750-point block in a 375-point view. Fitting scales by 375/750 = 0.5, so the 300-point
    // height becomes 150 in the content size; without fitting the scale stays 1.
    const std::string page = "<body style=\"margin:0\"><div style=\"width:750px;height:300px;background:#ff0000\">宽</div></body>";
    for (bool fit : {false, true}) {
        SCOPED_TRACE(fit);
        web->setScalesPageToFit(fit);
        web->loadHTMLString(page, "http://api.lunavy.app/");
        finishLoad();
        // Layout applies the scale before pageScale and the content size are read.
        web->layoutIfNeeded();
        EXPECT_DOUBLE_EQ(web->pageScale(), fit ? 0.5 : 1.0);
        EXPECT_DOUBLE_EQ(web->scrollView()->contentSize().height, fit ? 150 : 300);
    }
}

// Pages the engine must survive: empty, broken or odd markup, bytes that are
// not UTF-8, pictures at addresses that cannot load.
TEST_F(AdaptiveWebViewTest, OddPagesLoadWithoutHarm)
{
    // Builds 300 nested divs around one character to check deep nesting.
    std::string nested;
    for (int i = 0; i < 300; ++i) {
        nested += "<div>";
    }
    nested += "深";
    // An empty expected text means only a clean load is checked, as for the invalid UTF-8 bytes
    // and the unclosed table. The images use an empty-host URL, a javascript scheme and a path the
    // server answers with 404.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"<", "<"},
        {"just text", "just text"},
        {"<p>a\xff\xfe" "b</p>", ""},
        {"<table><tr><td>格<td>子</table>", ""},
        {"<img src=\"http://\"><img src=\"javascript:alert(1)\"><img src=\"/img/none.png\"><p>图</p>", "图"},
        {nested, "深"},
    };
    server().reply("GET", "/img/none.png", testing_support::CannedReply::failure(404, "no"));
    for (const auto& [html, text] : cases) {
        SCOPED_TRACE(html.substr(0, 40));
        delegate->events.clear();
        web->loadHTMLString(html, server().url("/"));
        finishLoad();
        EXPECT_EQ(delegate->events, (std::vector<std::string>{"start", "finish"}));
        ASSERT_TRUE(waitFor([this] { return web->picturesPending() == 0; }));
        if (!text.empty()) {
            EXPECT_NE(web->pageText().find(text), std::string::npos) << web->pageText();
        }
        platform::Canvas canvas({375, 603}, 2);
        web->layoutIfNeeded();
        // Rendering each page checks that drawing gets through it; what is drawn is not checked.
        web->render(canvas);
    }
}

}  // namespace
