/*
 * Checks the search controls. RealtimeSearchUtil filters a shared list of std::any items on its
 * search queue and hands the matches to a callback, optionally using a selector to pick each
 * item's text. EMSearchBar and EMSearchDisplayController are checked for their default look and
 * table answers, and SearchViewHelper for the strip of chosen-person chips beside its text field.
 * Callbacks run off the main thread, so Collected gathers reports under a mutex and wakes the main
 * run loop, which the tests spin with runUntil until the expected count arrives.
 */
#include <gtest/gtest.h>

#include <future>
#include <mutex>

#include "foundation/controls/BaseTableViewCell.h"
#include "foundation/search/EMSearchBar.h"
#include "foundation/search/EMSearchDisplayController.h"
#include "foundation/search/RealtimeSearchUtil.h"
#include "foundation/search/SearchViewHelper.h"
#include "platform/core/RunLoop.h"
#include "tests/platform/ui/UiTest.h"
#include "tests/support/Waits.h"

namespace {

using Items = RealtimeSearchUtil::Items;

struct Person {
    std::string userName;
};

// Results handed over on the search queue, collected for the main thread.
struct Collected {
    std::mutex mutex;
    std::vector<std::vector<std::string>> reports;
    void add(const std::shared_ptr<const Items>& results)
    {
        std::vector<std::string> names;
        if (results) {
            for (const auto& item : *results) {
                if (const auto* s = std::any_cast<std::string>(&item)) {
                    names.push_back(*s);
                } else if (const auto* p = std::any_cast<Person>(&item)) {
                    names.push_back(p->userName);
                } else {
                    names.push_back("?");
                }
            }
        } else {
            names.push_back("<none>");
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            reports.push_back(std::move(names));
        }
        // Wake the main loop, as a list screen hops there to show its results.
        platform::RunLoop::main().post([] {});
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return reports.size();
    }
};

using SearchControlsTest = ui_test::UiTest;

// Gives a Person's userName and nullopt for any other item, so with this selector only the Person
// has text to match.
RealtimeSearchUtil::Selector userName()
{
    return [](const std::any& item) -> std::optional<std::string> {
        if (const auto* p = std::any_cast<Person>(&item)) {
            return p->userName;
        }
        return std::nullopt;
    };
}

TEST_F(SearchControlsTest, FilterMatchesAnywhereIgnoringCaseAndOnlyItemsWithText)
{
    // Five items of three kinds: three strings, a Person and an int.
    auto source = std::make_shared<Items>(
        Items{std::string("xabcx"), std::string("ABC"), std::string("bcd"), Person{"abcPerson"}, 42});
    struct Case {
        std::string text;
        bool withSelector;
        std::vector<std::string> expected;
    };
    // Without a selector, "abc" matches the two strings containing it in any case, so only strings
    // have text there; with the selector only the Person matches. Empty text reports every item,
    // even ones with no text at all.
    for (const Case& c : {Case{"abc", false, {"xabcx", "ABC"}}, Case{"ABC", true, {"abcPerson"}},
                          Case{"", false, {"xabcx", "ABC", "bcd", "abcPerson", "?"}}, Case{"zzz", false, {}}}) {
        Collected collected;
        RealtimeSearchUtil::currentUtil().realtimeSearchWithSource(
            source, c.text, c.withSelector ? userName() : nullptr,
            [&](std::shared_ptr<const Items> results) { collected.add(results); });
        // Each case waits for exactly one report, with a generous limit because the search runs on
        // another queue.
        ASSERT_TRUE(
            platform::RunLoop::main().runUntil([&] { return collected.count() == 1; }, testing_support::kGenerousWait))
            << c.text;
        EXPECT_EQ(collected.reports.front(), c.expected) << c.text;
    }
}

TEST_F(SearchControlsTest, MissingTextOrListReportsTheGivenListAtOnce)
{
    auto source = std::make_shared<Items>(Items{std::string("a")});
    Collected collected;
    // A nullopt query reports the source as it is and a null source reports null; the check
    // follows without any wait, so both reports must arrive before the calls return.
    RealtimeSearchUtil::currentUtil().realtimeSearchWithSource(source, std::nullopt, nullptr,
                                                               [&](auto results) { collected.add(results); });
    RealtimeSearchUtil::currentUtil().realtimeSearchWithSource(nullptr, "a", nullptr,
                                                               [&](auto results) { collected.add(results); });
    EXPECT_EQ(collected.reports, (std::vector<std::vector<std::string>>{{"a"}, {"<none>"}}));
    // The query comes first: it matches when it occurs in the text in any case, an empty query
    // matches an empty text, and a nullopt query matches nothing.
    EXPECT_TRUE(RealtimeSearchUtil::realtimeSearchString("ABC", "xabcx"));
    EXPECT_TRUE(RealtimeSearchUtil::realtimeSearchString("", ""));
    EXPECT_FALSE(RealtimeSearchUtil::realtimeSearchString("a", ""));
    EXPECT_FALSE(RealtimeSearchUtil::realtimeSearchString(std::nullopt, "a"));
}

TEST_F(SearchControlsTest, AnOlderQueryFinishingLateNeverReportsItsMatches)
{
    auto source = std::make_shared<Items>(Items{Person{"alice"}, Person{"bob"}, Person{"alfred"}});
    std::promise<void> release;
    auto gate = release.get_future().share();
    std::promise<void> started;
    auto startedOnce = std::make_shared<std::once_flag>();
    Collected older, newer;
    // The first search stalls inside its first item until the second request is made.
    RealtimeSearchUtil::currentUtil().realtimeSearchWithSource(
        source, "al",
        [gate, &started, startedOnce](const std::any& item) -> std::optional<std::string> {
            std::call_once(*startedOnce, [&] { started.set_value(); });
            gate.wait();
            return std::any_cast<Person>(item).userName;
        },
        [&](auto results) { older.add(results); });
    // Waiting here makes sure the older search is already running before the newer one is
    // requested.
    started.get_future().wait();
    RealtimeSearchUtil::currentUtil().realtimeSearchWithSource(source, "b", userName(),
                                                               [&](auto results) { newer.add(results); });
    // The newer search is still expected to report after this stop; only the older one, released
    // after it, must stay silent.
    RealtimeSearchUtil::currentUtil().realtimeSearchStop();
    release.set_value();
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return newer.count() == 1; }, testing_support::kGenerousWait));
    // Waiting until the queue is idle lets the older search run to its end, so any late report
    // from it would be counted before the check.
    RealtimeSearchUtil::currentUtil().searchQueue()->waitUntilIdle();
    EXPECT_EQ(older.count(), 0u) << "stale matches are dropped";
    EXPECT_EQ(newer.reports.front(), std::vector<std::string>{"bob"});
}

