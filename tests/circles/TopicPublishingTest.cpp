/*
 * Drives the topic composer screen end to end through the ComposeTest fixture and its fake server.
 * SetUp stores a user, fixes a 320 by 568 screen and shows a plain opener screen in a tab.
 * openComposer then presents or pushes a PostTopicViewController from that opener and keeps it in
 * composer, so every helper that reads composer needs that call first. Tests type, pick or take
 * photos by tapping tiles, and answer the upload and publish endpoints with canned replies. They
 * then check the enabled state, hints, HUD label, grid order and sent parameters. blockCalls
 * records each value passed to the composer's completion block.
 */
#include <gtest/gtest.h>

#include "circles/compose/ImageDetailViewController.h"
#include "circles/compose/PostTopicViewController.h"
#include "circles/compose/WJPostDropdownMenuWithTitleVC.h"
#include "foundation/menus/TvDropdownMenu.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/screens/BaseViewController.h"
#include "foundation/screens/NqNavigationController.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/LoadingOverlay.h"
#include "platform/ui/Window.h"
#include "tests/circles/ComposeTest.h"

using namespace forum_testing;

namespace {

// Section titles given to a presented composer; row 0 goes with the forumType 10 set by
// openComposer, and the picker test expects row 4 to lead to forumType 14.
const std::vector<std::string> kFiveSections = {"你的月亮我的心", "恋爱羞羞事", "约会必杀技", "主要看颜值", "恋爱直播间"};

class TopicPublishingTest : public ComposeTest {
protected:
    void SetUp() override
    {
        ComposeTest::SetUp();
        storeUser(1);
        // Bounds are set before the window copies them; the grid positions and the dropdown sizes
        // expected below depend on this 320-point width.
        ui::Screen::setBounds({0, 0, 320, 568});
        window->setFrame(ui::Screen::bounds());
        opener = std::make_shared<BaseViewController>();
        showInTab(opener);
    }
    void TearDown() override
    {
        // setJpegEncoder is a static setter, so the encoder replaced in the eight MiB test would
        // otherwise stay in place for every later test.
        TvHttpTool::setJpegEncoder(nullptr);
        ComposeTest::TearDown();
    }
    // Opened as the forum tab opens it (presented, with the section row) or
    // as a section list does (pushed, section 12).
    std::shared_ptr<PostTopicViewController> openComposer(uint64_t mode = 0)
    {
        auto screen = std::make_shared<PostTopicViewController>();
        screen->postViewVC = mode;
        // Mode 0 stands for the forum tab and gets forumType 10; any other mode gets 12, which the
        // pushed test expects to be sent unchanged.
        screen->forumType = mode == 0 ? 10 : 12;
        screen->mostImgsCount = 6;
        if (mode == 0) {
            screen->menuTitleArr = kFiveSections;
        }
        // Captures the fixture, so a block call after the fixture is gone would write to freed
        // memory; the tests wait for it inside the test body.
        screen->block = [this](bool done) { blockCalls.push_back(done); };
        if (mode == 0) {
            // Presenting wraps the composer in a navigation controller, while pushing needs the
            // opener's own navigation controller from showInTab to be non-null.
            opener->presentViewController(NqNavigationController::create(screen), true);
        } else {
            opener->navigationController()->pushViewController(screen, true);
        }
        // Lets the present or push animation finish so the composer's views exist and are laid out
        // before the tests read them.
        driver.settle();
        composer = screen;
        return screen;
    }
    // The last element of array_imvs is treated as the add tile; grid() leaves it out.
    ui::View& addTile() { return *composer->array_imvs.back(); }
    void fill(const std::string& title, const std::string& text)
    {
        driver.type(*composer->titleField, title);
        driver.type(*composer->textView_content, text);
        driver.settle();
    }
    // Publishing is judged only by the bar item's enabled state, which the composer recomputes on
    // text changes.
    bool canPublish() const { return composer->postItem->isEnabled(); }
    void tapPublish()
    {
        driver.tap("发布");
        // The tests read the HUD right after this returns, before they wait for transfers.
        driver.settle(0);
    }
    std::string hudText() const
    {
        auto hud = HUD(*composer);
        // Returns "" both when no HUD exists and when it is hidden, so "" means no visible
        // indicator.
        return hud && hud->isShowing() ? hud->labelText() : "";
    }
    std::vector<std::string> grid()
    {
        std::vector<platform::ImagePtr> shown;
        // i + 1 < size skips the add tile, and hidden tiles are skipped as well; library picks
        // show as "L<index>" and camera shots by the name given to takePhoto.
        for (size_t i = 0; i + 1 < composer->array_imvs.size(); ++i) {
            if (!composer->array_imvs[i]->isHidden()) {
                shown.push_back(composer->array_imvs[i]->image());
            }
        }
        return namesOfImages(shown);
    }

