/*
 * Drives the impressions showcase header and its item card headlessly, on a host screen pushed
 * over the list fixture's root. The header tests open the gender drop-down from the function
 * button or the label, then check which titles it offers, where it hangs and that a choice changes
 * nothing; the create button must push the questionnaire whatever the apply status. The card tests
 * feed it parsed show items and tap like, comment and add-or-contact against canned server
 * replies. They check the counts, pictures and hints, and the item the card hands back to the host
 * through its reload closure. TearDown uninstalls the messaging bridge and releases the card,
 * head, host and comment screen before the base fixture's teardown runs.
 */
#include <gtest/gtest.h>

#include "foundation/menus/TvDropdownMenu.h"
#include "foundation/account/TvImBridge.h"
#include "foundation/menus/TvTitleMenuViewController.h"
#include "friends/records/ShowModel.h"
#include "impressions/showcase/ImpressionCell.h"
#include "impressions/showcase/ImpressionHeadView.h"
#include "platform/core/Json.h"
#include "platform/graphics/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "tests/impressions/list/ImpressionListSupport.h"

using impression_testing::ImpressionListTest;
using impression_testing::Params;
using impression_testing::RecordingQuestionnaire;
using testing_support::CannedReply;

namespace {

// The instant-messaging side as the card asks it: a fixed buddy list.
class FixedBuddies : public TvImBridge {
public:
    explicit FixedBuddies(std::vector<std::string> names) : names_(std::move(names)) {}
    // Every stored name becomes a buddy followed both ways, so a card whose item has that hxKey
    // counts as already a friend.
    std::vector<platform::ImBuddy> imBuddies() override
    {
        std::vector<platform::ImBuddy> buddies;
        for (const auto& name : names_) {
            buddies.emplace_back(name, platform::ImFollowStateFollowedBoth);
        }
        return buddies;
    }
    // No one is blocked and buddy requests report no error; block and unblock never call their
    // completion.
    std::vector<std::string> imBlockedNames() override { return {}; }
    std::string currentImAccountName() override { return "own"; }
    platform::ImErrorOpt sendImBuddyRequest(const std::string&, const std::string&) override { return {}; }
    void blockImBuddy(const std::string&, Completion) override {}
    void unblockImBuddy(const std::string&, Completion) override {}

private:
    std::vector<std::string> names_;
};

// The comment list as the card opens it.
struct RecordingComments : ui::ViewController, routes::ReplyViewController {
    std::string className() const override { return "RecordingComments"; }
    void setNewsId(const std::string& value) override { newsId = value; }
    void setReplytype(int64_t value) override { replytype = value; }
    std::string newsId;
    // Stays 0 until setReplytype is called.
    int64_t replytype = 0;
    bool replytypeSet = false;
};

// A host screen with a grid-like list of showcase items; reloadModel:index: puts an item back.
struct ShowcaseHost : ui::ViewController {
    std::string className() const override { return "ShowcaseHost"; }
    void reloadModel(const ShowModelPtr& model, const std::string& index)
    {
        calls.emplace_back(model, index);
        // The card reports its index as text; with index "3" and a four-slot showList, slot 3 is
        // replaced. std::stoi throws on text that is not a number.
        const int at = std::stoi(index);
        if (at >= 0 && size_t(at) < showList.size()) {
            showList[size_t(at)] = model;
        }
    }
    std::vector<ShowModelPtr> showList;
    std::vector<std::pair<ShowModelPtr, std::string>> calls;
};

// Items are parsed through ShowModel::fromJson, so the card sees them as the list builds them from
// the server's JSON.
ShowModelPtr showItem(const platform::Json& json)
{
    return ShowModel::fromJson(json);
}

// Every value is text, including star and replyTimes, so the like tests can feed non-numeric or
// empty counts; hxKey is "pomar" + id, which FixedBuddies matches against.
platform::Json itemJson(const std::string& id, const std::string& star)
{
    return {{"idStr", id},          {"userImg", "http://api.lunavy.app/pictures/show/" + id + ".png"},
            {"introduction", "介绍" + id}, {"star", star},
            {"replyTimes", "4"},    {"hxKey", "pomar" + id},
            {"userName", "会员" + id}};
}

// Gives an empty string when the button has no image for the normal state.
std::string imageName(const ui::Button& button)
{
    auto image = button.imageForState(ui::ControlStateNormal);
    return image ? image->name() : std::string();
}

class ShowcaseHeadAndCardTest : public ImpressionListTest {
protected:
    void SetUp() override
    {
        ImpressionListTest::SetUp();
        // Each build of the reply route makes a fresh RecordingComments and keeps it in
        // `comments`, so the test inspects the screen opened last.
        routes::fill<routes::ReplyViewController>([this] {
            comments = std::make_shared<RecordingComments>();
            return routes::made<routes::ReplyViewController>(comments);
        });
        host = std::make_shared<ShowcaseHost>();
        // Pushed without animation; settle lets the push complete before tests add views to the
        // host.
        root->navigationController()->pushViewController(host, false);
        driver.settle();
    }
    void TearDown() override
    {
        // Uninstalling first keeps a FixedBuddies installed by one test out of the next.
        TvImBridge::install(nullptr);
        card.reset();
        head.reset();
        host.reset();
        comments.reset();
        ImpressionListTest::TearDown();
    }
    // A card in the host's view, given the item as the host gives it.
    void showCard(const ShowModelPtr& item, int64_t index)
    {
        // Gives index + 1 empty slots so the slot at index exists; with index 3 the item sits in
        // slot 3 of four, where reloadModel can replace it.
        host->showList.assign(size_t(index) + 1, nullptr);
        host->showList[size_t(index)] = item;
        card = std::make_shared<ImpressionCell>(ui::Rect(5, 70, 179, 223));
        host->view()->addSubview(card);
        // The closure the card keeps holds the host weakly, so the card does not keep the host
        // alive; once the host is gone the reload is dropped.
        std::weak_ptr<ShowcaseHost> weak = host;
        card->setSuperObjc(host);
        card->setFucn([weak](const ShowModelPtr& model, const std::string& at) {
            if (auto screen = weak.lock()) {
                screen->reloadModel(model, at);
            }
        });
        // The card hands this index back, as text, through the closure.
        card->setIndex(index);
        card->setData(item);
        driver.settle();
    }
    // Tap, settle, let the request finish, settle again: the reply's effects on titles, pictures,
    // hints and host calls are only visible after the second settle.
    void like()
    {
        driver.tap(*card->praiseBtn);
        driver.settle();
        finishRequests();
        driver.settle();
    }
    void showHead()
    {
        // Full screen width, 261 high, just below the 64-point top.
        head = std::make_shared<ImpressionHeadView>(ui::Rect(0, 64, ui::Screen::bounds().width(), 261));
        host->view()->addSubview(head);
        driver.settle();
    }
    // Taps the function button and returns the open menu's content as the title list, or null when
    // no menu is open or its content is another controller.
    std::shared_ptr<TvTitleMenuViewController> openMenu()
    {
        driver.tap(*head->funcBtn);
        driver.settle();
        auto menu = head->openMenu();
        return menu ? std::dynamic_pointer_cast<TvTitleMenuViewController>(menu->contentController()) : nullptr;
    }

