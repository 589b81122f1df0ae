/*
 * Tests two questionnaire steps inside an opened questionnaire. The relationship step, never shown
 * by the walk itself, is built by calling currnView(5) directly. Its three choices set single to
 * "1", "2" or "0", mark the chosen button, and query members with that value into a strip whose
 * avatars open profiles. The photo step stacks picture cards 210 points apart with the add card
 * last. Its picker allows what is left of nine and hands pictures over on the main queue in the
 * order picked.
 */
#include <gtest/gtest.h>

#include "impressions/questionnaire/PhotoView.h"
#include "impressions/questionnaire/SingleView.h"
#include "platform/core/Json.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/MultiPhotoPicker.h"
#include "tests/impressions/questionnaire/ResumeTestSupport.h"

using platform::Json;
using resume_testing::ResumeTest;

namespace {

class SingleAndPhotoViewTest : public ResumeTest {
protected:
    // The relationship step as the questionnaire holds it (it never shows it by itself).
    std::shared_ptr<SingleView> showSingle(const Json& answers = Json::object())
    {
        // Opening at step 4 and then calling currnView(5) builds step 5 as the questionnaire
        // would. The answers are put into problem first, so a saved choice is applied when the
        // step shows.
        seed(answers, 4);
        openResume();
        screen->problem = answers;
        screen->currnView(5);
        finishRequests();
        auto step = screen->singleView();
        EXPECT_TRUE(step);
        return step;
    }
    std::shared_ptr<PhotoView> openPhotos()
    {
        seed(Json::object(), 13);
        openResume();
        return screen->selectPhotoView();
    }
    static std::vector<double> cardTops(PhotoView& view)
    {
        std::vector<double> tops;
        for (const auto& card : view.photoScrollView()->subviews()) {
            tops.push_back(card->frame().y());
        }
        return tops;
    }
    std::shared_ptr<ui::MultiPhotoPicker> tapAdd(PhotoView& view)
    {
        tapAddCard(view);
        return shownPicker();
    }
};

TEST_F(SingleAndPhotoViewTest, TheRelationshipStepMarksItsChoiceAndKeepsTheLastStrip)
{
    auto step = showSingle();
    ASSERT_TRUE(step);
    EXPECT_FALSE(step->single.has_value());
    // The member strip stays hidden until a choice has been made.
    EXPECT_TRUE(step->viewWithTag(SingleView::kStripAreaTag)->isHidden());

    driver.tap(*step->singleChooseBtn());
    finishRequests();
    EXPECT_EQ(step->single, "1");
    EXPECT_EQ(step->message()->text(), "咦？他们也是单身，你懂得...");
    EXPECT_EQ(step->singleChooseBtn()->imageForState(ui::ControlStateNormal),
              platform::Image::named("home_edit_check_selected"));
    EXPECT_EQ(step->lovingChooseBtn()->imageForState(ui::ControlStateNormal),
              platform::Image::named("home_edit_check"));
    // Each choice sends one query carrying only its single value.
    EXPECT_EQ(sentTo("impressApi/dynamicParamQuery", 0), (step_testing::Params{{"single", "1"}}));
    EXPECT_FALSE(step->viewWithTag(SingleView::kStripAreaTag)->isHidden());
    EXPECT_EQ(step->friendScrollView()->contentSize().width, 225);

    replyJson("impressApi/dynamicParamQuery", step_testing::membersReply(7, 0));
    driver.tap(*step->wantLoveChooseBtn());
    finishRequests();
    EXPECT_EQ(step->single, "2");
    EXPECT_EQ(sentTo("impressApi/dynamicParamQuery", 1), (step_testing::Params{{"single", "2"}}));
    EXPECT_EQ(step->friendList().size(), 3u);

    replyJson("impressApi/dynamicParamQuery", step_testing::membersReply(1, 4));
    driver.tap(*step->lovingChooseBtn());
    finishRequests();
    EXPECT_EQ(step->single, "0");
    EXPECT_EQ(step->message()->text(), "既然是有主的人了，那就多交些朋友吧");
    EXPECT_EQ(step->friendScrollView()->contentSize().width, 300);
    // The sixth subview of the strip is tapped through the handler directly.
    step->clickFriendHead(*std::dynamic_pointer_cast<ui::Control>(step->friendScrollView()->subviews()[5]));
    driver.settle();
    EXPECT_EQ(openedProfiles(), std::vector<std::string>{"20003"});
}

TEST_F(SingleAndPhotoViewTest, ASavedRelationshipIsChosenAgainWhenTheStepShows)
{
    auto step = showSingle(Json{{"single", "2"}});
    ASSERT_TRUE(step);
    EXPECT_EQ(step->single, "2");
    EXPECT_EQ(step->wantLoveChooseBtn()->imageForState(ui::ControlStateNormal),
              platform::Image::named("home_edit_check_selected"));
    EXPECT_EQ(sentTo("impressApi/dynamicParamQuery", 0), (step_testing::Params{{"single", "2"}}));
    EXPECT_EQ(counter(), "3/5");
}

TEST_F(SingleAndPhotoViewTest, TheCardsStack210PointsApartWithTheAddCardLast)
{
    auto view = openPhotos();
    ASSERT_TRUE(view);
    // With no pictures, the add card is the only card, at the top.
    EXPECT_EQ(cardTops(*view), std::vector<double>{0});
    EXPECT_EQ(view->top(), 76);
    EXPECT_EQ(view->photoScrollView()->frame().y(), PhotoView::kTopAnchor + 76);
    EXPECT_TRUE(driver.hasText("点击上传照片"));

    pickPictures({0, 1});
    EXPECT_EQ(cardTops(*view), (std::vector<double>{0, 210, 420}));
    // The view moves up as cards are added: it is 76 with one card and -42 with three.
    EXPECT_EQ(view->top(), -42);
    EXPECT_EQ(view->photoScrollView()->contentSize().height, 620);

    pickPictures({2, 3, 4});
    const auto third = view->imageList()[1];
    view->photoScrollView()->setContentOffset({0, 0});
    auto first = view->photoScrollView()->subviews()[0]->subviews().front();
    // The delete button sits in the card's top-right corner, and its tag is the picture's index.
    EXPECT_EQ(first->frame(), ui::Rect(270, 10, 30, 30));
    EXPECT_EQ(first->tag(), 0);
    driver.tap(*first);
    driver.settle();
    ASSERT_EQ(view->imageList().size(), 4u);
    // Deleting index 0 moves the former second picture to the front.
    EXPECT_EQ(view->imageList()[0], third);
    // The five cards are four pictures and the add card.
    EXPECT_EQ(cardTops(*view), (std::vector<double>{0, 210, 420, 630, 840}));
}

TEST_F(SingleAndPhotoViewTest, ThePickerAllowsWhatIsLeftOfNineAndNineOpenNoPicker)
{
    auto view = openPhotos();
    ASSERT_TRUE(view);
    auto picker = tapAdd(*view);
    ASSERT_TRUE(picker);
    // With no pictures chosen, the picker allows all nine. With five chosen, it allows four.
    EXPECT_EQ(picker->maximumNumberOfSelection, 9);
    EXPECT_EQ(picker->assetsFilter, ui::AssetsFilter::AllPhotos);
    EXPECT_FALSE(picker->showEmptyGroups);
    ASSERT_TRUE(picker->selectionFilter);
    picker->cancelPicking();
    driver.settle();

    pickPictures({0, 1, 2, 3, 4});
    picker = tapAdd(*view);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->maximumNumberOfSelection, 4);
    picker->cancelPicking();
    driver.settle();