    std::shared_ptr<BaseViewController> opener;
    std::shared_ptr<PostTopicViewController> composer;
    std::vector<bool> blockCalls;
};

TEST_F(TopicPublishingTest, PublishWaitsForATitleAndARealText)
{
    openComposer();
    // The placeholder sits in the text view as real text but counts as zero characters, so the
    // counter reads 0/1000 and publish stays off.
    EXPECT_EQ(composer->textView_content->text(), "这一刻想和你们分享...");
    EXPECT_EQ(composer->label_num->text(), "0/1000");
    EXPECT_FALSE(canPublish());
    EXPECT_EQ(composer->titleField->placeholder(), "标题（必填，小于30字)");
    EXPECT_EQ(composer->titleField->placeholderColor(), platform::Color::rgb(161, 161, 161));
    EXPECT_DOUBLE_EQ(composer->titleField->placeholderFont().size, 16);

    // A title alone: the text still shows the placeholder text.
    driver.type(*composer->titleField, "周末去哪");
    EXPECT_FALSE(canPublish());
    driver.type(*composer->textView_content, "爬山");
    EXPECT_TRUE(canPublish());
    // Two Chinese characters count as 2 toward the 1000 limit.
    EXPECT_EQ(composer->label_num->text(), "2/1000");
    // The title emptied: disabled again; refilled: enabled.
    driver.clearText(*composer->titleField);
    EXPECT_FALSE(canPublish());
    driver.type(*composer->titleField, "周末");
    EXPECT_TRUE(canPublish());
    // The text emptied, then left: the placeholder text comes back.
    driver.clearText(*composer->textView_content);
    EXPECT_FALSE(canPublish());
    // Leaving an empty text view restores the placeholder; textChanged is then called directly so
    // the publish check runs again while the placeholder is shown.
    composer->textView_content->resignFirstResponder();
    EXPECT_EQ(composer->textView_content->text(), "这一刻想和你们分享...");
    composer->textChanged();
    EXPECT_FALSE(canPublish());

    // Spaces, line breaks or invisible characters alone make no title and no text: nothing goes out.
    struct Blank {
        std::string title;
        std::string text;
    };
    // Covers ASCII spaces, newlines, right-to-left and left-to-right marks, the ideographic space,
    // the word joiner, a tab and the line separator, in both the title and the text.
    const Blank blanks[] = {{"   ", "爬山"}, {"周末", " \n "}, {"\u200F\u200E\u200F", "爬山"}, {"周末", "\u3000\u2060"},
                            {"\t", "\u2028"}};
    for (const auto& b : blanks) {
        SCOPED_TRACE("[" + b.title + "] [" + b.text + "]");
        driver.clearText(*composer->titleField);
        driver.type(*composer->titleField, b.title);
        driver.clearText(*composer->textView_content);
        driver.type(*composer->textView_content, b.text);
        EXPECT_FALSE(canPublish());
        // postTopic is called directly, past the disabled button, to show that the method itself
        // refuses to send blank input.
        composer->postTopic();
        driver.settle();
        EXPECT_TRUE(requestsTo("forum/publish").empty());
        EXPECT_FALSE(canPublish());
    }
}

TEST_F(TopicPublishingTest, TheTitleKeepsThirtyWholeCharactersOnceCompositionEnds)
{
    openComposer();
    auto& field = *composer->titleField;
    struct Case {
        const char* name;
        std::string before;
        std::string pasted;
        std::string after;
    };
    const std::string twentyNine(29, 'a');
    // The emoji case shows that characters are counted whole: 29 a's plus the emoji make 30, so
    // the emoji is kept even though it is two UTF-16 units, and the x is dropped.
    const Case cases[] = {
        {"a pasted 35-character title", "", std::string(35, 'b'), std::string(30, 'b')},
        {"an emoji straddling the limit stays whole", twentyNine, "😀x", twentyNine + "😀"},
        {"Chinese past the limit", twentyNine, "你好", twentyNine + "你"},
        {"exactly thirty", twentyNine, "z", twentyNine + "z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        field.setText(c.before);
        driver.type(field, "");
        field.insertText(c.pasted);
        EXPECT_EQ(field.text(), c.after);
    }

    // Pinyin: nothing is cut while the syllables are marked, the committed text is.
    ui::Keyboard::shared().setInputLanguage("zh-Hans");
    // 28 a's plus the six marked characters make 34, yet nothing is cut; the commit gives 31
    // characters, and the third is dropped so the result is 28 + 2 = 30.
    field.setText(std::string(28, 'a'));
    field.setMarkedText("ni hao");
    EXPECT_EQ(field.text(), std::string(28, 'a') + "ni hao");
    field.commitMarkedText("你好吗");
    EXPECT_EQ(field.text(), std::string(28, 'a') + "你好");
}

TEST_F(TopicPublishingTest, TheTextStopsAtAThousandAndCanAlwaysBeShortened)
{
    openComposer();
    driver.type(*composer->titleField, "标题");
    auto& text = *composer->textView_content;
    driver.type(text, "");
    EXPECT_EQ(text.text(), "");

    // A paste past 1000 keeps the whole characters that fit.
    EXPECT_FALSE(text.insertText(std::string(1001, 'x')));
    EXPECT_EQ(text.text(), std::string(1000, 'x'));
    EXPECT_EQ(composer->label_num->text(), "1000/1000");
    // A cut paste leaves the keyboard up, so the user can go on editing.
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());
    EXPECT_FALSE(text.insertText("y"));
    EXPECT_EQ(text.text(), std::string(1000, 'x'));

    // A face from the panel counts as the one character it is, as typing
    // counts: at 1000 characters it is refused with the hint; at 999 it fills
    // the text (1001 units).
    text.setText(std::string(1000, 'x'));
    auto bar = composer->emojiToolBar();
    const std::string face = bar->emojiChangeView()->faceView->faces()[0];
    // The face is two UTF-16 units; at 999 characters it fits as the 1000th character while the
    // text holds 1001 units.
    ASSERT_EQ(ui::utf16Length(face), 2u);
    clearHints();
    bar->selectedQSEmojiChangeFaceView(&face, false);
    EXPECT_EQ(text.text(), std::string(1000, 'x'));
    EXPECT_EQ(hints(), std::vector<std::string>{"最多只能输入1000字"});
    clearHints();
    text.setText(std::string(999, 'x'));
    bar->selectedQSEmojiChangeFaceView(&face, false);
    EXPECT_EQ(text.text(), std::string(999, 'x') + face);
    EXPECT_TRUE(hints().empty());
    // At 1000 characters counted whole, even a single typed letter is refused.
    EXPECT_FALSE(text.insertText("y"));
    // The counter follows the next typed change: deleting takes the whole face.
    EXPECT_TRUE(text.deleteBackward());
    EXPECT_EQ(composer->label_num->text(), "999/1000");
    EXPECT_TRUE(canPublish());
}

TEST_F(TopicPublishingTest, TheGridGrowsRowByRowUpToTheMaximum)
{
    openComposer();
    // A 320 by 568 screen: tiles of 70, columns from 13.33 every 76.67, rows at 13.31, 92.19, 171.06.
    struct Row {
        size_t photos;
        double addX, addY;
        bool addHidden;
        double area, grid;
    };
    // Column x values are 13.33 + 76.67 × column, so column 1 is 90 and column 3 is 243.33.
    const double c[] = {13.3333333, 90, 166.6666667, 243.3333333};
    // With the fifth photo the add tile wraps to row 1 and the grid grows from 88.64 to 171.95. At
    // six photos the tile moves to row 2, column 2, but it is hidden, so the area stays 205.675
    // high with no third row.
    const Row rows[] = {
        {0, c[0], 13.3125, false, 116.2625, 82.5375},  {1, c[1], 13.3125, false, 126.8, 88.6375},
        {2, c[2], 13.3125, false, 126.8, 88.6375},     {3, c[3], 13.3125, false, 126.8, 88.6375},
        {4, c[0], 92.1875, false, 205.675, 171.95},    {5, c[1], 92.1875, false, 205.675, 167.5125},
        {6, c[2], 171.0625, true, 205.675, 167.5125},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.photos);
        if (row.photos > 0) {
            pickFromLibrary(addTile(), {row.photos - 1});
        } else {
            // With no photo to pick, updateImage is called directly so the empty grid is laid out
            // once.
            composer->updateImage();
        }
        EXPECT_NEAR(addTile().x(), row.addX, 1e-6);
        EXPECT_NEAR(addTile().y(), row.addY, 1e-6);
        EXPECT_EQ(addTile().isHidden(), row.addHidden);
        EXPECT_NEAR(composer->view_bottom_bg->height(), row.area, 1e-6);
        EXPECT_NEAR(composer->scv_imvs->height(), row.grid, 1e-6);
        EXPECT_NEAR(composer->line->y(), row.grid + 5, 1e-6);
        driver.settle();
        // The anonymous row is checked only after settle, 10 points below the photo area, because
        // it moves after the grid changes.
        EXPECT_NEAR(composer->anonymousView->y(), composer->view_bottom_bg->bottom() + 10, 1e-6);
    }
    // The fifth photo stands in row 1, column 0.
    EXPECT_NEAR(composer->array_imvs[4]->y(), 92.1875, 1e-6);
    EXPECT_NEAR(composer->array_imvs[4]->x(), c[0], 1e-6);

