// The older impression home: its three requests, the application state, the
// strip of applicants with their cards, the carousel and the switch to the
// discover feed.
#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/text/Localized.h"
#include "foundation/account/TvTools.h"
#include "impressions/QSResumeImpressionViewController.h"
#include "impressions/older/MoreContactsViewController.h"
#include "impressions/older/QSImpressionViewCell.h"
#include "impressions/older/QSImpressionViewController.h"
#include "platform/core/Json.h"
#include "platform/services/OutsideServices.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "tests/impressions/older/OlderImpressionSupport.h"

using namespace older_testing;
using platform::Json;
using testing_support::CannedReply;

namespace {

// The paths are bare. The handlers set with server().reply add the "/a2a/" prefix themselves,
// while replyJson and sentTo take these paths as they are.
const char* const kApplicants = "impressApi/i1/otherApplyUsers";
const char* const kCarousel = "impressApi/i1/index";
const char* const kState = "impressApi/applyStatus";

class QSImpressionViewControllerTest : public OlderImpressionTest {
protected:
    // openHome finishes requests, so the returned home has all three replies applied.
    std::shared_ptr<QSImpressionViewController> openHome()
    {
        auto home = std::make_shared<QSImpressionViewController>();
        pushScreen(home);
        return home;
    }
    // Starting the header's refresh sends the three requests again, and finishRequests completes
    // them before the test looks.
    void pullDown(QSImpressionViewController& home)
    {
        home.refreshHeader->startRefreshing();
        finishRequests();
    }
    // Layout first, so cells for visible items exist. For an item that is not on screen, the
    // data-source method is asked directly and builds a fresh card.
    std::shared_ptr<QSImpressionViewCell> cardAt(QSImpressionViewController& home, int item)
    {
        home.collectionView()->layoutIfNeeded();
        // The card on screen when there is one.
        if (auto shown = home.collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(item, 0))) {
            return std::dynamic_pointer_cast<QSImpressionViewCell>(shown);
        }
        return std::dynamic_pointer_cast<QSImpressionViewCell>(
            home.cellForItemAtIndexPath(*home.collectionView(), ui::IndexPath::forItem(item, 0)));
    }
    static std::vector<std::string> names(const std::vector<QSFriendInfoModelPtr>& records)
    {
        std::vector<std::string> out;
        for (const auto& record : records) {
            out.push_back(record->userName);
        }
        return out;
    }
};

TEST_F(QSImpressionViewControllerTest, TheThreeRequestsGoTogetherAndEachReplyIsAppliedWhenItComes)
{
    // Every order of the replies gives the same page.
    const std::vector<std::vector<double>> orders = {{0, 0.05, 0.1}, {0.1, 0.05, 0}, {0.05, 0.1, 0}, {0, 0.1, 0.05}};
    for (const auto& delays : orders) {
        // The trace value differs for each order: 0.5, 10.5, 6 and 1.
        SCOPED_TRACE(delays[0] * 100 + delays[1] * 10);
        // Clearing the recorded requests makes index 0 of sentTo belong to this round. The
        // carousels are cleared because each home makes its own.
        server().clearRequests();
        carousels.clear();
        auto applicants = CannedReply::json(applicantsReply(1, 5));
        applicants.delay = delays[0];
        auto carousel = CannedReply::json(applicantsReply(501, 3));
        carousel.delay = delays[1];
        auto state = CannedReply::json(R"({"code":1,"data":{"status":1}})");
        state.delay = delays[2];
        server().reply("POST", std::string("/a2a/") + kApplicants, applicants);
        server().reply("POST", std::string("/a2a/") + kCarousel, carousel);
        server().reply("POST", std::string("/a2a/") + kState, state);

        auto home = openHome();
        // Both lists ask for page 1 with 5 per page. The state request carries no parameters.
        EXPECT_EQ(sentTo(kApplicants, 0), (Params{{"page", "1"}, {"pageSize", "5"}}));
        EXPECT_EQ(sentTo(kCarousel, 0), (Params{{"page", "1"}, {"pageSize", "5"}}));
        EXPECT_EQ(sentTo(kState, 0), Params{});
        EXPECT_FALSE(home->refreshHeader->isRefreshing());
        ASSERT_TRUE(home->friendInfoDataArray);
        EXPECT_EQ(names(*home->friendInfoDataArray),
                  (std::vector<std::string>{"会员1", "会员2", "会员3", "会员4", "会员5"}));
        EXPECT_EQ(home->collectionView()->numberOfItemsInSection(0), 5);
        ASSERT_EQ(carousels.size(), 1u);
        EXPECT_TRUE(carousels[0]->isImpression);
        EXPECT_EQ(carousels[0]->repeatTime, 4);
        EXPECT_EQ(carousels[0]->frame(), ui::Rect(0, 0, 375, 216));
        ASSERT_EQ(carousels[0]->given.size(), 1u);
        EXPECT_EQ(names(carousels[0]->given[0]), (std::vector<std::string>{"会员501", "会员502", "会员503"}));
        // Status 1 shows the in-review text and hides the apply button.
        EXPECT_EQ(home->lblIntroduce()->text(), QSImpressionViewController::kInReviewText);
        EXPECT_TRUE(home->btnApply()->isHidden());
        // Popping to the root drops this home before the next order builds a new one.
        root->navigationController()->popToRootViewController(false);
        driver.settle();
    }
}

