/*
 * Checks HolidayTableViewCell in four areas. It tests how the countdown label styles a festival
 * name and day count from a summary, and how the circle and gift button scale with screen width.
 * It also tests what a festival/next reply shows in the home screen's second row, and how the gift
 * web page drives the network activity indicator. Attributed runs are read into StyledRun values
 * so whole lists compare with one EXPECT_EQ and print readably. The page tests hold the server's
 * reply back, so the indicator can be seen on before the release lets the load finish.
 */
#include <gtest/gtest.h>

#include "home/rows/HolidayTableViewCell.h"
#include "home/web/H5GameWebViewController.h"
#include "platform/core/Json.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "tests/home/HomeScreenTest.h"

namespace home_testing {
namespace {

using platform::Json;

// One run of an attributed text as the test reads it.
struct StyledRun {
    std::string text;
    double size;
    bool bold;
    platform::Color color;
    // Defaulted equality lets vectors of runs compare member by member.
    bool operator==(const StyledRun&) const = default;
};

// gtest prints a run with this; colour parts go back to 0–255 with rounding, e.g. 174/255 × 255 +
// 0.5 gives 174.
void PrintTo(const StyledRun& run, std::ostream* out)
{
    *out << "\"" << run.text << "\" " << run.size << (run.bold ? " bold" : "") << " rgb(" << int(run.color.r * 255 + 0.5)
         << "," << int(run.color.g * 255 + 0.5) << "," << int(run.color.b * 255 + 0.5) << ")";
}

const platform::Color kBlue = platform::Color::rgb(174, 187, 229);
const platform::Color kPink = platform::Color::rgb(245, 173, 152);
const platform::Color kBlack = platform::Color::black();

std::vector<StyledRun> runsOf(const ui::Label& label)
{
    std::vector<StyledRun> runs;
    // A label with plain text only yields no runs, which fails against any expected runs.
    if (!label.attributedText()) {
        return runs;
    }
    for (const auto& run : label.attributedText()->runs) {
        // Every run must carry line spacing 3, and the run's text tags any failure.
        EXPECT_EQ(run.lineSpacing, 3) << run.text;
        runs.push_back({run.text, run.font.size, run.font.bold, run.color});
    }
    return runs;
}

// A countdown: "距离 " name " 还有 " days " 天", name and days styled.
std::vector<StyledRun> countdown(const std::string& name, const std::string& days)
{
    // The plain words are 16 bold black, while the name is 18 and the day count 22, both regular
    // blue.
    return {{"距离 ", 16, true, kBlack},
            {name, 18, false, kBlue},
            {" 还有 ", 16, true, kBlack},
            {days, 22, false, kBlue},
            {" 天", 16, true, kBlack}};
}

class HolidayRowTest : public HomeScreenTest {};

TEST_F(HolidayRowTest, TheCountdownStylesTheNameAndTheDayCount)
{
    struct Case {
        const char* what;
        Json summary;
        std::string nameLabel;
        std::vector<StyledRun> runs;
    };
    // An ASCII '(' cuts the name in the countdown but not in the name label; a full-width one cuts
    // nothing. Day "0" switches to the today form with a pink name. Names outside the BMP or with
    // emoji must stay whole. Missing or non-dictionary summaries fall back to XX with an empty
    // name label.
    const Case cases[] = {
        {"ASCII parentheses end the name", Json{{"name", "中秋节(09.15)"}, {"festivalTime", "12"}}, "中秋节(09.15)",
         countdown("中秋节", "12")},
        {"full-width parentheses do not", Json{{"name", "七夕节（08.09）"}, {"festivalTime", "3"}}, "七夕节（08.09）",
         countdown("七夕节（08.09）", "3")},
        {"the festival's day", Json{{"name", "中秋节(09.15)"}, {"festivalTime", "0"}}, "中秋节(09.15)",
         {{"今天是 ", 16, true, kBlack}, {"中秋节", 18, false, kPink}}},
        {"three digits end before the last word", Json{{"name", "元旦"}, {"festivalTime", "120"}}, "元旦",
         countdown("元旦", "120")},
        {"characters outside the BMP count two", Json{{"name", "𠀀𠀁节(01.01)"}, {"festivalTime", "5"}},
         "𠀀𠀁节(01.01)", countdown("𠀀𠀁节", "5")},
        {"an emoji in the name", Json{{"name", "🎄圣诞节(12.25)"}, {"festivalTime", "27"}}, "🎄圣诞节(12.25)",
         countdown("🎄圣诞节", "27")},
        {"an emoji on the day", Json{{"name", "🎄圣诞节"}, {"festivalTime", "0"}}, "🎄圣诞节",
         {{"今天是 ", 16, true, kBlack}, {"🎄圣诞节", 18, false, kPink}}},
        {"no summary yet", Json(), "", countdown("XX节", "XX")},
        {"a summary without name or day", Json::object(), "", countdown("XX节", "XX")},
        {"not a dictionary", Json::array({1, 2}), "", countdown("XX节", "XX")},
    };
    HolidayTableViewCell cell(ui::TableViewCellStyle::Default, "HolidayCell");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One cell is reused, so each case also shows that nothing carries over from the previous
        // summary.
        cell.setHolidayDicCell(c.summary);
        EXPECT_EQ(cell.smallHolidayLab->text(), c.nameLabel);
        EXPECT_EQ(runsOf(*cell.distancehday), c.runs);
    }
}

TEST_F(HolidayRowTest, TheRowLayoutFollowsTheScreen)
{
    struct Case {
        double width, height;
        double circle, radius;
    };
    // The circle side is width × 112 / 375: 320 gives about 95.57, 375 gives 112 and 414 about
    // 123.65; the gift button radius drops to 13 only at width 320.
    const Case cases[] = {{320, 568, 320.0 * 112 / 375, 13}, {375, 667, 112, 18}, {414, 736, 414.0 * 112 / 375, 18}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        ui::Screen::setBounds(ui::Rect(0, 0, c.width, c.height));
        // Built after setBounds, so the cell sees that width; a fresh cell also shows the default
        // texts.
        HolidayTableViewCell cell(ui::TableViewCellStyle::Default, "HolidayCell");
        const ui::Rect circle = cell.circle->frame();
        EXPECT_NEAR(circle.x(), 14, 1e-9);
        EXPECT_NEAR(circle.y(), 47, 1e-9);
        EXPECT_NEAR(circle.width(), c.circle, 1e-9);
        EXPECT_NEAR(circle.height(), c.circle, 1e-9);
        EXPECT_NEAR(cell.circle->cornerRadius(), c.circle / 2, 1e-9);
        EXPECT_EQ(cell.giftButton->cornerRadius(), c.radius);
        EXPECT_EQ(cell.giftButton->currentTitle(), "点我试试");
        EXPECT_EQ(cell.hintLab->text(), "不知道送什么礼物?");
        EXPECT_EQ(cell.smallHolidayLab->text(), "七夕节（08.09）");
        EXPECT_EQ(cell.distancehday->text(), "距离XX还有XX天");
    }
    // Restores the 375 × 667 screen for later tests.
    ui::Screen::setBounds(ui::Rect(0, 0, 375, 667));
}

TEST_F(HolidayRowTest, TheFestivalReplyCountsCalendarDays)
{
    rememberThisBuild();
    struct Case {
        const char* name;
        int days;
        const char* img;
        std::string text;
        std::string picture;
    };
    const Case cases[] = {
        {"中秋节(09.15)", 12, "http://api.lunavy.app/f.png", "距离 中秋节 还有 12 天", "http://api.lunavy.app/f.png"},
        {"中秋节(09.15)", 1, "http://api.lunavy.app/f.png", "距离 中秋节 还有 1 天", "http://api.lunavy.app/f.png"},
        {"中秋节(09.15)", 0, "http://api.lunavy.app/f.png", "今天是 中秋节", "http://api.lunavy.app/f.png"},
        // A festival without name or picture.
        {"", 6, "", "距离 XX节 还有 6 天", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case answers festival/next and then shows home; row 1 must be the holiday cell.
        replyJson("festival/next", festivalReply(c.name, c.days, c.img));
        showHome();
        auto row = std::dynamic_pointer_cast<HolidayTableViewCell>(rowCell(1));
        ASSERT_TRUE(row);
        // An empty name falls back to XX节, while an empty image leaves the image URL empty.
        EXPECT_EQ(row->distancehday->displayedText(), c.text);
        EXPECT_EQ(row->holidayIcon->imageURL(), c.picture);
    }
}

TEST_F(HolidayRowTest, TheGiftPageOpensOnTheServiceHostWithoutTheTabBar)
{
    rememberThisBuild();
    // Held back so the indicator can be seen on while the page is still loading.
    server().reply("GET", "/a2a/h/i/pomar/h5_festival",
                   testing_support::CannedReply::text("<html><body><p>礼物清单</p></body></html>", "text/html")
                       .heldBack());
    showHome();
    rowCell(1);
    driver.tap("点我试试");
    driver.settle(0);
    auto page = std::dynamic_pointer_cast<H5GameWebViewController>(
        driver.topScreen() ? driver.topScreen()->sharedController() : nullptr);
    ASSERT_TRUE(page) << driver.dump();
    EXPECT_EQ(page->title(), "礼物推荐");
    // The page hides the tab bar, and its web view takes the 667-point screen less 64 points.
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
    EXPECT_EQ(page->giftURL, "http://api.lunavy.app/a2a/h/i/pomar/h5_festival");
    EXPECT_EQ(page->webView->frame(), ui::Rect(0, 0, 375, 667 - 64));
    // On while the page loads, off once it is shown.
    waitUntil([] { return ui::Application::shared().isNetworkActivityIndicatorVisible(); });
    server().releaseHeld();
    waitUntil([&] { return !page->webView->isLoading(); });
    EXPECT_FALSE(ui::Application::shared().isNetworkActivityIndicatorVisible());
    EXPECT_NE(page->webView->pageText().find("礼物清单"), std::string::npos);
    // Exactly one request reaches the gift path.
    EXPECT_EQ(server().requestsTo("/a2a/h/i/pomar/h5_festival").size(), 1u);
}

TEST_F(HolidayRowTest, APageThatFailsSwitchesTheIndicatorOff)
{
    // Both a dropped connection and an HTTP 500 must leave the indicator off once loading stops.
    for (auto reply : {testing_support::CannedReply::dropped().heldBack(),
                       testing_support::CannedReply::failure(500, "<html></html>").heldBack()}) {
        // Holds replies again so this round's reply waits until the indicator has been seen on.
        server().holdAgain();
        server().reply("GET", "/a2a/h/i/pomar/h5_festival", reply);
        auto page = std::make_shared<H5GameWebViewController>();
        page->giftURL = "http://api.lunavy.app/a2a/h/i/pomar/h5_festival";
        struct Listener : ui::AdaptiveWebViewDelegate {
            std::vector<std::string> events;
            void webViewDidStartLoad(ui::AdaptiveWebView&) override { events.push_back("start"); }
            void webViewDidFinishLoad(ui::AdaptiveWebView&) override { events.push_back("finish"); }
            void webViewDidFailLoadWithError(ui::AdaptiveWebView&, const ui::WebLoadError&) override
            {
                events.push_back("fail");
            }
        };
        auto listener = std::make_shared<Listener>();
        page->delegate = listener;
        // The page is built directly with the gift URL and a recording delegate, and loading its
        // view starts the load.
        page->loadViewIfNeeded();
        waitUntil([] { return ui::Application::shared().isNetworkActivityIndicatorVisible(); });
        server().releaseHeld();
        waitUntil([&] { return !page->webView->isLoading(); });
        EXPECT_FALSE(ui::Application::shared().isNetworkActivityIndicatorVisible());
        ASSERT_FALSE(listener->events.empty());
        EXPECT_EQ(listener->events.front(), "start");
        // The first event must be start and the last one something else, so a load that started
        // but never ended fails here.
        EXPECT_NE(listener->events.back(), "start");
    }
}

}  // namespace
}  // namespace home_testing