    // Deleting one in the preview brings the add tile back at row 1, column 1.
    driver.tap(*composer->array_imvs[5]);
    driver.settle();
    auto* preview = dynamic_cast<ImageDetailViewController*>(driver.topScreen());
    ASSERT_TRUE(preview);
    // The preview title counts the tapped photo among all photos: index 5 of six gives "6/6".
    EXPECT_EQ(preview->title(), "6/6");
    preview->deletePhoto();
    driver.pressBack();
    driver.settle();
    EXPECT_FALSE(addTile().isHidden());
    EXPECT_NEAR(addTile().x(), c[1], 1e-6);
    EXPECT_NEAR(addTile().y(), 92.1875, 1e-6);
    EXPECT_EQ(grid(), (std::vector<std::string>{"L0", "L1", "L2", "L3", "L4"}));

    // Beyond the maximum the grid takes a third row.
    const auto over = topic_grid::layoutFor(7, 6, 320, 568);
    EXPECT_TRUE(over.addTileHidden);
    EXPECT_NEAR(over.photoAreaHeight, 285.675, 1e-6);
    EXPECT_NEAR(over.gridHeight, 257.5125, 1e-6);
}

TEST_F(TopicPublishingTest, TheLatestSourceComesLastAndThePickerOffersWhatIsLeft)
{
    openComposer();
    pickFromLibrary(addTile(), {0, 1, 2});
    // The camera was the latest source, so C0 goes after the three library photos.
    takePhoto(addTile(), "C0");
    EXPECT_EQ(grid(), (std::vector<std::string>{"L0", "L1", "L2", "C0"}));
    EXPECT_TRUE(composer->array_photoFromCamera[0]->isSelected);

    auto picker = openLibrary(addTile());
    ASSERT_TRUE(picker);
    // The picker offers only what is left: 6 − 4 = 2.
    EXPECT_EQ(picker->maximumNumberOfSelection, 2);
    picker->toggleAsset(3);
    picker->finishPicking();
    driver.settle();
    // The picked asset is loaded on the global queue; the second settle applies the result once
    // that queue is idle.
    platform::DispatchQueue::global().waitUntilIdle();
    driver.settle();
    // After a library pick the library is the latest source, so the camera photo comes first and
    // the library photos follow.
    EXPECT_EQ(grid(), (std::vector<std::string>{"C0", "L0", "L1", "L2", "L3"}));

    // A cancelled library pick still counts as the latest source.
    takePhoto(addTile(), "C1");
    EXPECT_EQ(grid(), (std::vector<std::string>{"L0", "L1", "L2", "L3", "C0", "C1"}));
    EXPECT_TRUE(addTile().isHidden());
    driver.tap(*composer->array_imvs[0]);
    driver.settle();
    auto* preview = dynamic_cast<ImageDetailViewController*>(driver.topScreen());
    ASSERT_TRUE(preview);
    preview->deletePhoto();
    driver.pressBack();
    driver.settle();
    picker = openLibrary(addTile());
    ASSERT_TRUE(picker);
    // After one deletion from six, the picker offers 1.
    EXPECT_EQ(picker->maximumNumberOfSelection, 1);
    picker->cancelPicking();
    driver.settle();
    // Cancelling the picker still sets the source to the library, which sets the order of the next
    // rebuild.
    EXPECT_EQ(composer->photoSourceType, kPhotoSourceLibrary);
    // The preview closing without a deletion still rebuilds, now camera first.
    driver.tap(*composer->array_imvs[0]);
    driver.settle();
    driver.pressBack();
    driver.settle();
    // Closing the preview rebuilds the grid with the library last, following the cancelled pick.
    EXPECT_EQ(grid(), (std::vector<std::string>{"C0", "C1", "L1", "L2", "L3"}));
}

