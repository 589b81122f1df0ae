/*
 * Tests the contact picker, which is pushed over a plain screen in a tab with a recording delegate
 * and built from the followed users the fixture serves. The helpers find a user's row by pomar in
 * `dataSource`, tap it and let the UI settle, then read back the picker's state: the chosen list,
 * the footer strip's captions and the done button's title. Each test follows users, opens the
 * picker (optionally with presets or in secret-friends mode), ticks, searches or taps done, and
 * checks what the delegate received and whether the picker closed.
 */
#include <algorithm>

#include "foundation/search/EMSearchBar.h"
#include "foundation/search/EMSearchDisplayController.h"
#include "foundation/text/Localized.h"
#include "foundation/search/RealtimeSearchUtil.h"
#include "foundation/account/TvTools.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/screens/BaseViewController.h"
#include "friends/picker/ContactSelectionViewController.h"
#include "friends/picker/EMRemarkImageView.h"
#include "platform/core/Json.h"
#include "tests/friends/FriendsTest.h"

namespace friends_testing {
namespace {

// Hears the picker's choice and answers with `answer`.
class Chooser : public EMChooseViewDelegate {
public:
    // Value the delegate returns for each hand-over; the test that sets it false expects the
    // picker to stay on top with its ticks kept.
    bool answer = true;
    std::vector<std::vector<std::string>> received;  // the pomars of each hand-over
    // Records the pomars of the handed-over users in the order given, with an absent pomar
    // recorded as an empty string, so tests can compare both content and order.
    bool viewController(ui::ViewController&, const std::vector<FriendDataPtr>& chosen) override
    {
        std::vector<std::string> pomars;
        for (const auto& user : chosen) {
            pomars.push_back(user->pomar.value_or(""));
        }
        received.push_back(pomars);
        return answer;
    }
};

// Builds a preset from the same JSON shape that `followUsers` serves, so a preset and a followed
// user with the same pomar match.
FriendDataPtr member(const std::string& pomar, const platform::Json& name)
{
    return FriendData::fromDictionary(userJson(pomar, name));
}

class ContactPickerTest : public FriendsTest {
protected:
    void SetUp() override
    {
        FriendsTest::SetUp();
        // Fixed strings let tests compare titles by exact text; `doneWithCount` formats the count,
        // so three ticks show 确定(3) while no ticks show plain 确定.
        setLocalizedStrings(
            R"json({"search": "搜索", "searchResults": "搜索结果", "ok": "确定", "doneWithCount": "确定(%d)",
                              "choose": "选择", "down": "完成", "title.chooseContact": "选择联系人",
                              "loadData": "加载中..."})json");
    }

    // The picker pushed over a plain screen, its followed users loaded.
    std::shared_ptr<ContactSelectionViewController> open(const std::vector<FriendDataPtr>& presets = {},
                                                         bool secret = false)
    {
        // The root is shown in a tab so that it has a navigation controller to push the picker
        // onto.
        auto root = std::make_shared<BaseViewController>();
        showInTab(root);
        auto picker = std::make_shared<ContactSelectionViewController>();
        // Delegate, presets and secret mode are all set before the push, so they are in place when
        // the view loads; `finishRequests` then lets the followed-user list arrive before the test
        // looks at rows.
        picker->setDelegate(chooser);
        picker->setSelectedArray(presets);
        picker->setIsSecretFrdsChoose(secret);
        root->navigationController()->pushViewController(picker, false);
        finishRequests();
        return picker;
    }