TEST_F(QSImpressionViewControllerTest, ThePageBeforeTheRepliesAndItsFixedLayout)
{
    // Replies held back, so the page shows as it is before them (any of the three ends the refresh).
    auto state = CannedReply::dropped();
    state.heldBack();
    server().reply("POST", std::string("/a2a/") + kState, state);
    auto applicants = CannedReply::json(R"({"code":1,"success":1,"data":[]})");
    applicants.heldBack();
    server().reply("POST", std::string("/a2a/") + kApplicants, applicants);
    server().reply("POST", std::string("/a2a/") + kCarousel, CannedReply::json(applicantsReply(501, 3)).heldBack());
    auto home = std::make_shared<QSImpressionViewController>();
    pushScreen(home, false);
    // Pushed without finishing, so the refresh started at build time is still running.
    EXPECT_TRUE(home->refreshHeader->isRefreshing()) << "the page loads as soon as it is built";
    EXPECT_FALSE(home->friendInfoDataArray);
    EXPECT_EQ(home->navigationItem().titleView(), home->segmentedControl());
    EXPECT_EQ(home->segmentedControl()->selectedSegmentIndex(), 0);
    // The width is 0, so the scroll view scrolls only vertically.
    EXPECT_EQ(home->impressionView()->contentSize(), (ui::Size{0, 657}));
    EXPECT_EQ(home->viewTop()->frame(), ui::Rect(0, 0, 375, 300));
    // viewBottom starts 10 points below viewTop's 300-point height.
    EXPECT_EQ(home->viewBottom()->frame(), ui::Rect(0, 310, 375, 233));
    EXPECT_EQ(home->lblIntroduce()->frame(), ui::Rect(20, 226, 335, 30));
    // The label spans 375 − 2 × 20 = 335. The button is centred, (375 − 74) / 2 = 150.5, and
    // starts 6 points below the label's bottom at 256.
    EXPECT_EQ(home->btnApply()->frame(), ui::Rect(150.5, 262, 74, 28));
    EXPECT_EQ(home->btnApply()->currentTitle(), "我要申请");
    // The more button ends at 359 and the strip at 366, inset 16 and 9 from the right.
    EXPECT_EQ(home->btnMore()->frame(), ui::Rect(315, 15.5, 44, 24));
    EXPECT_EQ(home->collectionView()->frame(), ui::Rect(9, 55, 357, 160));
    EXPECT_TRUE(home->viewSucceed()->isHidden());
    EXPECT_EQ(home->viewTop()->subviews().back(), home->viewSucceed()) << "the approved row lies on top";
    // The state reply is dropped, so it fails. Only one hint appears, and the first-application
    // text stays.
    server().releaseHeld();
    finishRequests();
    EXPECT_FALSE(home->refreshHeader->isRefreshing());
    EXPECT_EQ(driver.hints(), std::vector<std::string>{"网络错误"});
    EXPECT_EQ(home->lblIntroduce()->text(), QSImpressionViewController::kIntroduceText)
        << "the page keeps what it showed";
}

