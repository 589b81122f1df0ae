#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "circles/detail/ForumDetailHeadView.h"
#include "chat/MessageViewController.h"
#include "circles/detail/ForumDetailViewController.h"
#include "foundation/controls/ViewUtils.h"
#include "foundation/alerts/HintTurns.h"
#include "foundation/routes/ScreenRegistry.h"
#include "foundation/screens/NqNavigationController.h"
#include "impressions/older/MoreContactsViewController.h"
#include "impressions/older/QSFriendsNearbyTableViewCell.h"
#include "news/QantoNewsDetailViewController.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ReachabilityMonitor.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Label.h"
#include "platform/ui/LoadingOverlay.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"
#include "tests/app/LoggedInRunner.h"
#include "tests/support/LoopTest.h"

namespace {

class RunnerVisitsTest : public testing_support::LoopTest, public testing_support::LoggedInRunner {
protected:
    void SetUp() override
    {
        LoopTest::SetUp();
        ui::resetUiState();
        options_.snapshots = home() + "/shots";
        ASSERT_TRUE(startLoggedIn(home(), true, testing_support::kGenerousWait)) << out_.str();
    }
    void TearDown() override
    {
        stopRunner();
        ui::resetUiState();
        LoopTest::TearDown();
    }
};

// What a like button shows: its count and its picture.
struct LikeShown {
    std::string count;
    std::string picture;
    bool operator==(const LikeShown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const LikeShown& shown)
{
    return out << shown.count << " " << shown.picture;
}

std::string pictureOf(const std::shared_ptr<ui::Button>& button)
{
    auto image = button ? button->imageForState(ui::ControlStateNormal) : nullptr;
    return image ? image->name() : "";
}

// A like given on one visit counts once: the page opened again starts with
// the count the service holds, and a second like is refused by the service
// and counts nothing, on the page or on the service.
TEST_F(RunnerVisitsTest, ALikeCountsOnceOverTwoVisits)
{
    struct Case {
        const char* name;
        std::string open;     // script lines that open the page
        std::string reopen;   // and open it again from where `back` left
        std::string liked;    // the like button's picture once liked
        std::string notLiked;
        std::function<LikeShown(RunnerVisitsTest&)> shown;
        // Whether the page shows the member's own like (its record carries it):
        // then it opens liked and a tap sends nothing; else each visit starts
        // not liked and the service refuses the second like.
        bool remembered;
    };
    const Case cases[] = {
        {"topic", "expect \"论坛\"\ntap \"论坛\"\nwait 2\ntap \"全部\"\nwait 2\ntap \"第一次牵手是什么感觉\"\nwait 2\n",
         "tap \"第一次牵手是什么感觉\"\nwait 2\n",
         "pomar_community_detail_like_selected",
         "pomar_community_detail_like",
         [](RunnerVisitsTest& test) {
             auto* page = test.top<ForumDetailViewController>();
             if (!page || !page->headView) {
                 return LikeShown{"no topic page", ""};
             }
             return LikeShown{page->headView->praiseCountLabel->text(), pictureOf(page->headView->praiseBtn)};
         },
         false},
        {"article", "expect \"首页\"\ntap \"首页\"\nwait 2\nswipe up\nwait 2\ntap \"慢下来，才看得见身边的人\"\nwait 2\n",
         "tap \"慢下来，才看得见身边的人\"\nwait 2\n",
         "community_detail_like_selected", "community_detail_like",
         [](RunnerVisitsTest& test) {
             auto* page = test.top<QantoNewsDetailViewController>();
             if (!page || !page->likeLabel) {
                 return LikeShown{"no article page", ""};
             }
             return LikeShown{page->likeLabel->text(), pictureOf(page->starBtn)};
         },
         false},
        // The neighbour list shows each member's own like of an impression.
        {"impression card", "expect \"首页\"\nopen-screen MoreContactsViewController\nwait 2\n",
         "open-screen MoreContactsViewController\nwait 2\n", "home_like_selected", "home_like",
         [](RunnerVisitsTest& test) {
             auto* page = test.top<MoreContactsViewController>();
             auto cell = page && page->tableView()
                             ? std::dynamic_pointer_cast<QSFriendsNearbyTableViewCell>(
                                   page->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 0}))
                             : nullptr;
             if (!cell) {
                 return LikeShown{"no neighbour list", ""};
             }
             return LikeShown{cell->btnLike->currentTitle(), pictureOf(cell->btnLike)};
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A tap on the like button as it shows now.
        auto like = [&] { return "tap \"@" + c.shown(*this).picture + "\"\n"; };
        ASSERT_TRUE(run(c.open)) << out_.str();
        const LikeShown first = c.shown(*this);
        ASSERT_EQ(first.picture, c.notLiked) << first;
        const std::string once = std::to_string(std::stoi(first.count) + 1);
        ASSERT_TRUE(run(like() + "wait 2\n")) << out_.str();
        EXPECT_EQ(c.shown(*this), (LikeShown{once, c.liked}));
        ASSERT_TRUE(run("back\nwait 2\n")) << out_.str();

        // The second visit starts with the count of now; the like stays one.
        ASSERT_TRUE(run(c.reopen)) << out_.str();
        EXPECT_EQ(c.shown(*this), (LikeShown{once, c.remembered ? c.liked : c.notLiked}));
        EXPECT_TRUE(run(like() + (c.remembered ? "" : "expect \"已经赞过了\"\n") + "wait 2\n")) << out_.str();
        ASSERT_TRUE(run("wait 2\n")) << out_.str();
        EXPECT_EQ(c.shown(*this), (LikeShown{once, c.remembered ? c.liked : c.notLiked}));
        ASSERT_TRUE(run("back\nwait 2\n")) << out_.str();

        // A third visit shows the count unchanged.
        ASSERT_TRUE(run(c.reopen)) << out_.str();
        EXPECT_EQ(c.shown(*this).count, once);
        ASSERT_TRUE(run("back\nwait 2\n")) << out_.str();
    }
}

// `network none` is a phone without a network: the forum's list pulled down
// fails at once with the offline error and keeps its rows, a request to the
// service fails unsent; `network wifi` brings the loads back.
TEST_F(RunnerVisitsTest, NetworkNoneFailsEveryRequestUntilTheNetworkIsBack)
{
    ASSERT_TRUE(run("expect \"论坛\"\ntap \"论坛\"\nwait 2\ntap \"全部\"\nwait 2\nexpect \"第一次牵手是什么感觉\"\n"))
        << out_.str();
    auto ask = [] {
        platform::HttpClient client(platform::HttpClient::Profile::Tuned);
        bool answered = false;
        bool failed = false;
        platform::HttpError error;
        client.fetchData(
            "http://api.lunavy.app/pictures/forum/mini/sunset.png", {}, nullptr,
            [&](const std::string&) { answered = true; },
            [&](const platform::HttpError& e) {
                failed = true;
                error = e;
            });
        platform::RunLoop::main().runUntil([&] { return answered || failed; }, testing_support::kGenerousWait);
        return failed ? error.description : answered ? std::string("answered") : std::string("no answer in time");
    };
    ASSERT_EQ(ask(), "answered");

    // The tab bar's hint of the lost network goes first.
    ASSERT_TRUE(
        run("network none\nexpect \"没有网络\"\nwait 2\nswipe down\nwait 1\nswipe down\n"
            "expect \"似乎已断开与互联网的连接。\"\nexpect \"第一次牵手是什么感觉\"\n"))
        << out_.str();
    // Both pull-downs failed while the first failure still showed: one readable hint, never two on top of each other.
    EXPECT_EQ(ui::Driver().hints(), std::vector<std::string>{platform::offlineError().description});
    EXPECT_EQ(ask(), platform::offlineError().description);

    ASSERT_TRUE(run("network cellular\nwait 3\nswipe down\nwait 1\nswipe down\nwait 2\nexpect \"第一次牵手是什么感觉\"\n"))
        << out_.str();
    EXPECT_EQ(ask(), "answered");
}

// ---- Reaching what a screen shows ------------------------------------------------------------

// A view's frame in screen points.
ui::Rect onScreen(const ui::View& view)
{
    const ui::Rect inWindow = view.convertRectToView(view.bounds(), nullptr);
    const ui::Rect window = view.window() ? view.window()->frame() : ui::Rect();
    return inWindow.offsetBy(window.x(), window.y());
}

bool shown(const ui::View& view)
{
    for (const ui::View* v = &view; v; v = v->superview()) {
        if (v->isHidden() || v->alpha() < 0.01) {
            return false;
        }
    }
    return view.window() && view.bounds().width() > 0.5 && view.bounds().height() > 0.5;
}

// Whether a touch at a screen point reaches `inside` (the view itself, one of
// its subviews or, where it takes no touches of its own, its ancestor), with
// no keyboard, no other window and no other view over it.
std::string touchAt(ui::View& inside, ui::Point point)
{
    ui::Window* window = inside.window();
    if (ui::Keyboard::shared().isVisible() && ui::Keyboard::shared().frame().contains(point)) {
        return "under the keyboard";
    }
    if (ui::Window* top = ui::Window::windowAt(point); top && top != window) {
        return "under another window " + ui::Driver::dump(*top).substr(0, 60);
    }
    const ui::Rect frame = window->frame();
    ui::View* hit = window->hitTest({point.x - frame.x(), point.y - frame.y()});
    // A table's section index takes only the touches along its edge, and the
    // forum's floating post button slides away as the list scrolls on.
    const bool stepsAside = hit && (hit->className() == "TableViewIndex" || hit->className() == "PostBtnHiddenTool");
    if (hit && !stepsAside && hit != &inside && !hit->isDescendantOf(&inside) && !inside.isDescendantOf(hit)) {
        return "under " + hit->className() + (ui::Driver::textOf(*hit).empty() ? "" : " \"" + ui::Driver::textOf(*hit) + "\"");
    }
    return "";
}

// Why the screen part `part` of `view` cannot be seen and tapped where it
// stands now ("" when it can): off the screen, cut off by a clipping
// ancestor, or something over it at its middle or near a corner.
std::string coveredAt(ui::View& view, const ui::Rect& part)
{
    if (!view.window()) {
        return "not in a window";
    }
    const ui::Rect screen = ui::Screen::bounds();
    auto outside = [](const ui::Rect& inner, const ui::Rect& outer) {
        return inner.minX() < outer.minX() - 0.5 || inner.maxX() > outer.maxX() + 0.5 ||
               inner.minY() < outer.minY() - 0.5 || inner.maxY() > outer.maxY() + 0.5;
    };
    if (outside(part, screen)) {
        return "off the screen";
    }
    for (const ui::View* a = view.superview(); a; a = a->superview()) {
        if (a->clipsToBounds() && outside(part, onScreen(*a))) {
            return "cut off by " + a->className();
        }
    }
    const double dx = std::min(2.0, part.width() / 4);
    const double dy = std::min(2.0, part.height() / 4);
    for (const ui::Point p : {ui::Point{part.midX(), part.midY()}, ui::Point{part.minX() + dx, part.minY() + dy},
                              ui::Point{part.maxX() - dx, part.minY() + dy}, ui::Point{part.minX() + dx, part.maxY() - dy},
                              ui::Point{part.maxX() - dx, part.maxY() - dy}}) {
        if (auto why = touchAt(view, p); !why.empty()) {
            return why;
        }
    }
    return "";
}

// The stretch of a scrolling view nothing covers, along its middle line, in
// screen points: [first, last) across the axis asked for.
std::pair<double, double> openStretch(ui::ScrollView& scroll, bool vertical)
{
    const ui::Rect frame = onScreen(scroll).intersection(ui::Screen::bounds());
    std::pair<double, double> best{0, 0};
    double runStart = -1;
    const double from = vertical ? frame.minY() : frame.minX();
    const double to = vertical ? frame.maxY() : frame.maxX();
    for (double at = from + 1; at <= to + 1; at += 2) {
        const bool open = at < to && touchAt(scroll, vertical ? ui::Point{frame.midX(), at} : ui::Point{at, frame.midY()})
                                         .empty();
        if (open && runStart < 0) {
            runStart = at - 1;
        } else if (!open && runStart >= 0) {
            const double end = std::min(at - 1, to);
            if (end - runStart > best.second - best.first) {
                best = {runStart, end};
            }
            runStart = -1;
        }
    }
    return best;
}

// Scrolls `scroll` so that the screen rectangle `rect` of its content stands
// in its open stretch: its top (or left) at the stretch's start, or its
// bottom at the stretch's end when `toEnd`.
void bringInto(ui::ScrollView& scroll, const ui::Rect& rect, bool toEnd, double topMargin = 0)
{
    ui::Point offset = scroll.contentOffset();
    for (const bool vertical : {true, false}) {
        auto [first, last] = openStretch(scroll, vertical);
        if (vertical) {
            first += topMargin;
        }
        const double lo = vertical ? rect.minY() : rect.minX();
        const double hi = vertical ? rect.maxY() : rect.maxX();
        if (lo >= first - 0.5 && hi <= last + 0.5) {
            continue;
        }
        const double shift = toEnd ? hi - last : lo - first;
        (vertical ? offset.y : offset.x) += shift;
    }
    scroll.setContentOffset(scroll.clampedContentOffset(offset), false);
    if (auto* window = scroll.window()) {
        window->layoutIfNeeded();
    }
}

// The scrolling views around a view, the outermost first.
std::vector<ui::ScrollView*> scrollingAround(const ui::View& view)
{
    std::vector<ui::ScrollView*> chain;
    for (ui::View* a = view.superview(); a; a = a->superview()) {
        if (auto* scroll = dynamic_cast<ui::ScrollView*>(a); scroll && scroll->isScrollEnabled()) {
            chain.insert(chain.begin(), scroll);
        }
    }
    return chain;
}

// What of a tile (a grid's cell) is drawn past its edge onto its
// neighbours ("" when it fits its cell).
std::string spillsOver(const ui::View& tile)
{
    if (!dynamic_cast<const ui::CollectionViewCell*>(&tile) || tile.clipsToBounds()) {
        return "";
    }
    const ui::Rect bounds = onScreen(tile);
    std::function<std::string(const ui::View&)> look = [&](const ui::View& view) -> std::string {
        for (const auto& sub : view.subviews()) {
            if (!shown(*sub)) {
                continue;
            }
            const ui::Rect r = onScreen(*sub);
            if (r.minX() < bounds.minX() - 0.5 || r.maxX() > bounds.maxX() + 0.5 || r.minY() < bounds.minY() - 0.5 ||
                r.maxY() > bounds.maxY() + 0.5) {
                return "its " + sub->className() + " " + testing::PrintToString(r.size.width) + "x" +
                       testing::PrintToString(r.size.height) + " reaches past the tile " +
                       testing::PrintToString(bounds.size.width) + "x" + testing::PrintToString(bounds.size.height);
            }
            if (!sub->clipsToBounds()) {
                if (auto why = look(*sub); !why.empty()) {
                    return why;
                }
            }
        }
        return "";
    };
    return look(tile);
}

// Why `view` cannot be scrolled whole into view and tapped ("" when it can).
// A view taller or wider than the open stretch is brought in twice, by its
// start and by its end; a tile must fit its cell.
std::string reach(ui::View& view)
{
    if (auto why = spillsOver(view); !why.empty()) {
        return why;
    }
    std::string why = coveredAt(view, onScreen(view));
    if (why.empty()) {
        return why;
    }
    const auto keep = view.sharedView();
    for (const bool toEnd : {false, true}) {
        for (auto* scroll : scrollingAround(view)) {
            bringInto(*scroll, onScreen(view), toEnd);
        }
        why = coveredAt(view, onScreen(view));
        if (why.empty()) {
            return why;
        }
    }
    return why;
}

// What a member taps: the buttons, and the rows and tiles of tables and
// grids (a picture drawn as a button that takes no touches is none).
bool tappable(const ui::View& view)
{
    if (!dynamic_cast<const ui::Button*>(&view) && !dynamic_cast<const ui::TableViewCell*>(&view) &&
        !dynamic_cast<const ui::CollectionViewCell*>(&view)) {
        return false;
    }
    for (const ui::View* v = &view; v; v = v->superview()) {
        if (!v->isUserInteractionEnabled()) {
            return false;
        }
    }
    return true;
}

void collectTappable(const std::shared_ptr<ui::View>& view, std::vector<std::shared_ptr<ui::View>>& out)
{
    if (!shown(*view)) {
        return;
    }
    if (tappable(*view)) {
        out.push_back(view);
    }
    for (const auto& sub : view->subviews()) {
        collectTappable(sub, out);
    }
}

// The rows of the tables on a screen: each table's first and last twenty,
// brought into view one by one (a row's cell exists while it shows).
void reachRows(ui::View& page, const std::string& name, std::vector<std::string>& unreached)
{
    std::vector<std::shared_ptr<ui::TableView>> tables;
    std::function<void(const std::shared_ptr<ui::View>&)> find = [&](const std::shared_ptr<ui::View>& view) {
        if (!shown(*view)) {
            return;
        }
        if (auto table = std::dynamic_pointer_cast<ui::TableView>(view)) {
            tables.push_back(table);
        }
        for (const auto& sub : view->subviews()) {
            find(sub);
        }
    };
    find(page.sharedView());
    for (const auto& table : tables) {
        for (int section = 0; section < table->numberOfSections(); ++section) {
            const int rows = table->numberOfRowsInSection(section);
            for (int row = 0; row < rows; ++row) {
                if (row >= 20 && row < rows - 20) {
                    continue;
                }
                const ui::IndexPath path{section, row};
                const ui::Rect content = table->rectForRowAtIndexPath(path);
                if (content.height() < 0.5) {
                    continue;
                }
                const ui::Rect shownAt = onScreen(*table).offsetBy(content.x() - table->contentOffset().x,
                                                                  content.y() - table->contentOffset().y);
                // A plain table's section header stays at its top while its rows pass under it.
                const double header = table->style() == ui::TableViewStyle::Plain
                                          ? table->rectForHeaderInSection(section).height()
                                          : 0;
                bringInto(*table, ui::Rect(shownAt.origin, content.size), false, header);
                auto cell = table->cellForRowAtIndexPath(path);
                if (!cell) {
                    continue;
                }
                std::vector<std::shared_ptr<ui::View>> inside;
                collectTappable(cell, inside);
                for (const auto& target : inside) {
                    if (auto why = reach(*target); !why.empty()) {
                        unreached.push_back(name + ": " + target->className() + " \"" + ui::Driver::textOf(*target) +
                                            "\" of row " + std::to_string(row) + " of section " +
                                            std::to_string(section) + ": " + why);
                        break;
                    }
                }
            }
        }
    }
}

// Every button and tile of a screen outside the tables' rows.
void reachButtons(ui::View& page, const std::string& name, std::vector<std::string>& unreached)
{
    std::vector<std::shared_ptr<ui::View>> targets;
    collectTappable(page.sharedView(), targets);
    for (const auto& target : targets) {
        bool inRow = false;
        for (const ui::View* a = target.get(); a && !inRow; a = a->superview()) {
            inRow = dynamic_cast<const ui::TableViewCell*>(a) != nullptr;
        }
        if (inRow || !shown(*target)) {
            continue;
        }
        if (auto why = reach(*target); !why.empty()) {
            unreached.push_back(name + ": " + target->className() + " \"" + ui::Driver::textOf(*target) + "\" " +
                                testing::PrintToString(onScreen(*target).origin.y) + ": " + why);
        }
    }
}

// The parts of a page that end at 320 points on a wider screen, each as
// "screen: class "text" at x X, W wide". One placed for a 320-point screen
// ends there on every wider screen (a part centred or placed from the right
// edge ends there on one width only).
void endingAt320(const ui::View& view, const std::string& name, std::set<std::string>& found)
{
    // A hairline (a row's or a header's line) counts: only what is hidden does not.
    if (view.isHidden() || view.alpha() < 0.01 || !view.window()) {
        return;
    }
    const ui::Rect frame = onScreen(view);
    if (ui::Screen::bounds().width() > 320.5 && frame.width() > 0.5 && frame.height() > 0 &&
        std::fabs(frame.maxX() - 320) < 0.5) {
        found.insert(name + ": " + view.className() +
                     (ui::Driver::textOf(view).empty() ? "" : " \"" + ui::Driver::textOf(view) + "\"") + " at x " +
                     testing::PrintToString(frame.minX()) + ", " + testing::PrintToString(frame.width()) + " wide");
        return;
    }
    for (const auto& sub : view.subviews()) {
        endingAt320(*sub, name, found);
    }
}

// A phone's screen, as the sweeps below run on it.
struct PhoneSize {
    double width;
    double height;
    std::string name() const { return std::to_string(int(width)) + "x" + std::to_string(int(height)); }
};

void PrintTo(const PhoneSize& size, std::ostream* out)
{
    *out << size.name();
}

const PhoneSize kPhoneSizes[] = {{320, 568}, {375, 667}, {414, 736}};

class RunnerSweepTest : public RunnerVisitsTest {
protected:
    using Look = std::function<void(const std::string& name, ui::ViewController& screen, bool pushed)>;