    // Scans every section in order and returns the first row whose pomar matches; a miss records a
    // test failure but still returns row 0 of section 0 so the test can go on.
    static ui::IndexPath rowOf(ContactSelectionViewController& picker, const std::string& pomar)
    {
        for (size_t s = 0; s < picker.dataSource.size(); ++s) {
            const auto& list = picker.dataSource[s];
            for (size_t r = 0; r < list.size(); ++r) {
                if (list[r]->pomar == pomar) {
                    return ui::IndexPath::forRow(int(r), int(s));
                }
            }
        }
        ADD_FAILURE() << pomar << " is not listed";
        return ui::IndexPath::forRow(0, 0);
    }
    // Returns the table's answer to the tap, which is false for a locked preset, and settles so
    // the strip and button title are updated before the caller checks them.
    bool tick(ContactSelectionViewController& picker, const std::string& pomar)
    {
        const bool done = picker.tableView()->tapRowAtIndexPath(rowOf(picker, pomar));
        driver.settle();
        return done;
    }
    // `selectedContacts` keeps ticking order, not section order, so the result can be compared
    // directly with the order of ticks.
    static std::vector<std::string> chosen(const ContactSelectionViewController& picker)
    {
        std::vector<std::string> pomars;
        for (const auto& user : picker.selectedContacts) {
            pomars.push_back(user->pomar.value_or(""));
        }
        return pomars;
    }
    // Only `EMRemarkImageView` tiles are counted, so any other subview of the scroll view is
    // ignored; the captions come back in subview order.
    static std::vector<std::string> strip(ContactSelectionViewController& picker)
    {
        std::vector<std::string> remarks;
        for (const auto& tile : picker.footerScrollView()->subviews()) {
            if (auto remark = std::dynamic_pointer_cast<EMRemarkImageView>(tile)) {
                remarks.push_back(remark->remark());
            }
        }
        return remarks;
    }
    void tapDone(ContactSelectionViewController& picker)
    {
        driver.tap(*picker.doneButton());
        driver.settle();
    }
    // Seeds the results with a plain string so the wait cannot pass on the previous search's
    // matches: a non-zero expectation needs a `FriendDataPtr` at the front, and an expectation of
    // zero needs the seed to be cleared.
    void searchFor(ContactSelectionViewController& picker, const std::string& text, size_t expected)
    {
        auto& field = *picker.searchBar()->textField();
        auto& search = *picker.searchController();
        search.resultsSource = {std::string("stale")};
        if (!picker.searchBar()->text().empty()) {
            driver.clearText(field);
        }
        driver.type(field, text);
        // Each keystroke searches; the last one's matches stay.
        waitUntil([&] {
            return search.resultsSource.size() == expected &&
                   (expected == 0 || std::any_cast<FriendDataPtr>(&search.resultsSource.front()) != nullptr);
        });
        driver.settle();
    }