TEST_F(QSImpressionViewControllerTest, TheApplicationStateFollowsEveryStateReply)
{
    struct Case {
        std::string reply;
        double introduceTop;
        std::string introduce;
        bool buttonHidden;
        std::string buttonTitle;
        bool rowHidden;
    };
    const std::string kFirst = QSImpressionViewController::kIntroduceText;
    const std::string kReview = QSImpressionViewController::kInReviewText;
    const std::string kRefused = QSImpressionViewController::kRefusedText;
    // Applied one after another on one page: each state starts from the one before.
    const Case cases[] = {
        {R"({"code":1,"data":{"status":1}})", 243, kReview, true, "我要申请", true},
        {R"({"code":1,"data":{"status":0}})", 226, kFirst, false, "我要申请", true},
        {R"({"code":1,"data":{"status":2}})", 226, kRefused, false, "重新申请", true},
        {R"({"code":1,"data":{"status":3,"img":"http://img/own.png","title":"我的印象","url":"http://api.lunavy.app/files/own.html"}})",
         226, kRefused, false, "重新申请", false},
        // Another "code" leaves everything, the shown row too.
        {R"({"code":0,"message":"稍后再试","data":{"status":0}})", 226, kRefused, false, "重新申请", false},
        {R"({"code":1,"data":{"status":0}})", 226, kFirst, false, "我要申请", true},
        {R"({"code":1,"data":{"status":3,"title":"又一次"}})", 226, kFirst, false, "我要申请", false},
        // An unknown status and a state without its record only hide the row.
        {R"({"code":1,"data":{"status":9}})", 226, kFirst, false, "我要申请", true},
        {R"({"code":1,"data":{"status":1}})", 243, kReview, true, "我要申请", true},
        {R"({"code":1,"data":null})", 243, kReview, true, "我要申请", true},
        {R"({"code":"1","data":[1,2]})", 243, kReview, true, "我要申请", true},
        {R"([1,2,3])", 243, kReview, true, "我要申请", true},
    };
    // Before opening, the state is 0, so the first case starts from the first-application state.
    replyJson(kState, R"({"code":1,"data":{"status":0}})");
    auto home = openHome();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        replyJson(kState, c.reply);
        pullDown(*home);
        // The in-review state moves the label from 226 to 243, 17 points lower.
        EXPECT_DOUBLE_EQ(home->lblIntroduce()->top(), c.introduceTop);
        EXPECT_EQ(home->lblIntroduce()->text(), c.introduce);
        EXPECT_EQ(home->btnApply()->isHidden(), c.buttonHidden);
        EXPECT_EQ(home->btnApply()->currentTitle(), c.buttonTitle);
        // Only the label moves; the button's 262 is fixed at creation.
        EXPECT_DOUBLE_EQ(home->btnApply()->top(), 262) << "the button stays where it was made";
        EXPECT_EQ(home->viewSucceed()->isHidden(), c.rowHidden);
    }
    // One state request per case plus the one from opening: 12 + 1 = 13.
    EXPECT_EQ(requestsTo(kState).size(), std::size(cases) + 1);
}

