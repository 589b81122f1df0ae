/*
 * Tests drive the application panel through its reply states and check which of the introduction
 * row, apply button and finished-impression row are shown, and whether stored questionnaire
 * progress is wiped. The fixture pushes an owner screen, adds a panel to it and answers the
 * panel's status request with a canned reply. `answer` then re-answers and reloads the same panel,
 * so a test can step one panel through several states in order. Other tests cover refused,
 * malformed and dropped replies, reloads brought by notifications, observer removal when the panel
 * is freed, the screens its button and finished row open, and a rendered picture of each state.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "foundation/account/TvuserInfoTool.h"
#include "impressions/QSResumeImpressionViewController.h"
#include "impressions/list/QvApplyImpressView.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Render.h"
#include "tests/impressions/list/ImpressionListSupport.h"

using impression_testing::ImpressionListTest;
using impression_testing::kApplyStatus;
using impression_testing::RecordingQuestionnaire;
using platform::Json;
using testing_support::CannedReply;

namespace {

// The fixture keeps the pushed owner screen so that tests can pop back to it after opening a page
// from the panel.
class QvApplyImpressViewTest : public ImpressionListTest {
protected:
    // A panel on a pushed screen, its first state answered with `reply`.
    std::shared_ptr<QvApplyImpressView> showPanel(const std::string& reply)
    {
        // The panel asks for its state while it is being set up (EachStateShowsItsRow counts one
        // request right after this), so the reply must be registered before the panel is made.
        replyJson(kApplyStatus, reply);
        owner = std::make_shared<ui::ViewController>();
        root->navigationController()->pushViewController(owner, false);
        // Settling lets the push finish before the panel is added to the owner's view.
        driver.settle();
        auto panel = QvApplyImpressView::initWithFrame(ui::Rect(5, 5, 10, 10));
        panel->setY(64);
        owner->view()->addSubview(panel);
        // The panel keeps its previous look until finishRequests delivers the reply.
        finishRequests();
        return panel;
    }
    // Registers a new status reply and reloads an existing panel, so its look can be checked after
    // each change of state.
    void answer(QvApplyImpressView& panel, const std::string& reply)
    {
        replyJson(kApplyStatus, reply);
        panel.reloadData();
        finishRequests();
    }
    // Builds a successful status reply. `extra` is spliced in right after the number inside
    // "data", so it must begin with a comma: status(3, ",\"title\":\"x\"") gives
    // {"code":1,"data":{"status":3,"title":"x"}}.
    static std::string status(int value, const std::string& extra = "")
    {
        return R"({"code":1,"data":{"status":)" + std::to_string(value) + extra + "}}";
    }
    // Seeds per-member questionnaire progress (an answer dictionary and index 4), so a test can
    // tell whether a state reset it to an empty object and index 1.
    void storeProgress()
    {
        auto& defaults = platform::UserDefaults::standard();
        defaults.setObject(TvuserInfoTool::memberKey("ytanswer"), Json{{"userName", "小月"}});
        defaults.setInteger(TvuserInfoTool::memberKey("ytproblemIndex"), 4);
    }
    std::shared_ptr<ui::ViewController> owner;
};

TEST_F(QvApplyImpressViewTest, EachStateShowsItsRow)
{
    struct Case {
        int status;
        const char* text;
        double top;
        const char* title;  // null: hidden
        // Only status 2 is expected to wipe the stored progress.
        bool progressCleared;
    };
    // Status 1 moves the label down from 40 to 75 and hides the button; statuses 0 and 2 differ
    // only in text and button title.
    const Case cases[] = {
        {0, "建立最独特的个人简历,让更多的人了解你", 40, "我要申请", false},
        {1, "小编正在加速审核中，请耐心等待哦", 75, nullptr, false},
        {2, "Oops,申请失败，要认真回答问题哦", 40, "重新申请", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // Progress is stored again on every pass because the status 2 case clears it.
        storeProgress();
        auto panel = showPanel(status(c.status));
        ASSERT_EQ(requestsTo(kApplyStatus).size(), 1u);
        EXPECT_EQ(panel->frame().width(), 375) << "the layout's own frame, not the one passed";
        EXPECT_EQ(panel->lblIntroduce()->text(), c.text);
        EXPECT_EQ(panel->lblIntroduce()->frame(), ui::Rect(20, c.top, 335, 30));
        EXPECT_FALSE(panel->lblIntroduce()->isHidden());
        EXPECT_EQ(panel->btnApply()->isHidden(), c.title == nullptr);
        if (c.title) {
            EXPECT_TRUE(driver.hasText(c.title)) << driver.dump();
        }
        EXPECT_TRUE(panel->viewSucceed()->isHidden());
        auto& defaults = platform::UserDefaults::standard();
        if (c.progressCleared) {
            EXPECT_EQ(defaults.objectForKey(TvuserInfoTool::memberKey("ytanswer")), Json::object());
            EXPECT_EQ(defaults.integerForKey(TvuserInfoTool::memberKey("ytproblemIndex")), 1);
        } else {
            EXPECT_EQ(defaults.objectForKey(TvuserInfoTool::memberKey("ytanswer")), (Json{{"userName", "小月"}}));
            EXPECT_EQ(defaults.integerForKey(TvuserInfoTool::memberKey("ytproblemIndex")), 4);
        }
        // Popping to the root and clearing recorded requests makes the next case start with no
        // panel and a request count of zero.
        root->navigationController()->popToRootViewController(false);
        driver.settle();
        server().clearRequests();
    }
}

TEST_F(QvApplyImpressViewTest, TheFinishedImpressionOpensTheOwnPageAndALaterStateTakesItsPlace)
{
    storeProgress();
    // Status 3 carries an image, a title and an address, which fill the finished row.
    auto panel = showPanel(status(3, R"(,"img":"http://api.lunavy.app/pictures/none.png","title":"我的印象","url":"http://api.lunavy.app/h/me")"));
    EXPECT_FALSE(panel->viewSucceed()->isHidden());
    EXPECT_TRUE(panel->lblIntroduce()->isHidden());
    EXPECT_TRUE(panel->btnApply()->isHidden());
    EXPECT_EQ(panel->lblSucceed->text(), "我的印象");
    EXPECT_EQ(panel->urlSuccedStr, "http://api.lunavy.app/h/me");
    ASSERT_NE(panel->imgSucceedView->image(), nullptr);
    // Right after loading, the row shows the image named in this check rather than one fetched
    // from the reply's image address.
    EXPECT_EQ(panel->imgSucceedView->image()->name(), "AvatarPlaceHolder");
    // Status 3 leaves the stored progress as it was.
    EXPECT_EQ(platform::UserDefaults::standard().integerForKey(TvuserInfoTool::memberKey("ytproblemIndex")), 4);

    // Tapping the title opens the resume page with the address that the panel stored from the
    // reply.
    driver.tap("我的印象");
    driver.settle();
    auto* page = dynamic_cast<QSResumeImpressionViewController*>(driver.topScreen());
    ASSERT_NE(page, nullptr) << driver.dump();
    EXPECT_EQ(page->url, "http://api.lunavy.app/h/me");
    // Returning to the owner puts the panel back on screen for the state changes that follow.
    root->navigationController()->popToViewController(owner.get(), false);
    driver.settle();

    // A later status 0 hides the finished row and brings back the introduction row and the button.
    answer(*panel, status(0));
    EXPECT_TRUE(panel->viewSucceed()->isHidden());
    EXPECT_FALSE(panel->lblIntroduce()->isHidden());
    EXPECT_FALSE(panel->btnApply()->isHidden());
    EXPECT_EQ(panel->lblIntroduce()->text(), "建立最独特的个人简历,让更多的人了解你");

    // Without a title or address the row shows nothing and opens an empty address.
    answer(*panel, status(3));
    EXPECT_EQ(panel->lblSucceed->text(), "");
    EXPECT_EQ(panel->urlSuccedStr, "");
}

TEST_F(QvApplyImpressViewTest, UnknownStatesAndRefusalsKeepTheLook)
{
    auto panel = showPanel(status(1));
    answer(*panel, status(0));
    // Status 1 hid the button, so this shows that every state sets visibility again rather than
    // only hiding.
    EXPECT_FALSE(panel->btnApply()->isHidden()) << "1 then 0 shows the button again";
    EXPECT_TRUE(driver.hasText("我要申请"));

    answer(*panel, status(2));
    // Status 5 is not a known state, so the status 2 look remains.
    answer(*panel, status(5));
    EXPECT_EQ(panel->lblIntroduce()->text(), "Oops,申请失败，要认真回答问题哦");
    EXPECT_TRUE(driver.hasText("重新申请"));
    EXPECT_FALSE(panel->btnApply()->isHidden());
    EXPECT_TRUE(panel->viewSucceed()->isHidden());

    // None of these replies is read as a state, so each one leaves the status 2 look in place.
    const std::pair<const char*, CannedReply> refusals[] = {
        {"code 0", CannedReply::json(R"({"code":0,"data":{"status":1}})")},
        {"no code", CannedReply::json(R"({"data":{"status":1}})")},
        {"not a dictionary", CannedReply::json("[]")},
        {"not JSON", CannedReply::malformedJson()},
    };
    for (const auto& [name, reply] : refusals) {
        SCOPED_TRACE(name);
        // These replies are not successful JSON text, so they are registered through the server
        // directly rather than with replyJson.
        server().reply("POST", std::string("/a2a/") + kApplyStatus, reply);
        panel->reloadData();
        finishRequests();
        EXPECT_EQ(panel->lblIntroduce()->text(), "Oops,申请失败，要认真回答问题哦");
        EXPECT_FALSE(panel->btnApply()->isHidden());
    }
    // A state without "data" reads as not applied.
    answer(*panel, R"({"code":1})");
    EXPECT_EQ(panel->lblIntroduce()->text(), "建立最独特的个人简历,让更多的人了解你");
    // A null "data" is read in the same way as a missing one, as status 0.
    answer(*panel, R"({"code":1,"data":null})");
    EXPECT_EQ(panel->lblIntroduce()->text(), "建立最独特的个人简历,让更多的人了解你");

    // Hints are cleared so that only the hint from the dropped request is counted.
    clearHints();
    server().reply("POST", std::string("/a2a/") + kApplyStatus, CannedReply::dropped());
    panel->reloadData();
    finishRequests();
    // A dropped request shows exactly one network error hint and keeps the status 0 look from
    // before.
    EXPECT_EQ(hints(), std::vector<std::string>{"网络错误"});
    EXPECT_EQ(panel->lblIntroduce()->text(), "建立最独特的个人简历,让更多的人了解你");
}

TEST_F(QvApplyImpressViewTest, SubmissionsAndLoginsAskAgainAndAFreedPanelStopsListening)
{
    auto panel = showPanel(status(0));
    auto& center = platform::NotificationCenter::defaultCenter();
    // Counts are taken once the panel is listening, so the later checks show that freeing it
    // removes exactly one observer for each name.
    const size_t submitObservers = center.observerCount("applySubmitComplete");
    const size_t loginObservers = center.observerCount("loginStateChange");

    // Only a login (true) brings a new request; a logout is ignored.
    center.post("loginStateChange", false);
    finishRequests();
    EXPECT_EQ(requestsTo(kApplyStatus).size(), 1u) << "a logout asks nothing";

    center.post("loginStateChange", true);
    finishRequests();
    EXPECT_EQ(requestsTo(kApplyStatus).size(), 2u);

    // The reply is changed before posting, so the reload brought by the submission shows status 1.
    replyJson(kApplyStatus, status(1));
    center.post("applySubmitComplete");
    finishRequests();
    EXPECT_EQ(requestsTo(kApplyStatus).size(), 3u);
    EXPECT_EQ(panel->lblIntroduce()->text(), "小编正在加速审核中，请耐心等待哦");

    // The weak pointer shows that once the panel is removed and reset, nothing else keeps it
    // alive.
    std::weak_ptr<QvApplyImpressView> weak = panel;
    panel->removeFromSuperview();
    panel.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(center.observerCount("applySubmitComplete"), submitObservers - 1);
    EXPECT_EQ(center.observerCount("loginStateChange"), loginObservers - 1);
    // After freeing, neither notification starts a request, so the count stays at 3.
    center.post("applySubmitComplete");
    center.post("loginStateChange", true);
    finishRequests();
    EXPECT_EQ(requestsTo(kApplyStatus).size(), 3u);
}

TEST_F(QvApplyImpressViewTest, TheButtonOpensTheQuestionnaire)
{
    auto panel = showPanel(status(2));
    // The status 2 button opens the questionnaire screen, seen as a RecordingQuestionnaire at the
    // top.
    driver.tap("重新申请");
    driver.settle();
    EXPECT_NE(dynamic_cast<RecordingQuestionnaire*>(driver.topScreen()), nullptr) << driver.dump();
}

// Each state drawn for a look by eye ($LUNAVY_SNAPSHOT_DIR).
TEST_F(QvApplyImpressViewTest, EachStateRenders)
{
    auto panel = showPanel(status(0));
    // The status 3 case gives only a title, with no image or address.
    const std::pair<const char*, std::string> states[] = {
        {"0", status(0)}, {"1", status(1)}, {"2", status(2)}, {"3", status(3, R"(,"title":"印象｜爱笑的产品经理")")}};
    for (const auto& [name, reply] : states) {
        answer(*panel, reply);
        // With the variable set, pictures are kept in that directory. Otherwise each one is
        // written to the temporary directory and deleted after it is checked.
        const char* dir = std::getenv("LUNAVY_SNAPSHOT_DIR");
        const std::string path =
            (dir ? std::string(dir) : std::filesystem::temp_directory_path().string()) + "/impression_panel_" + name + ".png";
        ASSERT_TRUE(ui::renderScreenToPng(path));
        auto picture = platform::Image::fromFile(path);
        ASSERT_TRUE(picture);
        // 750 pixels is twice the panel's 375-wide layout.
        EXPECT_EQ(picture->pixelWidth(), 750);
        if (!dir) {
            std::filesystem::remove(path);
        }
    }
}

}  // namespace