    // One recorder per test, shared by every `open` in it, so `received` accumulates across
    // hand-overs.
    std::shared_ptr<Chooser> chooser = std::make_shared<Chooser>();
};

// A member whose own photo is larger than the row (a registered member's
// upload) still has its name beside the row's 44-point picture, with the
// row's room up to its margin, at each phone width and on every layout pass.
TEST_F(ContactPickerTest, ANameKeepsItsRoomBesideALargePhotoAtEveryWidth)
{
    followUsers({userJson("100003", "苏晴"), userJson("100002", "周知远")});
    const auto photo = platform::Image::solid(platform::Color::rgb(90, 90, 90), {640, 640});
    for (double width : {320.0, 375.0, 414.0}) {
        SCOPED_TRACE(width);
        useScreenWidth(width);
        auto picker = open();
        ASSERT_DOUBLE_EQ(picker->tableView()->width(), width);
        auto cell = picker->tableView()->cellForRowAtIndexPath(rowOf(*picker, "100003"));
        ASSERT_NE(cell, nullptr);
        // Text starts at 64 because the picture sits at x 10 and is 44 wide, ending at 54, plus a
        // 10-point gap; the room is what remains up to the cell's margin.
        const double room = cell->contentView()->width() - 64 - ui::TableViewCell::kMargin;
        // Guards against a width so small that equal frames would prove nothing.
        ASSERT_GT(room, 150);
        for (const auto& frame : textLabelFrames(*cell, photo)) {
            EXPECT_EQ(frame.x(), 64);
            EXPECT_DOUBLE_EQ(frame.width(), room);
        }
        EXPECT_EQ(cell->imageView()->frame(), ui::Rect(10, 6, 44, 44));
    }
}

TEST_F(ContactPickerTest, WithoutPresetsTheDelegateGetsTheTickedUsersInTickingOrder)
{
    followUsers({userJson("100003", "苏晴"), userJson("100002", "周知远"), userJson("100005", "Ann"),
                 userJson("100004", "bob")});
    auto picker = open();
    EXPECT_EQ(picker->title(), "选择联系人");
    EXPECT_TRUE(picker->tableView()->isEditing());
    EXPECT_EQ(picker->doneButton()->currentTitle(), "确定");
    // Sections by the collation of the names themselves; case-insensitive order inside.
    EXPECT_EQ(picker->tableView()->sectionIndexTitles(), (std::vector<std::string>{"A", "B", "S", "Z"}));
    // The data source holds one list more than there are section titles.
    EXPECT_EQ(picker->dataSource.size(), picker->sectionTitles.size() + 1);
    EXPECT_EQ(picker->heightForRowAtIndexPath(*picker->tableView(), rowOf(*picker, "100003")), 56);

    ASSERT_TRUE(tick(*picker, "100002"));
    ASSERT_TRUE(tick(*picker, "100005"));
    ASSERT_TRUE(tick(*picker, "100003"));
    EXPECT_EQ(picker->doneButton()->currentTitle(), "确定(3)");
    // Tapping a ticked row takes the tick away again; the tap's return value is not checked here.
    picker->tableView()->tapRowAtIndexPath(rowOf(*picker, "100005"));  // unticked again
    driver.settle();
    // Ticking order survives the untick: 100002 (周, section Z) stays before 100003 (苏, section S)
    // even though S comes first in the list.
    EXPECT_EQ(chosen(*picker), (std::vector<std::string>{"100002", "100003"}));
    EXPECT_EQ(strip(*picker), (std::vector<std::string>{"周知远", "苏晴"}));
    EXPECT_EQ(picker->doneButton()->currentTitle(), "确定(2)");

    tapDone(*picker);
    ASSERT_EQ(chooser->received.size(), 1u);
    EXPECT_EQ(chooser->received[0], (std::vector<std::string>{"100002", "100003"}));
    EXPECT_EQ(top<ContactSelectionViewController>(), nullptr) << "the picker closed";
}

TEST_F(ContactPickerTest, PresetsArePreChosenLockedAndNotHandedBack)
{
    followUsers({userJson("100003", "苏晴"), userJson("100002", "周知远"), userJson("100004", "陈默")});
    // 100006 is not followed: neither listed nor counted.
    auto picker = open({member("100002", "周知远"), member("100003", "苏晴"), member("100006", "王一帆")});
    // Only presets that are also followed count as chosen; 100006 is dropped.
    EXPECT_EQ(chosen(*picker), (std::vector<std::string>{"100002", "100003"}));
    EXPECT_EQ(strip(*picker), (std::vector<std::string>{"周知远", "苏晴"}));
    EXPECT_EQ(picker->doneButton()->currentTitle(), "确定(2)");
    auto& table = *picker->tableView();
    for (const char* pomar : {"100002", "100003"}) {
        const auto path = rowOf(*picker, pomar);
        const auto selected = table.indexPathsForSelectedRows();
        EXPECT_NE(std::find(selected.begin(), selected.end(), path), selected.end()) << pomar;
        // Presets are locked: their rows are selected but not editable, and tapping them is
        // refused.
        EXPECT_FALSE(picker->canEditRowAtIndexPath(table, path)) << pomar << " carries no tick mark";
        EXPECT_FALSE(table.tapRowAtIndexPath(path)) << pomar << " cannot be taken out";
    }
    // The list holds the three followed users only; presets add no rows.
    EXPECT_EQ(picker->contactsSource.size(), 3u);

    ASSERT_TRUE(tick(*picker, "100004"));
    EXPECT_EQ(picker->doneButton()->currentTitle(), "确定(3)");
    tapDone(*picker);
    ASSERT_EQ(chooser->received.size(), 1u);
    // The count includes the two presets, but only the newly ticked user is handed over.
    EXPECT_EQ(chooser->received[0], std::vector<std::string>{"100004"});
}

TEST_F(ContactPickerTest, AFollowedNamesakeOfAPresetStaysAnOrdinaryContact)
{
    // Two followed users named like the preset member; only the member himself is present.
    followUsers({userJson("100004", "周知远"), userJson("100002", "周知远"), userJson("100005", "周知远")});
    auto picker = open({member("100002", "周知远")});
    EXPECT_EQ(chosen(*picker), std::vector<std::string>{"100002"});
    auto& table = *picker->tableView();
    EXPECT_TRUE(picker->canEditRowAtIndexPath(table, rowOf(*picker, "100004")));
    // Blocking goes by the preset's account key, not by name, so namesakes 100004 and 100005 stay
    // selectable.
    EXPECT_TRUE(picker->isBlockUsername(TvTools::GetHxKey("100002")));
    EXPECT_FALSE(picker->isBlockUsername(TvTools::GetHxKey("100004")));
    // An empty key is never treated as blocked.
    EXPECT_FALSE(picker->isBlockUsername(""));

    ASSERT_TRUE(tick(*picker, "100005"));
    tapDone(*picker);
    ASSERT_EQ(chooser->received.size(), 1u);
    EXPECT_EQ(chooser->received[0], std::vector<std::string>{"100005"}) << "the namesake is handed over";
}

TEST_F(ContactPickerTest, ADelegateAnsweringNoKeepsThePickerOpenWithItsChoice)
{
    followUsers({userJson("100003", "苏晴"), userJson("100002", "周知远")});
    chooser->answer = false;
    auto picker = open();
    ASSERT_TRUE(tick(*picker, "100003"));
    tapDone(*picker);
    // The delegate answered false, so the picker is still on top with its tick and strip
    // unchanged.
    EXPECT_EQ(top<ContactSelectionViewController>(), picker);
    EXPECT_EQ(chosen(*picker), std::vector<std::string>{"100003"});
    EXPECT_EQ(strip(*picker), std::vector<std::string>{"苏晴"});

    chooser->answer = true;
    // The bar button: the first tap keeps ticking on, the second finishes.
    driver.tap(*picker->chooseButton());
    // The first tap on the bar button only switches its title, and the delegate count stays at
    // one.
    EXPECT_EQ(picker->chooseButton()->currentTitle(), "完成");
    EXPECT_TRUE(chooser->received.size() == 1);
    driver.tap(*picker->chooseButton());
    driver.settle();
    ASSERT_EQ(chooser->received.size(), 2u);
    EXPECT_EQ(chooser->received[1], std::vector<std::string>{"100003"});
    EXPECT_EQ(top<ContactSelectionViewController>(), nullptr);
}

TEST_F(ContactPickerTest, TicksMadeInTheSearchStayInTheListAndTheStrip)
{
    followUsers({userJson("100003", "苏晴"), userJson("100004", "苏小白"), userJson("100002", "周知远")});
    auto picker = open();
    ASSERT_TRUE(tick(*picker, "100002"));
    // Starts from one tick made in the list, then searches for the two 苏 names.
    searchFor(*picker, "苏", 2);
    auto& search = *picker->searchController();
    auto& results = *search.searchResultsTableView();
    ASSERT_EQ(search.resultsSource.size(), 2u);
    EXPECT_TRUE(results.isEditing());
    // Search rows are 50 points high while list rows are 56.
    EXPECT_EQ(search.heightForRowAtIndexPath(results, ui::IndexPath::forRow(0, 0)), 50);
    ASSERT_TRUE(results.tapRowAtIndexPath(ui::IndexPath::forRow(1, 0)));  // 苏小白
    driver.settle();
    EXPECT_EQ(chosen(*picker), (std::vector<std::string>{"100002", "100004"}));

    // A second search shows the ticks made so far.
    searchFor(*picker, "苏小", 1);
    ASSERT_EQ(search.resultsSource.size(), 1u);
    // A new search shows the ticks made earlier as selected rows.
    EXPECT_EQ(results.indexPathsForSelectedRows(), std::vector<ui::IndexPath>{ui::IndexPath::forRow(0, 0)});
    searchFor(*picker, "苏", 2);
    ASSERT_TRUE(results.tapRowAtIndexPath(ui::IndexPath::forRow(0, 0)));  // 苏晴
    driver.settle();
    // Cancelling the search returns to the list, which must reflect every tick made while
    // searching.
    picker->searchBar()->pressCancel();
    driver.settle();

    // Order is the order of ticking across list and search, not alphabetical.
    EXPECT_EQ(chosen(*picker), (std::vector<std::string>{"100002", "100004", "100003"}));
    EXPECT_EQ(strip(*picker), (std::vector<std::string>{"周知远", "苏小白", "苏晴"}));
    auto selected = picker->tableView()->indexPathsForSelectedRows();
    for (const char* pomar : {"100002", "100003", "100004"}) {
        EXPECT_NE(std::find(selected.begin(), selected.end(), rowOf(*picker, pomar)), selected.end()) << pomar;
    }

    // Unticking in the search takes the user out of the list too.
    searchFor(*picker, "苏晴", 1);
    ASSERT_EQ(search.resultsSource.size(), 1u);
    // The tap's return value is not checked, because this tap unticks.
    results.tapRowAtIndexPath(ui::IndexPath::forRow(0, 0));
    driver.settle();
    EXPECT_EQ(chosen(*picker), (std::vector<std::string>{"100002", "100004"}));
    selected = picker->tableView()->indexPathsForSelectedRows();
    EXPECT_EQ(std::find(selected.begin(), selected.end(), rowOf(*picker, "100003")), selected.end());
}

TEST_F(ContactPickerTest, TheStripIsOneSquareAChosenUserWideAndScrollsWhenWider)
{
    std::vector<platform::Json> users;
    for (int i = 0; i < 7; ++i) {
        users.push_back(userJson(std::to_string(100010 + i), "user" + std::to_string(i)));
    }
    followUsers(users);
    auto picker = open();
    auto& scroll = *picker->footerScrollView();
    // Strip starts at x 10 and is the view's width minus 100; the 70-wide done button starts 80
    // from the right edge, so it ends 10 points before it. At a width of 320 the strip spans 10 to
    // 230 and the button spans 240 to 310.
    EXPECT_EQ(scroll.frame(), ui::Rect(10, 0, picker->view()->width() - 100, 45));
    EXPECT_EQ(picker->footerView()->frame().y(), picker->view()->height() - 50);
    EXPECT_EQ(picker->doneButton()->frame(), ui::Rect(picker->view()->width() - 80, 8, 70, 34));
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(tick(*picker, std::to_string(100010 + i)));
    }
    // Five tiles of 45 points each give a content width of 225.
    EXPECT_EQ(scroll.contentSize(), ui::Size(5 * 45, 45));
    auto tiles = scroll.subviews();
    ASSERT_EQ(tiles.size(), 5u);
    EXPECT_EQ(tiles[4]->frame(), ui::Rect(4 * 45, 0, 45, 45));
    // The avatar sits e / 2 in and e down (e = h / 6), round, with the caption across its lower third.
    auto tile = std::dynamic_pointer_cast<EMRemarkImageView>(tiles[0]);
    ASSERT_NE(tile, nullptr);
    // For a 45-point tile, e = 45 / 6 = 7.5, so the avatar sits 3.75 in and 7.5 down, and is 45 −
    // 7.5 = 37.5 square.
    EXPECT_EQ(tile->imageView()->frame(), ui::Rect(3.75, 7.5, 37.5, 37.5));
    for (int i = 5; i < 7; ++i) {
        ASSERT_TRUE(tick(*picker, std::to_string(100010 + i)));
    }
    // Seven tiles make 315 points of content, wider than the strip.
    EXPECT_GT(scroll.contentSize().width, scroll.width()) << "wider than the strip: it scrolls";
}