TEST_F(QSImpressionViewControllerTest, TheApprovedRowShowsTheOwnImpressionAndOpensItsPage)
{
    replyJson(
        kState,
        R"({"code":1,"data":{"status":3,"img":"http://img/own.png","title":"我的印象","url":"http://api.lunavy.app/files/own.html"}})");
    auto home = openHome();
    ASSERT_FALSE(home->viewSucceed()->isHidden());
    EXPECT_EQ(home->lblSucceed->text(), "我的印象");
    EXPECT_EQ(home->urlSuccedStr, "http://api.lunavy.app/files/own.html");
    // The label starts 15 points after the 40-point image: 15 + 40 + 15 = 70.
    EXPECT_EQ(home->imgSucceedView->frame(), ui::Rect(15, 22, 40, 40));
    EXPECT_EQ(home->lblSucceed->frame(), ui::Rect(70, 32, 290, 20));
    // Tapping the title opens the resume page with the url from the reply.
    driver.tap("我的印象");
    driver.settle();
    auto* page = dynamic_cast<QSResumeImpressionViewController*>(driver.topScreen());
    ASSERT_NE(page, nullptr) << driver.dump();
    EXPECT_EQ(page->url, "http://api.lunavy.app/files/own.html");
}

TEST_F(QSImpressionViewControllerTest, AnApprovedStateWithoutItsEntriesShowsThePlaceholderAndOpensNothing)
{
    const std::string replies[] = {R"({"code":1,"data":{"status":3}})",
                                   R"({"code":1,"data":{"status":"3","img":null,"title":null,"url":null}})",
                                   R"({"code":1,"data":{"status":3,"img":7,"title":12,"url":""}})"};
    // Each reply gets its own home, which is popped at the end of the iteration.
    for (const auto& reply : replies) {
        SCOPED_TRACE(reply);
        replyJson(kState, reply);
        auto home = openHome();
        ASSERT_FALSE(home->viewSucceed()->isHidden());
        EXPECT_EQ(home->imgSucceedView->image()->name(), "AvatarPlaceHolder");
        // A numeric title is shown as its digits. A null or missing title gives an empty text.
        EXPECT_EQ(home->lblSucceed->text(), reply.find("12") != std::string::npos ? "12" : "");
        const size_t depth = driver.screenStack().size();
        driver.tap(*home->viewSucceed());
        driver.settle();
        EXPECT_EQ(driver.screenStack().size(), depth) << "there is no page to open";
        root->navigationController()->popToRootViewController(false);
        driver.settle();
    }
}

TEST_F(QSImpressionViewControllerTest, TheStripTakesAnyListTheReplyCarries)
{
    struct Case {
        std::string reply;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        // Neither "success" nor "code" is looked at.
        {Json{{"success", 0}, {"code", 0}, {"data", {applicantJson(7)}}}.dump(), {"会员7"}},
        {applicantsReply(1, 2), {"会员1", "会员2"}},
        // Without a list the strip empties.
        {R"({"success":1,"data":null})", {}},
        {applicantsReply(3, 1), {"会员3"}},
        {R"({"success":1,"data":{"userName":"x"}})", {}},
        {R"({"success":1,"data":[null, 5, {"userName":9,"userAge":31,"occupation":null}]})", {"9"}},
        {"[]", {}},
    };
    auto home = openHome();
    // The cases run in order on one page, and each pull-down replaces the strip.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        replyJson(kApplicants, c.reply);
        pullDown(*home);
        // The array is set even when the reply holds no list; it is then empty.
        ASSERT_TRUE(home->friendInfoDataArray);
        EXPECT_EQ(names(*home->friendInfoDataArray), c.names);
        EXPECT_EQ(home->collectionView()->numberOfItemsInSection(0), int(c.names.size()));
    }
    // The last card with numbers for texts shows them as texts.
    replyJson(kApplicants, R"({"data":[{"userName":9,"userAge":31,"occupation":null}]})");
    pullDown(*home);
    auto card = cardAt(*home, 0);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->lblName->text(), "9");
    EXPECT_EQ(card->lblAge->text(), "31岁");
    // Without an age the card shows no age at all.
    replyJson(kApplicants, R"({"data":[{"userName":"无龄"}]})");
    // A missing age leaves the label empty, without the suffix on its own.
    pullDown(*home);
    EXPECT_EQ(cardAt(*home, 0)->lblAge->text(), "");
}

