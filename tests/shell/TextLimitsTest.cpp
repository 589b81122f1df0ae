// Every input held to a number of characters, under one table of the
// characters that meet its limit: what the input keeps, what its counter
// shows and what its save takes count the same whole characters.

#include <gtest/gtest.h>

#include <functional>

#include "circles/compose/PostTopicViewController.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/TvInteraction.h"
#include "foundation/input/TextLimit.h"
#include "foundation/requests/TvHttpTool.h"
#include "impressions/questionnaire/GXProblemView.h"
#include "platform/core/Json.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopupOverlay.h"
#include "platform/ui/Testing.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "profile/album/PostsViewController.h"
#include "profile/editors/MySignatureViewController.h"
#include "profile/editors/NicknameViewController.h"
#include "profile/editors/SearchNameViewController.h"
#include "profile/editors/SynopsisViewController.h"
#include "tests/support/ServerTest.h"

namespace {

using platform::Json;

// Joins piece to itself times times; zero times gives an empty string.
std::string repeat(const std::string& piece, size_t times)
{
    std::string text;
    for (size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// One limited input as a test reaches it.
struct Entry {
    ui::View* input = nullptr;
    // The counter's text, when the input has one, and what it shows for a count.
    std::function<std::string()> counter;
    // Maps a character count to the counter's expected text: counting-down screens give 30 minus
    // the count, the others use slashCounter.
    std::function<std::string(size_t count)> counterFor;
    // The save request's path and key, when "保存" sends the text.
    std::string savePath;
    std::string saveKey;
};

class TextLimitsTest : public testing_support::ServerTest {
public:  // the table's openers reach the screens through the fixture

    void SetUp() override
    {
        ServerTest::SetUp();
        ui::resetUiState();
        ui::PopupOverlay::reset();
        // Service requests go to the loopback server, so save taps are recorded and answered by
        // the canned replies below.
        server().redirectServiceHost(std::string(TvHttpTool::kServiceHost) + ":" + TvHttpTool::kServicePort);
        platform::UserDefaults::standard().reload();
        TvInteraction::install(nullptr);
        // The stored user starts with empty signature and description fields before the screens
        // open.
        TvuserInfoTool::SaveUserInfo(Json{{"userId", "10086"}, {"userName", "小明"}, {"is", ""}, {"workDescript", ""}});
        TvuserInfoTool::login();
        // Both save paths answer success, so a save that is sent shows no alert.
        server().reply("POST", "/a2a/home/info/change/userInfo",
                       testing_support::CannedReply::json(R"({"success": 1, "code": 1, "message": "ok"})"));
        server().reply("POST", "/a2a/home/info/change/is",
                       testing_support::CannedReply::json(R"({"success": 1, "code": 1, "message": "ok"})"));
        window = std::make_shared<ui::Window>();
        root = std::make_shared<ui::ViewController>();
        nav = std::make_shared<ui::NavigationController>(root);
        // Opaque, as the application's bars are: screens lie below it.
        nav->navigationBar()->setTranslucent(false);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        driver.settle();
    }
    void TearDown() override
    {
        // Transfers still running would outlive the window, so they finish before it is torn down.
        waitForTransfers();
        window->setRootViewController(nullptr);
        window->setVisible(false);
        window.reset();
        ui::resetUiState();
        ServerTest::TearDown();
    }
    void push(const std::shared_ptr<ui::ViewController>& screen)
    {
        nav->pushViewController(screen, false);
        driver.settle();
    }
    // Any input that is not a text field is taken as a text view; the reference cast throws
    // std::bad_cast if it is neither.
    static std::string text(ui::View& input)
    {
        if (auto* field = dynamic_cast<ui::TextField*>(&input)) {
            return field->text();
        }
        return dynamic_cast<ui::TextView&>(input).text();
    }
    // One insertion at the caret, as a keyboard key or a paste gives it.
    void insert(ui::View& input, const std::string& piece)
    {
        if (auto* field = dynamic_cast<ui::TextField*>(&input)) {
            field->insertText(piece);
        } else {
            dynamic_cast<ui::TextView&>(input).insertText(piece);
        }
        driver.settle();
    }
    // Collects the save key's value from every request to the save path, in the order they
    // arrived.
    std::vector<std::string> sent(const Entry& entry)
    {
        std::vector<std::string> texts;
        for (const auto& request : server().requestsTo("/a2a/" + entry.savePath)) {
            texts.push_back(request.parameter(entry.saveKey));
        }
        return texts;
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::NavigationController> nav;
    ui::Driver driver;
    // Holds views the test adds by hand, such as the questionnaire answer, for the fixture's
    // lifetime.
    std::vector<std::shared_ptr<ui::View>> kept;
};

// For example slashCounter(3, 200) gives "3/200".
std::string slashCounter(size_t count, size_t limit)
{
    return std::to_string(count) + "/" + std::to_string(limit);
}

struct Limited {
    const char* name;
    size_t limit;
    std::function<Entry(TextLimitsTest&)> open;
};

TEST_F(TextLimitsTest, EveryLimitedInputKeepsCountsAndSavesWholeCharacters)
{
    const std::vector<Limited> inputs = {
        {"nickname", 20,
         [](TextLimitsTest& t) {
             auto screen = std::make_shared<NicknameViewController>();
             t.push(screen);
             // The nickname input has no counter but sends userName when saved.
             return Entry{screen->nick.get(), {}, {}, "home/info/change/userInfo", "userName"};
         }},
        {"text input screen", 20,
         [](TextLimitsTest& t) {
             auto screen = std::make_shared<SearchNameViewController>();
             t.push(screen);
             // This input has neither a counter nor a save request; only the limit is checked.
             return Entry{screen->search.get()};
         }},
        {"signature", 30,
         [](TextLimitsTest& t) {
             auto screen = std::make_shared<MySignatureViewController>();
             t.push(screen);
             auto counter = screen->mysignanumber;
             // This counter counts down, so at 30 characters it shows "0".
             return Entry{screen->mysigna.get(), [counter] { return counter->text(); },
                          [](size_t count) { return std::to_string(30 - count); }, "home/info/change/is", "is"};
         }},
        {"introduction", 30,
         [](TextLimitsTest& t) {
             auto screen = std::make_shared<SynopsisViewController>();
             t.push(screen);
             // The counter label is looked up through the screen each time the counter is read,
             // via a weak pointer that does not keep the screen alive.
             std::weak_ptr<SynopsisViewController> weak = screen;
             return Entry{screen->sy.get(), [weak] { return weak.lock()->synumber->text(); },
                          [](size_t count) { return std::to_string(30 - count); }, "home/info/change/userInfo",
                          "workDescript"};
         }},
        {"topic title", 30,
         [](TextLimitsTest& t) {
             auto screen = std::make_shared<PostTopicViewController>();
             // Both fields are set before the push, as the "topic text" entry below does too.
             screen->postViewVC = 1;
             screen->forumType = 12;
             t.push(screen);
             return Entry{screen->titleField.get()};
         }},
        {"topic text", 1000,
         [](TextLimitsTest& t) {
             auto screen = std::make_shared<PostTopicViewController>();
             screen->postViewVC = 1;
             screen->forumType = 12;
             t.push(screen);
             auto counter = screen->label_num;
             return Entry{screen->textView_content.get(), [counter] { return counter->text(); },
                          [](size_t count) { return slashCounter(count, 1000); }};
         }},
        {"album post", 200,
         [](TextLimitsTest& t) {
             auto screen = std::make_shared<PostsViewController>();
             t.push(screen);
             auto counter = screen->label_num;
             return Entry{screen->textView_content.get(), [counter] { return counter->text(); },
                          [](size_t count) { return slashCounter(count, 200); }};
         }},
        {"questionnaire answer", 180,
         [](TextLimitsTest& t) {
             auto answer = GXProblemView::initWithFrame(ui::Rect(0, 64, 320, 400));
             auto screen = std::make_shared<ui::ViewController>();
             t.push(screen);
             screen->view()->addSubview(answer);
             // The answer view is not owned by a screen's field, so it is kept alive here.
             t.kept.push_back(answer);
             t.driver.settle();
             auto counter = answer->countLabel();
             return Entry{answer->textView().get(), [counter] { return counter->text(); },
                          [](size_t count) { return slashCounter(count, 180); }};
         }},
    };

    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // eight units, one character
    const std::string flag = "\U0001F1E8\U0001F1F3";                         // four units, one character
    struct Boundary {
        const char* name;
        std::function<std::string(size_t limit)> before;
        std::string typed;
        bool taken;
    };
    // Each case fills the input to one below or exactly at the limit, then types one piece; taken
    // says whether the piece is kept. For a limit of 20, 19 "我" take the emoji and reach 20
    // characters, while 20 "我" refuse it and stay unchanged.
    const std::vector<Boundary> boundaries = {
        {"a surrogate pair in the last place", [](size_t l) { return repeat("我", l - 1); }, "😁", true},
        {"a surrogate pair past the limit", [](size_t l) { return repeat("我", l); }, "😁", false},
        {"a joined family in the last place", [](size_t l) { return repeat("a", l - 1); }, family, true},
        {"a joined family past the limit", [](size_t l) { return repeat("a", l); }, family, false},
        {"a flag in the last place", [](size_t l) { return repeat("a", l - 1); }, flag, true},
        {"a flag past the limit", [](size_t l) { return repeat("a", l); }, flag, false},
        {"a letter with its mark in the last place", [](size_t l) { return repeat("a", l - 1); }, "e\u0301", true},
        {"a mark typed onto a full text", [](size_t l) { return repeat("a", l); }, "\u0301\u0301", false},
        {"a joined piece typed onto a full text",
         [](size_t l) { return repeat("a", l - 1) + "\U0001F468"; }, "\u200D\U0001F469", false},
        {"a skin tone typed onto a full text", [](size_t l) { return repeat("a", l - 1) + "👍"; }, "\U0001F3FD",
         false},
    };

    for (const auto& limited : inputs) {
        SCOPED_TRACE(limited.name);
        const Entry entry = limited.open(*this);
        ASSERT_NE(entry.input, nullptr);
        ui::View& input = *entry.input;
        for (const auto& boundary : boundaries) {
            SCOPED_TRACE(boundary.name);
            const std::string before = boundary.before(limited.limit);
            driver.clearText(input);
            insert(input, before);
            ASSERT_EQ(text(input), before);
            insert(input, boundary.typed);
            EXPECT_EQ(text(input), boundary.taken ? before + boundary.typed : before);
            // Every boundary ends at exactly the limit, whether the piece was taken or refused.
            EXPECT_EQ(characterCount(text(input)), limited.limit);
            if (entry.counter) {
                EXPECT_EQ(entry.counter(), entry.counterFor(limited.limit));
            }
        }
        // Marks typed one by one onto a character while places are left stop
        // where the longest character ends (32 units): the text cannot grow
        // without end under the count.
        driver.clearText(input);
        // limit-2 letters plus "e" leave one place free, so the count stays at limit-1 while the
        // marks pile on the "e".
        insert(input, repeat("a", limited.limit - 2) + "e");
        for (int i = 0; i < 40; ++i) {
            insert(input, "\u0301");
        }
        // Of the 40 marks only 31 are kept: "e" plus 31 one-unit marks is 32 units, the longest
        // character allowed.
        EXPECT_EQ(text(input), repeat("a", limited.limit - 2) + "e" + repeat("\u0301", 31));
        EXPECT_EQ(characterCount(text(input)), limited.limit - 1);
        // A paste longer than the limit keeps the whole characters that fit.
        driver.clearText(input);
        insert(input, repeat("😁", limited.limit + 3));
        // Pasting limit+3 emoji keeps exactly limit of them, never half a surrogate pair.
        EXPECT_EQ(text(input), repeat("😁", limited.limit));
        // A full text always lets characters go.
        driver.clearText(input);
        // The family fills the last place; a single delete must remove all eight of its units,
        // leaving limit-1 letters.
        insert(input, repeat("a", limited.limit - 1) + family);
        if (auto* field = dynamic_cast<ui::TextField*>(&input)) {
            field->deleteBackward();
        } else {
            dynamic_cast<ui::TextView&>(input).deleteBackward();
        }
        driver.settle();
        EXPECT_EQ(text(input), repeat("a", limited.limit - 1));
        if (entry.counter) {
            EXPECT_EQ(entry.counter(), entry.counterFor(limited.limit - 1));
        }
        // What the input keeps at its limit is what "保存" takes, in more units than the limit.
        if (!entry.savePath.empty()) {
            driver.clearText(input);
            // These are limit characters but limit+1 UTF-16 units, 21 for a limit of 20, since the
            // emoji takes two.
            insert(input, repeat("我", limited.limit - 1) + "😁");
            server().clearRequests();
            driver.tap("保存");
            ASSERT_TRUE(waitForTransfers());
            driver.settle();
            // An alert here would mean the save was refused; the dump shows what is on screen when
            // it fails.
            EXPECT_FALSE(driver.isAlertShown()) << driver.dump();
            EXPECT_EQ(sent(entry), std::vector<std::string>{repeat("我", limited.limit - 1) + "😁"});
        }
        // Popping back to the root gives the next input's screen the same clean stack.
        nav->popToRootViewController(false);
        driver.settle();
    }
}

}  // namespace