TEST_F(ContactPickerTest, SecretFriendsModeLetsPresetsBeTickedAndHandsOverEveryone)
{
    followUsers({userJson("100003", "苏晴"), userJson("100002", "周知远")});
    auto picker = open({member("100002", "周知远")}, true);
    // In secret mode a preset row is editable, unlike the locked presets in normal mode.
    EXPECT_TRUE(picker->canEditRowAtIndexPath(*picker->tableView(), rowOf(*picker, "100002")));
    ASSERT_TRUE(tick(*picker, "100003"));
    tapDone(*picker);
    ASSERT_EQ(chooser->received.size(), 1u);
    // Secret mode hands over the preset first, then the ticked user.
    EXPECT_EQ(chooser->received[0], (std::vector<std::string>{"100002", "100003"}));
}

TEST_F(ContactPickerTest, AFailingFollowToolLeavesAnEmptyListAndDoneStillWorks)
{
    // The follow list request is dropped, so the picker has no users to list.
    reply("attention/list", testing_support::CannedReply::dropped());
    auto picker = open({member("100002", "周知远")});
    EXPECT_TRUE(picker->contactsSource.empty());
    EXPECT_EQ(picker->tableView()->numberOfSections(), 0);
    auto hud = HUD(*picker);
    // The loading overlay may not exist at all; if it does, it must be hidden.
    EXPECT_TRUE(!hud || hud->isHidden()) << "the overlay is hidden";
    tapDone(*picker);
    ASSERT_EQ(chooser->received.size(), 1u);
    // Presets are not handed back even when nothing is listed, so the hand-over is empty and the
    // picker still closes.
    EXPECT_TRUE(chooser->received[0].empty());
    EXPECT_EQ(top<ContactSelectionViewController>(), nullptr);
}