    std::shared_ptr<ShowcaseHost> host;
    std::shared_ptr<ImpressionCell> card;
    std::shared_ptr<ImpressionHeadView> head;
    std::shared_ptr<RecordingComments> comments;
};

TEST_F(ShowcaseHeadAndCardTest, TheMenuOffersTheOptionsBesidesTheShownOne)
{
    showHead();
    // The header starts with the three gender titles in this order.
    EXPECT_EQ(head->menuTitleArr, (std::vector<std::string>{"性别不限", "只看女生", "只看男生"}));
    struct Case {
        const char* shown;
        std::vector<std::string> offered;
    };
    // The shown title is left out of the offered list; a title that is none of the three, or an
    // empty one, leaves all three offered.
    const Case cases[] = {{"性别不限", {"只看女生", "只看男生"}},
                          {"只看女生", {"性别不限", "只看男生"}},
                          {"只看男生", {"性别不限", "只看女生"}},
                          {"看谁都行", {"性别不限", "只看女生", "只看男生"}},
                          {"", {"性别不限", "只看女生", "只看男生"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        head->genderChoosenLabel->setText(c.shown);
        auto list = openMenu();
        ASSERT_NE(list, nullptr) << driver.dump();
        EXPECT_EQ(list->titleDataSourceArr, c.offered);
        // The menu is fetched again to dismiss it; advance(1) lets the dismissal finish before the
        // next case opens a new menu.
        auto menu = head->openMenu();
        menu->dismiss();
        driver.advance(1);
        driver.settle();
    }
}

TEST_F(ShowcaseHeadAndCardTest, TheMenuHangsAtTheRightUnderTheButtonAndAChoiceChangesNothing)
{
    showHead();
    unsigned blockCalls = 0;
    head->setBlock([&](unsigned) { ++blockCalls; });
    auto list = openMenu();
    ASSERT_NE(list, nullptr);
    auto menu = head->openMenu();
    // The orientation value is only compared, not interpreted here.
    EXPECT_EQ(menu->orendation(), 2u);
    ASSERT_NE(menu->backGroundImage(), nullptr);
    EXPECT_EQ(menu->backGroundImage()->name(), "home_dropdown_popup");
    EXPECT_EQ(menu->fromView(), head->funcBtn.get());
    EXPECT_EQ(list->view()->frame().size, (ui::Size{100, 100}));
    EXPECT_EQ(list->myMenuTitleBlock, nullptr) << "no row handler";
    const auto container = menu->containerView();
    // The container's right edge sits 4 points in from the screen's right edge; on a 375-wide
    // screen maxX is about 371.
    EXPECT_NEAR(container->frame().maxX(), ui::Screen::bounds().width() - 4, 0.5) << driver.dump();

    // Choosing a row closes the menu, yet the label keeps its default and the block given to
    // setBlock is never called.
    driver.tap(*driver.find("只看男生"));
    driver.advance(1);
    driver.settle();
    EXPECT_EQ(menu->superview(), nullptr) << "the menu closed";
    EXPECT_EQ(head->genderChoosenLabel->text(), "性别不限");
    EXPECT_EQ(blockCalls, 0u);

    // The label opens the menu too.
    driver.tap(*head->genderChoosenLabel);
    driver.settle();
    ASSERT_NE(head->openMenu(), nullptr);
    // Tapping the label opens a new menu instance rather than reusing the closed one.
    EXPECT_NE(head->openMenu(), menu);
    EXPECT_NE(head->openMenu()->superview(), nullptr);
}

TEST_F(ShowcaseHeadAndCardTest, TheHeaderShowsItsThemeAndTheApplyButtonAlwaysPushesTheQuestionnaire)
{
    showHead();
    ASSERT_NE(head->ThemeImageView->image(), nullptr);
    EXPECT_EQ(head->ThemeImageView->image()->name(), "home_bg");
    EXPECT_EQ(head->ThemeImageView->contentMode(), platform::ContentMode::AspectFill);
    EXPECT_TRUE(head->ThemeImageView->clipsToBounds());
    EXPECT_EQ(head->markLabel->backgroundColor(), platform::Color::rgb(86, 208, 235));
    EXPECT_EQ(head->markLabel->cornerRadius(), 5);
    EXPECT_TRUE(head->genderChoosenLabel->isUserInteractionEnabled());

    // Whatever status the apply-status reply would carry, the create button pushes the
    // questionnaire and no apply-status request goes out.
    for (const char* status : {"0", "1", "3"}) {
        SCOPED_TRACE(status);
        replyJson("impressApi/applyStatus", std::string(R"({"code":1,"data":{"status":)") + status + "}}");
        driver.tap(*head->createrButton);
        driver.settle();
        EXPECT_NE(dynamic_cast<RecordingQuestionnaire*>(driver.topScreen()), nullptr) << driver.dump();
        EXPECT_TRUE(requestsTo("impressApi/applyStatus").empty()) << "no state check";
        // Popping back to the host makes each status start from the same stack.
        host->navigationController()->popToViewController(host.get(), false);
        driver.settle();
    }
}

TEST_F(ShowcaseHeadAndCardTest, TheCardShowsItsItemAndANullItemKeepsIt)
{
    auto item = showItem(itemJson("31", "23"));
    showCard(item, 2);
    EXPECT_EQ(card->data, item);
    EXPECT_EQ(card->userImageView->imageURL(), "http://api.lunavy.app/pictures/show/31.png");
    EXPECT_EQ(card->introLabel->text(), "介绍31");
    EXPECT_EQ(card->praiseBtn->currentTitle(), "23");
    EXPECT_EQ(card->commentBtn->currentTitle(), "4");
    EXPECT_EQ(imageName(*card->praiseBtn), "home_like");
    EXPECT_EQ(imageName(*card->commentBtn), "home_comment");
    EXPECT_EQ(imageName(*card->addOrContactBtn), "home_add");
    EXPECT_EQ(card->introLabel->font().size, 14);

    // A null item is ignored: the card keeps its previous data and texts.
    card->setData(nullptr);
    EXPECT_EQ(card->data, item);
    EXPECT_EQ(card->introLabel->text(), "介绍31");

    // An item whose fields are missing shows empty texts.
    auto bare = showItem(platform::Json::object());
    ASSERT_NE(bare, nullptr);
    card->setData(bare);
    EXPECT_EQ(card->introLabel->text(), "");
    EXPECT_EQ(card->praiseBtn->currentTitle(), "");
}

TEST_F(ShowcaseHeadAndCardTest, ABuddysCardShowsTheMessagePictureAndStillStartsTheAddFriendFlow)
{
    // "pomar31" matches item 31's hxKey, so that card treats its user as a buddy.
    TvImBridge::install(std::make_shared<FixedBuddies>(std::vector<std::string>{"pomar31"}));
    showCard(showItem(itemJson("31", "2")), 0);
    EXPECT_EQ(imageName(*card->addOrContactBtn), "home_sendmsg");
    driver.tap(*card->addOrContactBtn);
    driver.settle();
    // On a buddy's card the tap does not open a chat; it shows an alert naming the user as already
    // a friend.
    EXPECT_TRUE(driver.hasText("会员31已经是你的好友了")) << driver.dump();

    driver.tapAlertButton("确定");
    driver.settle();

    // Not a buddy: the add-friend picture, and the request's message prompt.
    card->setData(showItem(itemJson("32", "2")));
    EXPECT_EQ(imageName(*card->addOrContactBtn), "home_add");
    driver.tap(*card->addOrContactBtn);
    driver.settle();
    EXPECT_TRUE(driver.hasText("说点什么吧")) << driver.dump();
}

TEST_F(ShowcaseHeadAndCardTest, ASuccessfulLikeRaisesTheCountAndGivesTheItemBackToTheHost)
{
    struct Case {
        const char* star;
        const char* raised;
        const char* twice;
    };
    // The count is the star value plus one: "23" gives "24", then "25"; a non-numeric or empty
    // star counts as 0, giving "1" and then "2".
    const Case cases[] = {{"23", "24", "25"}, {"不详", "1", "2"}, {"", "1", "2"}};
    // One canned reply serves every case and both likes in each.
    replyJson("news/star", R"({"success":1,"code":1,"message":""})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.star);
        // Cleared per case so the request count covers only this case's likes.
        server().clearRequests();
        auto item = showItem(itemJson("31", c.star));
        showCard(item, 3);
        like();
        ASSERT_EQ(requestsTo("news/star").size(), 1u);
        EXPECT_EQ(sentTo("news/star", 0), (Params{{"id", "31"}}));
        EXPECT_EQ(item->star, c.raised);
        EXPECT_EQ(card->praiseBtn->currentTitle(), c.raised);
        EXPECT_EQ(imageName(*card->praiseBtn), "home_like_selected");
        ASSERT_FALSE(host->calls.empty());
        EXPECT_EQ(host->calls.back().first, item);
        EXPECT_EQ(host->calls.back().second, "3");
        EXPECT_EQ(host->showList[3], item);
        EXPECT_EQ(hints(), std::vector<std::string>{"点赞成功"});
        clearHints();
        like();
        // The card keeps no liked state: a second tap sends another request and raises the count
        // again.
        EXPECT_EQ(requestsTo("news/star").size(), 2u) << "every tap likes again";
        EXPECT_EQ(card->praiseBtn->currentTitle(), c.twice);
        clearHints();
        // The card is taken out and the calls cleared so the next case's card and calls stand
        // alone.
        card->removeFromSuperview();
        host->calls.clear();
    }
}

TEST_F(ShowcaseHeadAndCardTest, ALikeAnsweredAfterTheCardMovedOnCountsForTheLikedItem)
{
    auto liked = showItem(itemJson("31", "7"));
    showCard(liked, 1);
    // Held back so the answer arrives only after the card has been given another item.
    server().reply("POST", "/a2a/news/star", CannedReply::json(R"({"success":1})").heldBack());
    driver.tap(*card->praiseBtn);
    driver.settle(0);
    // The host hands the card another item before the answer arrives.
    auto next = showItem(itemJson("40", "3"));
    card->setIndex(5);
    card->setData(next);
    server().releaseHeld();
    finishRequests();
    driver.settle();
    // The like counts on the item that was tapped, 7 to 8, and the host gets that item with the
    // index of the tap ("1"), not the later 5, while the card keeps showing the new item's count.
    EXPECT_EQ(liked->star, "8");
    EXPECT_EQ(next->star, "3");
    EXPECT_EQ(card->praiseBtn->currentTitle(), "3") << "the card shows its own item's count";
    ASSERT_EQ(host->calls.size(), 1u);
    EXPECT_EQ(host->calls[0].first, liked);
    EXPECT_EQ(host->calls[0].second, "1");
}

TEST_F(ShowcaseHeadAndCardTest, RefusedAndFailedLikesLeaveTheCount)
{
    struct Case {
        const char* name;
        CannedReply reply;
        std::vector<std::string> hints;
    };
    // A success value other than the number 1, even the text "2", is a refusal that shows the
    // server's message; an HTTP error, a dropped connection or unparsable JSON shows the generic
    // network hint.
    const Case cases[] = {
        {"refused", CannedReply::json(R"({"success":0,"message":"已经赞过了"})"), {"已经赞过了"}},
        {"success as text", CannedReply::json(R"({"success":"2","message":"不行"})"), {"不行"}},
        {"server error", CannedReply::failure(500), {"网络错误"}},
        {"dropped", CannedReply::dropped(), {"网络错误"}},
        {"not JSON", CannedReply::malformedJson(), {"网络错误"}},
    };
    auto item = showItem(itemJson("8", "5"));
    showCard(item, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().reply("POST", "/a2a/news/star", c.reply);
        like();
        EXPECT_EQ(hints(), c.hints);
        EXPECT_EQ(item->star, "5");
        EXPECT_EQ(card->praiseBtn->currentTitle(), "5");
        EXPECT_EQ(imageName(*card->praiseBtn), "home_like");
        // No failure hands the item back to the host.
        EXPECT_TRUE(host->calls.empty());
        clearHints();
    }
}

TEST_F(ShowcaseHeadAndCardTest, ReplyShapesThatAreNotDictionariesCrashNothing)
{
    auto item = showItem(itemJson("8", "5"));
    showCard(item, 0);
    // A null body, an array, a string or a null success field leaves the count alone and raises
    // nothing.
    for (const char* reply : {"null", "[1,2]", R"("ok")", R"({"success":null})"}) {
        SCOPED_TRACE(reply);
        replyJson("news/star", reply);
        like();
        EXPECT_EQ(item->star, "5");
        clearHints();
    }
    // A card without an item sends nothing.
    auto empty = std::make_shared<ImpressionCell>();
    host->view()->addSubview(empty);
    empty->praiseBtnClicked();
    empty->commentBtnClicked();
    empty->addOrContactBtnClicked();
    driver.settle();
    // Still the four requests the loop sent: the three actions on the item-less card sent none.
    EXPECT_EQ(requestsTo("news/star").size(), 4u);
}

TEST_F(ShowcaseHeadAndCardTest, TheCommentsOpenAsNewsCommentsOfTheItem)
{
    showCard(showItem(itemJson("31", "2")), 0);
    driver.tap(*card->commentBtn);
    driver.settle();
    ASSERT_NE(comments, nullptr);
    EXPECT_EQ(driver.topScreen(), comments.get());
    EXPECT_EQ(comments->title(), "查看评论");
    EXPECT_EQ(comments->newsId, "31");
    // The card opens the comments as news comments, reply type 0, with the item's idStr as the
    // news id.
    EXPECT_EQ(comments->replytype, 0);
}

}  // namespace