    pickPictures({0, 1, 2, 3});
    ASSERT_EQ(view->imageList().size(), 9u);
    // The add card stays, but with nothing left to pick it opens nothing.
    EXPECT_EQ(cardTops(*view).back(), 9 * 210);
    EXPECT_FALSE(tapAdd(*view));
}

TEST_F(SingleAndPhotoViewTest, PickedPicturesArriveOnTheMainQueueInTheOrderPicked)
{
    auto view = openPhotos();
    ASSERT_TRUE(view);
    auto picker = tapAdd(*view);
    ASSERT_TRUE(picker);
    picker->toggleAsset(4);
    picker->toggleAsset(1);
    const auto library = ui::ImagePickerEnvironment::shared().libraryPictures();
    picker->finishPicking();
    // Made on another queue: nothing has joined the list yet.
    EXPECT_TRUE(view->imageList().empty());
    // waitFor polls until the main queue has added both pictures.
    ASSERT_TRUE(waitFor([&] { return view->imageList().size() == 2; }));
    // The order follows the toggles, 4 then 1, and not the library order.
    EXPECT_EQ(view->imageList()[0]->pixelWidth(), library[4]->pixelWidth());
    EXPECT_EQ(view->imageList()[0]->pixelAt(0, 0), library[4]->pixelAt(0, 0));
    EXPECT_EQ(view->imageList()[1]->pixelAt(0, 0), library[1]->pixelAt(0, 0));
}

TEST_F(SingleAndPhotoViewTest, ThePickerOffersEverythingButAShortVideo)
{
    ui::PhotoAsset photo;
    ui::PhotoAsset shortVideo;
    shortVideo.isVideo = true;
    shortVideo.duration = 4.9;
    ui::PhotoAsset video;
    video.isVideo = true;
    video.duration = 5;
    // The cutoff is at five seconds: a video shorter than 5 is refused, and one of exactly 5 is
    // offered.
    EXPECT_TRUE(PhotoView::acceptsAsset(photo));
    EXPECT_FALSE(PhotoView::acceptsAsset(shortVideo));
    EXPECT_TRUE(PhotoView::acceptsAsset(video));
}

}  // namespace