TEST_F(ContactPickerTest, PresetsWithoutNamesOrAccountsAndNamelessUsersChangeNothingElse)
{
    followUsers({userJson("100003", nullptr), userJson("100002", "周知远")});
    auto noName = member("100003", nullptr);
    auto noAccount = std::make_shared<FriendData>();
    noAccount->userName = "周知远";
    // The presets include a nameless member, a member with no account and a null pointer.
    auto picker = open({noName, noAccount, nullptr});
    // A nameless preset is still known by its account; one without an account is skipped.
    EXPECT_EQ(chosen(*picker), std::vector<std::string>{"100003"});
    // The nameless followed user lands in the # section.
    EXPECT_EQ(picker->tableView()->sectionIndexTitles(), (std::vector<std::string>{"Z", "#"}));
    // A missing or empty string has no section, and lookup ignores case.
    EXPECT_EQ(picker->sectionForString(std::nullopt), -1);
    EXPECT_EQ(picker->sectionForString(""), -1);
    EXPECT_EQ(picker->sectionForString("zoe"), picker->sectionForString("Zoe"));
    ASSERT_TRUE(tick(*picker, "100002"));
    tapDone(*picker);
    ASSERT_EQ(chooser->received.size(), 1u);
    EXPECT_EQ(chooser->received[0], std::vector<std::string>{"100002"});
}

}  // namespace
}  // namespace friends_testing