    // Runs the logged-in runner again on a phone of `size`, then shows the
    // three tabs' own screens, as the tab bar shows them, and every screen
    // the runner opens, handing each to `look` while it shows.
    void visitEveryScreen(PhoneSize size, const Look& look)
    {
        stopRunner();
        ui::resetUiState();
        // The one messages screen of the process is built anew for this screen.
        MessageViewController::resetSharedForTesting();
        options_.screenWidth = size.width;
        options_.screenHeight = size.height;
        ASSERT_TRUE(startLoggedIn(home() + "/" + size.name(), true, 5)) << out_.str();
        ASSERT_TRUE(run("expect \"首页\"\n")) << out_.str();
        auto* window = ui::Application::shared().keyWindow();
        auto* tabs = window ? dynamic_cast<ui::TabBarController*>(window->rootViewController()) : nullptr;
        ASSERT_NE(tabs, nullptr);
        for (const char* tab : {"首页", "论坛", "我的"}) {
            ASSERT_TRUE(run(std::string("tap \"") + tab + "\"\nwait 2\n")) << out_.str();
            if (auto* screen = top<ui::ViewController>(); screen && screen->isViewLoaded()) {
                // A home row made as it first shows loads what it shows then (the
                // impression tiles): every row once, their loads answered, then the look.
                if (std::string(tab) == "首页") {
                    std::vector<std::string> first;
                    reachRows(*screen->view(), tab, first);
                    ASSERT_TRUE(run("wait 2\n")) << out_.str();
                }
                look(std::string("tab ") + tab, *screen, false);
            }
        }
        ASSERT_TRUE(run("tap \"首页\"\nwait 1\n")) << out_.str();
        for (const auto& name : ScreenRegistry::classNames()) {
            run("open-screen " + name + "\n");
            ui::ViewController* screen = tabs->presentedViewController();
            if (!screen) {
                screen = top<ui::ViewController>();
            }
            if (screen && screen->className() != "QSHomeViewController" && screen->isViewLoaded()) {
                look(name, *screen, true);
            }
            if (tabs->presentedViewController()) {
                tabs->dismissViewController(false);
                run("settle\n");
            }
            if (auto* container = dynamic_cast<NqNavigationController*>(tabs->selectedViewController())) {
                container->popToRootViewController(false);
            }
            run("settle\n");
        }
    }
};

class RunnerSizesTest : public RunnerSweepTest, public testing::WithParamInterface<PhoneSize> {};

// Every screen the runner opens, and the three tabs' own screens, at each
// screen size. Below the navigation bar a table (or any scrolling view) a
// screen lays over its page ends within the page, so the end of what it
// scrolls can be reached; and each of a screen's rows, buttons and tiles can
// be scrolled whole into view with nothing over it (a bar, the keyboard's
// bar, another window).
TEST_P(RunnerSizesTest, EveryScreensRowsAndButtonsCanBeReached)
{
    const std::string at = GetParam().name() + " ";
    std::vector<std::string> past;
    std::vector<std::string> unreached;
    size_t checked = 0;
    visitEveryScreen(GetParam(), [&](const std::string& name, ui::ViewController& screen, bool pushed) {
        const auto& page = *screen.view();
        for (const auto& sub : page.subviews()) {
            const auto* scrolling = dynamic_cast<const ui::ScrollView*>(sub.get());
            if (!pushed || !scrolling || sub->isHidden() || page.frame().y() < 64) {
                continue;
            }
            // What lies under a bar below the page (the tab bar) and is inset by as much is reached.
            ++checked;
            const double end = sub->bottom() - std::max(0.0, scrolling->contentInset().bottom);
            if (end > page.bounds().height() + 0.5) {
                std::ostringstream line;
                line << at << name << ": " << sub->className() << " ends at " << end << " in a page of "
                     << page.bounds().height();
                past.push_back(line.str());
            }
        }
        // The buttons first, as the screen opens: the rows then scroll it.
        reachButtons(*screen.view(), at + name, unreached);
        reachRows(*screen.view(), at + name, unreached);
    });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(past.empty()) << testing::PrintToString(past);
    EXPECT_TRUE(unreached.empty()) << unreached.size() << " not reached:\n" << testing::PrintToString(unreached);
    EXPECT_GT(checked, 40u) << "the screens' scrolling views were looked at";
}

INSTANTIATE_TEST_SUITE_P(Phones, RunnerSizesTest, testing::ValuesIn(kPhoneSizes),
                         [](const auto& info) { return "At" + info.param.name(); });

// Every screen takes its sizes from the screen it is on: nothing stands
// where a 320-point screen would have put it on both wider screens (a part
// placed for 320 points ends there on every wider screen; one centred or
// placed from the right edge ends there on one width only).
TEST_F(RunnerSweepTest, NothingStandsWhereA320PointScreenWouldPutIt)
{
    std::set<std::string> endingAt320On375;
    std::set<std::string> placedFor320;
    for (const PhoneSize size : {kPhoneSizes[1], kPhoneSizes[2]}) {
        SCOPED_TRACE(size.name());
        std::set<std::string> found;
        visitEveryScreen(size, [&](const std::string& name, ui::ViewController& screen, bool) {
            endingAt320(*screen.view(), name, found);
        });
        ASSERT_FALSE(HasFatalFailure());
        if (size.width < 400) {
            endingAt320On375 = std::move(found);
            continue;
        }
        for (const auto& part : found) {
            if (endingAt320On375.count(part)) {
                placedFor320.insert(part);
            }
        }
    }
    EXPECT_TRUE(placedFor320.empty()) << placedFor320.size() << " placed for 320 points:\n"
                                      << testing::PrintToString(placedFor320);
}

// Two English words in a row ("The Internet", "timed out"): what a Chinese
// interface shows has none.
bool englishSentence(const std::string& text)
{
    static const std::regex words(R"([A-Za-z]{2,}[ ,:]+[A-Za-z]{2,})");
    return std::regex_search(text, words);
}

// A phone without a network: every screen the runner opens, pulled down (a
// list with a refresh header reloads), says what failed in the interface's
// language; no label and no hint shows the platform's English words.
TEST_F(RunnerVisitsTest, WithoutANetworkEveryScreenSpeaksChinese)
{
    ASSERT_TRUE(run("expect \"首页\"\nnetwork none\n")) << out_.str();
    auto* window = ui::Application::shared().keyWindow();
    auto* tabs = window ? dynamic_cast<ui::TabBarController*>(window->rootViewController()) : nullptr;
    ASSERT_NE(tabs, nullptr);
    std::vector<std::string> english;
    size_t offlineHints = 0;
    auto look = [&](const std::string& name) {
        std::vector<std::string> texts = ui::Driver().visibleTexts();
        const auto hints = hintsShownOrWaiting();
        texts.insert(texts.end(), hints.begin(), hints.end());
        for (const auto& text : texts) {
            if (englishSentence(text)) {
                english.push_back(name + ": \"" + text + "\"");
            }
        }
        offlineHints += static_cast<size_t>(std::count(hints.begin(), hints.end(), "似乎已断开与互联网的连接。"));
    };
    for (const char* tab : {"首页", "论坛", "我的"}) {
        ASSERT_TRUE(run(std::string("tap \"") + tab + "\"\nswipe down\n")) << out_.str();
        look(std::string("tab ") + tab);
        ASSERT_TRUE(run("wait 3\n")) << out_.str();
    }
    ASSERT_TRUE(run("tap \"首页\"\nwait 1\n")) << out_.str();
    for (const auto& name : ScreenRegistry::classNames()) {
        run("open-screen " + name + "\n");
        look(name);
        run("swipe down\n");
        look(name + " pulled down");
        if (tabs->presentedViewController()) {
            tabs->dismissViewController(false);
        }
        if (auto* container = dynamic_cast<NqNavigationController*>(tabs->selectedViewController())) {
            container->popToRootViewController(false);
        }
        // The hints of this screen go before the next one opens.
        run("wait 3\n");
    }
    EXPECT_TRUE(english.empty()) << english.size() << " English texts:\n" << testing::PrintToString(english);
    EXPECT_GT(offlineHints, 10u) << "screens said the network is missing";
}

// Every screen the runner opens, with its loads: the loading overlays it
// put up (they stay in their views, hidden, once the load is answered) lie
// over its page, never over a view that holds a navigation bar, so back
// works while a load is awaited.
TEST_F(RunnerVisitsTest, EveryScreensLoadingOverlaysLeaveTheNavigationBarFree)
{
    ASSERT_TRUE(run("expect \"首页\"\n")) << out_.str();
    auto* window = ui::Application::shared().keyWindow();
    auto* tabs = window ? dynamic_cast<ui::TabBarController*>(window->rootViewController()) : nullptr;
    ASSERT_NE(tabs, nullptr);
    std::vector<std::string> overBars;
    size_t overlays = 0;
    // Every overlay under a view, hidden ones too.
    std::function<void(const ui::View&, std::vector<const ui::LoadingOverlay*>&)> collect =
        [&](const ui::View& view, std::vector<const ui::LoadingOverlay*>& found) {
            if (auto* overlay = dynamic_cast<const ui::LoadingOverlay*>(&view)) {
                found.push_back(overlay);
            }
            for (const auto& sub : view.subviews()) {
                collect(*sub, found);
            }
        };
    auto look = [&](const std::string& name) {
        std::vector<const ui::LoadingOverlay*> found;
        for (ui::Window* shown : ui::Window::visibleWindows()) {
            collect(*shown, found);
        }
        for (const auto* overlay : found) {
            // A hint lets touches through; an overlay that waits takes them.
            if (!overlay->isUserInteractionEnabled() || !overlay->superview()) {
                continue;
            }
            ++overlays;
            if (view_utils::holdsNavigationBar(*overlay->superview())) {
                overBars.push_back(name + ": over " + overlay->superview()->className());
            }
        }
    };
    for (const char* tab : {"首页", "论坛", "我的"}) {
        ASSERT_TRUE(run(std::string("tap \"") + tab + "\"\nwait 2\n")) << out_.str();
        look(std::string("tab ") + tab);
    }
    ASSERT_TRUE(run("tap \"首页\"\nwait 1\n")) << out_.str();
    for (const auto& name : ScreenRegistry::classNames()) {
        run("open-screen " + name + "\n");
        look(name);
        if (tabs->presentedViewController()) {
            tabs->dismissViewController(false);
        }
        if (auto* container = dynamic_cast<NqNavigationController*>(tabs->selectedViewController())) {
            container->popToRootViewController(false);
        }
        run("settle\n");
    }
    EXPECT_TRUE(overBars.empty()) << testing::PrintToString(overBars);
    EXPECT_GT(overlays, 10u) << "screens put up loading overlays";
}

}  // namespace