TEST_F(QSImpressionViewControllerTest, TheCarouselIsGivenEveryListAndPagesOnlyWhileTheScreenShows)
{
    auto home = openHome();
    ASSERT_EQ(carousels.size(), 1u);
    auto& carousel = *carousels[0];
    EXPECT_EQ(carousel.superview(), home->viewTop().get());
    auto calls = carousel.calls;
    // The first load's start and stop may come in either order, so they are compared sorted.
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "stop"})) << "the first load stops it, showing starts it";

    carousel.calls.clear();
    replyJson(kCarousel, R"({"success":1,"data":null})");
    pullDown(*home);
    // A pull-down stops the carousel without starting it again while the screen stays shown.
    EXPECT_EQ(carousel.calls, std::vector<std::string>{"stop"});
    ASSERT_EQ(carousel.given.size(), 2u);
    EXPECT_TRUE(carousel.given[1].empty()) << "an empty list, which the carousel ignores";

    carousel.calls.clear();
    root->navigationController()->pushViewController(std::make_shared<ui::ViewController>(), false);
    driver.settle();
    // Covering the home stops the carousel. Uncovering it stops it and then starts it.
    EXPECT_EQ(carousel.calls, std::vector<std::string>{"stop"});
    root->navigationController()->popViewController(false);
    driver.settle();
    EXPECT_EQ(carousel.calls, (std::vector<std::string>{"stop", "start"}));
}

TEST_F(QSImpressionViewControllerTest, TheSwitchShowsTheFeedAndBackWithoutReloading)
{
    auto home = openHome();
    // The request count is taken after the first load, so any request the switching sends would
    // raise it.
    const size_t sent = server().requests().size();
    EXPECT_TRUE(feeds.empty()) << "the feed is made on the first switch";
    platform::AnalyticsClient::shared().events();
    const size_t logged = platform::AnalyticsClient::shared().events().size();

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        driver.tap("社区");
        driver.settle();
        ASSERT_EQ(feeds.size(), 1u);
        EXPECT_EQ(feeds[0]->parentViewController(), home.get());
        // Still 1 in the second round, so the same feed is reused and its view is built once.
        EXPECT_EQ(feeds[0]->loads, 1);
        EXPECT_EQ(feeds[0]->view()->superview(), home->view().get());
        EXPECT_EQ(home->impressionView()->superview(), nullptr);
        EXPECT_TRUE(driver.hasText("发现动态"));
        EXPECT_FALSE(driver.hasText("已申请的邻友们"));

        driver.tap("印象");
        driver.settle();
        EXPECT_EQ(feeds[0]->view()->superview(), nullptr);
        EXPECT_EQ(home->impressionView()->superview(), home->view().get());
        EXPECT_TRUE(driver.hasText("已申请的邻友们"));
        EXPECT_EQ(home->friendInfoDataArray->size(), 5u) << "the page is as it was";
    }
    EXPECT_EQ(server().requests().size(), sent) << "switching loads nothing";
    const auto events = platform::AnalyticsClient::shared().events();
    // Four events: one for each of the two taps in each of the two rounds. The first two are
    // checked.
    ASSERT_EQ(events.size(), logged + 4);
    EXPECT_EQ(events[logged], std::make_pair(std::string("home"), std::string("社区")));
    EXPECT_EQ(events[logged + 1], std::make_pair(std::string("impression"), std::string("印象")));
}

TEST_F(QSImpressionViewControllerTest, ABuddysCardOpensTheChatAndAStrangersAsksToBecomeFriends)
{
    // The buddy is made before the home opens, so the buddy state is known when the cards are
    // built.
    makeBuddy(kBuddyPomar);
    // The second pomar never becomes a buddy, so its card acts as a stranger's.
    replyJson(kApplicants, Json{{"data", {applicantJson(1, kBuddyPomar), applicantJson(2, "100003")}}}.dump());
    auto home = openHome();
    auto buddy = cardAt(*home, 0);
    auto stranger = cardAt(*home, 1);
    ASSERT_TRUE(buddy && stranger);
    EXPECT_EQ(buddy->addImgView->image()->name(), "home_sendmsg");
    EXPECT_EQ(stranger->addImgView->image()->name(), "home_add");
    EXPECT_EQ(buddy->photoImgView->image()->name(), "PlaceHolder");
    EXPECT_EQ(buddy->lblName->text(), "会员1");
    EXPECT_EQ(buddy->lblAge->text(), "21岁");
    EXPECT_EQ(buddy->bgView->layer().borderColor, platform::Color::rgb(202, 202, 202));

    driver.tap(*buddy->addImgView);
    driver.settle();
    ASSERT_EQ(chats.size(), 1u);
    EXPECT_EQ(driver.topScreen(), chats[0].get());
    // The chat is keyed by the hxKey, not by the pomar. The title comes from the user name, and
    // the card acts as the delegate.
    EXPECT_EQ(chats[0]->chatter, TvTools::GetHxKey(kBuddyPomar));
    EXPECT_FALSE(chats[0]->isGroup);
    EXPECT_EQ(chats[0]->title(), "会员1");
    EXPECT_EQ(chats[0]->pomar, kBuddyPomar);
    EXPECT_EQ(chats[0]->delegate.lock().get(), static_cast<ChatViewControllerDelegate*>(buddy.get()));
    root->navigationController()->popViewController(false);
    driver.settle();

    driver.tap(*stranger->addImgView);
    driver.settle();
    // A stranger's card pushes no chat. It shows a localized prompt instead, which is cancelled to
    // dismiss it.
    EXPECT_EQ(chats.size(), 1u);
    EXPECT_TRUE(driver.hasText(Localized("saySomething"))) << driver.dump();
    driver.tapAlertButton(Localized("cancel"));
    driver.settle();
}