TEST_F(TopicPublishingTest, PhotosGoUpFirstAndTheirAddressesGoWithTheTopic)
{
    struct Case {
        const char* name;
        size_t photos;
        bool anonymous;
        std::string indicator;
        std::string imgs;
    };
    const Case cases[] = {
        {"two photos, anonymously", 2, true, "正在上传", "http://img/1.jpg,http://img/2.jpg"},
        {"no photos", 0, false, "正在发表", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().clearRequests();
        blockCalls.clear();
        // The upload reply's message is the comma-joined list of addresses that publish later
        // sends as imgs.
        replyJson("img/uploads", R"({"success": 1, "message": "http://img/1.jpg,http://img/2.jpg"})");
        replyJson("forum/publish", R"({"success": 1, "message": "ok"})");
        openComposer();
        fill("周末😁爬山", "一起去吗😁");
        if (c.photos > 0) {
            std::vector<size_t> picks;
            for (size_t i = 0; i < c.photos; ++i) {
                picks.push_back(i);
            }
            pickFromLibrary(addTile(), picks);
        }
        composer->isAnonymous->setOn(c.anonymous);
        tapPublish();
        // The indicator kept for the screen (it may be down already when the reply was quick).
        ASSERT_TRUE(HUD(*composer));
        // The label tells which step started first: uploading when there are photos, publishing
        // when there are none.
        EXPECT_EQ(HUD(*composer)->labelText(), c.indicator);
        ASSERT_TRUE(waitForTransfers());
        driver.settle(0);
        ASSERT_EQ(requestsTo("img/uploads").size(), c.photos > 0 ? 1u : 0u);
        if (c.photos > 0) {
            size_t files = 0;
            const auto upload = requestsTo("img/uploads").at(0);
            for (const auto& part : upload.parts) {
                if (!part.fileName.empty()) {
                    ++files;
                    EXPECT_EQ(part.name, "imgs");
                    EXPECT_EQ(part.contentType, "image/*");
                    EXPECT_EQ(part.fileName.size(), 18u) << part.fileName;
                }
            }
            EXPECT_EQ(files, c.photos);
        }
        const auto publishes = requestsTo("forum/publish");
        ASSERT_EQ(publishes.size(), 1u);
        const auto& sent = publishes[0];
        // The emoji in the title and text is sent as the text code [:D].
        EXPECT_EQ(sent.parameter("title"), "周末[:D]爬山");
        EXPECT_EQ(sent.parameter("content"), "一起去吗[:D]");
        EXPECT_EQ(sent.parameter("forumType"), "10");
        EXPECT_EQ(sent.parameter("phoneType"), "1");
        EXPECT_EQ(sent.parameter("imgs"), c.imgs);
        EXPECT_EQ(sent.parameter("anonymous"), c.anonymous ? "1" : "0");
        EXPECT_EQ(hints(), std::vector<std::string>{"发表成功"});
        EXPECT_EQ(hudText(), "");
        EXPECT_TRUE(blockCalls.empty());
        // The block is called only after a delay between 0.9 and 1.1 seconds, and the composer
        // then returns to the opener.
        driver.advance(0.9);
        EXPECT_TRUE(blockCalls.empty());
        driver.advance(0.2);
        driver.settle();
        EXPECT_EQ(blockCalls, std::vector<bool>{true});
        EXPECT_EQ(driver.topScreen(), opener.get());
        // Publish stays disabled after success, so a second tap cannot send the topic twice.
        EXPECT_FALSE(canPublish());
        clearHints();
    }
}

TEST_F(TopicPublishingTest, EveryFailureKeepsWhatWasWrittenAndOffersPublishAgain)
{
    struct Case {
        const char* name;
        std::string upload;  // "" answers a dropped connection
        std::string publish;
        std::string hint;    // "*" any non-empty text
    };
    const Case cases[] = {
        {"upload refused", R"({"success": 0, "message": "图片太多"})", "", "图片太多"},
        {"upload without an answer", "", "", "*"},
        {"upload answer not JSON", "<html>oops</html>", "", "图片上传失败"},
        {"publish refused", R"({"success": 1, "message": "http://img/1.jpg"})",
         R"({"success": 0, "message": "标题含敏感词"})", "标题含敏感词"},
        {"publish without an answer", R"({"success": 1, "message": "http://img/1.jpg"})", "", "*"},
    };
    // One composer serves every case, so each failure has to leave it ready for the next attempt.
    openComposer();
    fill("标题", "内容");
    pickFromLibrary(addTile(), {0});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().clearRequests();
        if (c.upload.empty()) {
            // A dropped connection gives a hint of any non-empty text, which is why its case uses
            // "*".
            server().reply("POST", "/a2a/img/uploads", testing_support::CannedReply::dropped());
        } else if (c.upload.front() == '<') {
            // An HTML body is served as text/html so that the JSON parse of the upload reply
            // fails.
            server().reply("POST", "/a2a/img/uploads", testing_support::CannedReply::text(c.upload, "text/html"));
        } else {
            replyJson("img/uploads", c.upload);
        }
        if (c.publish.empty()) {
            server().reply("POST", "/a2a/forum/publish", testing_support::CannedReply::dropped());
        } else {
            replyJson("forum/publish", c.publish);
        }
        tapPublish();
        ASSERT_TRUE(waitForTransfers());
        driver.settle(0);
        auto shown = hints();
        ASSERT_EQ(shown.size(), 1u);
        if (c.hint == "*") {
            EXPECT_FALSE(shown[0].empty());
        } else {
            EXPECT_EQ(shown[0], c.hint);
        }
        // After any failure publish is enabled again, the HUD is gone, and the title, text and
        // photo are kept.
        EXPECT_TRUE(canPublish());
        EXPECT_EQ(hudText(), "");
        EXPECT_EQ(composer->titleField->text(), "标题");
        EXPECT_EQ(composer->textView_content->text(), "内容");
        EXPECT_EQ(grid(), std::vector<std::string>{"L0"});
        EXPECT_EQ(driver.topScreen(), composer.get());
        clearHints();
    }
    // Failures never call the completion block.
    EXPECT_TRUE(blockCalls.empty());
}

TEST_F(TopicPublishingTest, APictureOfEightMiBStopsOnlyThisComposersUpload)
{
    // Another composer is open (not uploading): it must stay as it is.
    auto other = std::make_shared<PostTopicViewController>();
    other->mostImgsCount = 6;
    other->loadViewIfNeeded();
    openComposer();
    fill("标题", "内容");
    pickFromLibrary(addTile(), {0});
    TvHttpTool::setJpegEncoder([](const platform::Image&, double quality) {
        // Only a full-quality encoding reaches kUploadLimit bytes. The refusal expected below
        // shows that size is judged at that quality and that exactly the limit is already too
        // large.
        return quality >= 1.0 ? std::string(TvHttpTool::kUploadLimit, 'j') : std::string("small");
    });
    tapPublish();
    ASSERT_TRUE(waitForTransfers());
    driver.settle(0);
    EXPECT_TRUE(requestsTo("img/uploads").empty());
    EXPECT_TRUE(requestsTo("forum/publish").empty());
    EXPECT_EQ(hints(), std::vector<std::string>{"单张上传图片不能超过8M"});
    EXPECT_TRUE(canPublish());
    EXPECT_EQ(hudText(), "");
    // The second composer has no title or text; its publish item staying disabled shows that
    // re-enabling after the refusal touches only the composer that was uploading.
    EXPECT_FALSE(other->postItem->isEnabled());
    EXPECT_EQ(grid(), std::vector<std::string>{"L0"});
}

TEST_F(TopicPublishingTest, TheSectionPickerSetsTheSectionAndRemembersIt)
{
    replyJson("forum/publish", R"({"success": 1})");
    openComposer();
    EXPECT_EQ(composer->sectionName->currentTitle(), "你的月亮我的心");
    driver.tap(*composer->sectionName);
    driver.settle();
    auto list = driver.findOf<ui::TableView>();
    auto menu = driver.findOf<TvDropdownMenu>();
    ASSERT_TRUE(menu && list) << driver.dump();
    auto picker = std::dynamic_pointer_cast<WJPostDropdownMenuWithTitleVC>(menu->contentController());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->titleDataSourceArr, kFiveSections);
    EXPECT_EQ(picker->selectedRow, 0);
    // Only the value is checked; the test does not say what 2 means.
    EXPECT_EQ(menu->orendation(), 2u);
    // A 320-point screen: the small list.
    EXPECT_DOUBLE_EQ(picker->view()->width(), 100);
    EXPECT_DOUBLE_EQ(picker->view()->height(), 90);

    // The small list shows two rows at a time: the fifth is scrolled to.
    driver.selectRow(4, 0, list.get());
    driver.settle();
    EXPECT_FALSE(driver.findOf<TvDropdownMenu>());
    EXPECT_EQ(composer->forumType, 14);
    EXPECT_EQ(composer->sectionName->currentTitle(), "恋爱直播间");

    driver.tap(*composer->sectionName);
    driver.settle();
    menu = driver.findOf<TvDropdownMenu>();
    ASSERT_TRUE(menu);
    picker = std::dynamic_pointer_cast<WJPostDropdownMenuWithTitleVC>(menu->contentController());
    // Reopening the menu marks the row chosen last.
    EXPECT_EQ(picker->selectedRow, 4);
    // A touch outside the list closes it and changes nothing.
    driver.tapAt({20, 300});
    driver.settle();
    EXPECT_FALSE(driver.findOf<TvDropdownMenu>());
    EXPECT_EQ(composer->forumType, 14);

    fill("标题", "内容");
    tapPublish();
    ASSERT_TRUE(waitForTransfers());
    EXPECT_EQ(requestsTo("forum/publish").at(0).parameter("forumType"), "14");
}

TEST_F(TopicPublishingTest, TheSectionListIsLargerOnWiderScreens)
{
    ui::Screen::setBounds({0, 0, 375, 667});
    window->setFrame(ui::Screen::bounds());
    openComposer();
    driver.tap(*composer->sectionName);
    driver.settle();
    auto menu = driver.findOf<TvDropdownMenu>();
    ASSERT_TRUE(menu);
    // On a 375-point screen the list is 120 by 150.
    EXPECT_DOUBLE_EQ(menu->contentController()->view()->width(), 120);
    EXPECT_DOUBLE_EQ(menu->contentController()->view()->height(), 150);
}

TEST_F(TopicPublishingTest, PushedFromASectionListItHasNoSectionRowAndPopsAfterPublishing)
{
    replyJson("forum/publish", R"({"success": 1})");
    openComposer(1);
    // A pushed composer builds no section row, so sectionName stays null and the anonymous row is
    // 40 tall.
    EXPECT_FALSE(composer->sectionName);
    EXPECT_DOUBLE_EQ(composer->anonymousView->height(), 40);
    EXPECT_FALSE(driver.hasText("请选择版块分类:"));
    EXPECT_TRUE(driver.hasText("最多只能上传6张"));
    fill("标题", "内容");
    tapPublish();
    ASSERT_TRUE(waitForTransfers());
    // Advancing 1.1 seconds passes the delay before the block is called and the composer is
    // popped.
    driver.advance(1.1);
    driver.settle();
    EXPECT_EQ(requestsTo("forum/publish").at(0).parameter("forumType"), "12");
    EXPECT_EQ(blockCalls, std::vector<bool>{true});
    EXPECT_EQ(driver.topScreen(), opener.get());

    // Cancelling sends nothing and calls nothing.
    server().clearRequests();
    blockCalls.clear();
    openComposer(1);
    fill("标题", "内容");
    // Cancelling with text already typed closes the composer without a request and without calling
    // the block.
    driver.tap("取消");
    driver.settle();
    EXPECT_EQ(driver.topScreen(), opener.get());
    EXPECT_TRUE(server().requests().empty());
    EXPECT_TRUE(blockCalls.empty());
}

}  // namespace