TEST_F(SearchControlsTest, BarAndResultsTableDefaults)
{
    auto screen = std::make_shared<ui::ViewController>();
    show(screen);
    auto bar = EMSearchBar::create();
    bar->setPlaceholder("搜索");
    screen->view()->addSubview(bar);
    // The display controller takes the bar and the screen that holds it.
    auto display = EMSearchDisplayController::create(bar, screen.get());
    driver.settle();
    // The bar's default background view is expected to be gone.
    for (const auto& sub : bar->subviews()) {
        EXPECT_NE(sub->className(), "SearchBarBackground");
    }
    // The field sits 8 points in and is 16 narrower than the screen, leaving 8 on each side; on a
    // 320-point screen it would be 304 wide.
    EXPECT_EQ(bar->textField()->frame().origin, ui::Point(8, 8));
    EXPECT_EQ(bar->textField()->width(), ui::Screen::bounds().width() - 16);
    EXPECT_EQ(bar->textField()->backgroundColor(), platform::Color::white());
    bar->setShowsCancelButton(true);
    bar->setCancelButtonTitle("ok");
    EXPECT_EQ(bar->cancelButton()->currentTitle(), "ok");

    // resultsSource feeds the results table directly: three items give three rows of height 50,
    // none editable, each a BaseTableViewCell.
    display->resultsSource = {std::string("a"), std::string("b"), std::string("c")};
    auto table = display->searchResultsTableView();
    EXPECT_EQ(display->numberOfRowsInSection(*table, 0), 3);
    EXPECT_EQ(display->heightForRowAtIndexPath(*table, ui::IndexPath::forRow(0, 0)), 50);
    EXPECT_FALSE(display->canEditRowAtIndexPath(*table, ui::IndexPath::forRow(0, 0)));
    EXPECT_TRUE(std::dynamic_pointer_cast<BaseTableViewCell>(
        display->cellForRowAtIndexPath(*table, ui::IndexPath::forRow(0, 0))));
    std::vector<int> selected;
    // Set completions take over from the defaults: a selection is reported through the callback,
    // and the row height becomes 60 instead of 50.
    display->didSelectRowAtIndexPathCompletion = [&](ui::TableView&, const ui::IndexPath& p) {
        selected.push_back(p.row);
    };
    display->heightForRowAtIndexPathCompletion = [](ui::TableView&, const ui::IndexPath&) { return 60.0; };
    display->didSelectRowAtIndexPath(*table, ui::IndexPath::forRow(2, 0));
    EXPECT_EQ(selected, std::vector<int>{2});
    EXPECT_EQ(display->heightForRowAtIndexPath(*table, ui::IndexPath::forRow(0, 0)), 60);
}

}  // namespace

namespace {

TEST_F(SearchControlsTest, ChosenPeopleStripNarrowsTheFieldAndChipsRemoveTheirPerson)
{
    auto screen = std::make_shared<ui::ViewController>();
    show(screen);
    std::vector<std::string> typed;
    std::vector<int> removed;
    auto helper = SearchViewHelper::create(
        ui::Rect(0, 64, 320, 50), *screen->view(), [&](const std::string& text) { typed.push_back(text); },
        [&](int index) { removed.push_back(index); });
    // The field is 300 wide at x 10, leaving 10 on each side of the 320 frame, and its y is 3 - 7,
    // that is -4.
    EXPECT_EQ(helper->searchText()->frame(), ui::Rect(10, 3 - 7, 300, 30));

    struct Case {
        size_t chosen;
        double strip;
    };
    // Each chip adds 54 points of content width and the strip is capped at 200: 10 chips are 540
    // wide and scroll in a 200 strip, while 3 chips fit in 162. The field starts 20 past the
    // strip.
    for (const Case& c : {Case{10, 200}, Case{3, 162}}) {
        helper->setShowList(std::vector<std::any>(c.chosen, std::any(std::string("p"))));
        EXPECT_EQ(helper->scrollview()->width(), c.strip) << c.chosen;
        EXPECT_EQ(helper->scrollview()->contentSize().width, 54.0 * double(c.chosen));
        EXPECT_EQ(helper->searchText()->x(), c.strip + 20);
        EXPECT_EQ(helper->chips().size(), c.chosen);
    }
    // Tapping the second chip reports index 1 to the remove callback and drops that chip, leaving
    // 2 of 3.
    helper->chips()[1]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(removed, std::vector<int>{1});
    EXPECT_EQ(helper->chips().size(), 2u);
    // Typing into the field reports the text through the first callback.
    driver.type(*helper->searchText(), "张");
    EXPECT_EQ(typed, std::vector<std::string>{"张"});
}

}  // namespace