TEST_F(QSImpressionViewControllerTest, ACardOpensItsImpressionInTheDetailPage)
{
    auto home = openHome();
    home->collectionView()->layoutIfNeeded();
    // Items are zero-based, so item 2 is the third applicant, id 3.
    home->didSelectItemAtIndexPath(*home->collectionView(), ui::IndexPath::forItem(2, 0));
    driver.settle();
    auto* detail = dynamic_cast<RecordingDetail*>(driver.topScreen());
    ASSERT_NE(detail, nullptr) << driver.dump();
    EXPECT_EQ(detail->type, 0);
    EXPECT_TRUE(detail->isImpression);
    ASSERT_TRUE(detail->model && detail->model->poMarUser);
    EXPECT_EQ(detail->model->ID, "3");
    EXPECT_EQ(detail->model->title, "印象3");
    EXPECT_EQ(detail->model->type, 10);
    EXPECT_EQ(detail->model->poMarUser->gender, 2);
    EXPECT_EQ(detail->model->poMarUser->ranking, 5);
    EXPECT_EQ(detail->model->poMarUser->signature, "职业3");
    EXPECT_EQ(detail->model->poMarUser->message, "备注3");
}

TEST_F(QSImpressionViewControllerTest, MoreOpensTheNeighbourListAndApplyTheQuestionnaire)
{
    auto home = openHome();
    driver.tap("我要申请");
    driver.settle();
    EXPECT_TRUE(dynamic_cast<impression_testing::RecordingQuestionnaire*>(driver.topScreen())) << driver.dump();
    root->navigationController()->popViewController(false);
    driver.settle();
    driver.tap("更多");
    // The neighbour list loads on arrival, so its requests are finished before it is inspected.
    finishRequests();
    auto* list = dynamic_cast<MoreContactsViewController*>(driver.topScreen());
    ASSERT_NE(list, nullptr) << driver.dump();
    EXPECT_EQ(list->title(), "邻友");
}

TEST_F(QSImpressionViewControllerTest, EveryFailedRequestShowsItsOwnHintAndThePageStays)
{
    auto home = openHome();
    for (const char* path : {kApplicants, kCarousel, kState}) {
        // All three endpoints fail on the next refresh.
        server().reply("POST", std::string("/a2a/") + path, CannedReply::dropped());
    }
    clearHints();
    home->refreshHeader->startRefreshing();
    driver.settle(0);
    ASSERT_TRUE(waitForTransfers());
    // Draining the loop lets the failure callbacks run before the hints are read.
    loop().runUntilIdle();
    // Three failures say the same: one hint, never three on top of each other.
    EXPECT_EQ(driver.hints(), std::vector<std::string>{"网络错误"});
    EXPECT_FALSE(home->refreshHeader->isRefreshing());
    // The strip keeps the five applicants from the first load.
    EXPECT_EQ(home->friendInfoDataArray->size(), 5u);
}

}  // namespace
