/*
 * Tests popup sheets and alerts shown over a plain screen after PopupOverlay::prepare. Each
 * handler receives an index: a choice's position, or a constant such as kCancelIndex or
 * kConfirmIndex. Tap-outside closing and default button texts are static PopupOverlay settings
 * that popups shown later pick up.
 */
#include <gtest/gtest.h>

#include "platform/ui/PopupAlert.h"
#include "platform/ui/PopupOverlay.h"
#include "platform/ui/PopupSheet.h"
#include "tests/platform/ui/UiTest.h"

using namespace ui;

namespace {

class PopupTest : public ui_test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        show(std::make_shared<ViewController>());
        PopupOverlay::prepare();
    }
    std::shared_ptr<PopupSheet> photoSheet()
    {
        // The handler records each reported index in chosen, so tests can compare whole answer
        // sequences.
        auto sheet = PopupSheet::create("选择照片", {"从相册选取", "拍照"}, [this](PopupSheet&, int index) {
            chosen.push_back(index);
        });
        sheet->show();
        driver.settle();
        return sheet;
    }
    void tapOutside()
    {
        // (20, 40) is near the top-left corner, away from the popup's buttons.
        driver.tapAt({20, 40});
        driver.settle();
    }
    std::vector<int> chosen;
};

TEST_F(PopupTest, SheetReportsChoicesByIndexAndCancelAsCancelIndex)
{
    struct Case {
        std::string tapped;
        int index;
    };
    // The cancel button reports kCancelIndex rather than its position in the sheet.
    const Case cases[] = {{"从相册选取", 0}, {"拍照", 1}, {"取消", PopupSheet::kCancelIndex}};
    for (const auto& c : cases) {
        chosen.clear();
        auto sheet = photoSheet();
        EXPECT_TRUE(driver.hasText("选择照片"));
        EXPECT_EQ(sheet->choices()[1].title, "拍照");
        EXPECT_EQ(sheet->choices()[1].index, 1);
        driver.tap(c.tapped);
        driver.settle();
        EXPECT_EQ(chosen, std::vector<int>{c.index}) << c.tapped;
        EXPECT_FALSE(driver.hasText("选择照片")) << "one tap closes the sheet";
    }
}

TEST_F(PopupTest, TapOutsideClosesASheetOnlyWhenTheOverlayIsSetTo)
{
    auto sheet = photoSheet();
    // By default a tap outside does nothing: the sheet stays open and nothing is reported.
    tapOutside();
    EXPECT_TRUE(driver.hasText("选择照片"));
    EXPECT_TRUE(chosen.empty());
    // Closing through choose reports cancel; chosen is then cleared so the next part sees only the
    // outside tap.
    sheet->choose(PopupSheet::kCancelIndex);
    driver.settle();
    chosen.clear();

    PopupOverlay::setHidesOnTouchOutside(true);
    photoSheet();
    tapOutside();
    EXPECT_FALSE(driver.hasText("选择照片"));
    // With closing on outside taps turned on, such a tap counts as a cancel.
    EXPECT_EQ(chosen, std::vector<int>{PopupSheet::kCancelIndex});
}

TEST_F(PopupTest, DefaultTextsAreSetOnceForTheProcess)
{
    PopupOverlay::setDefaultCancelText("算了");
    PopupOverlay::setDefaultConfirmText("好的");
    photoSheet();
    EXPECT_TRUE(driver.hasText("算了"));
    driver.tap("算了");
    driver.settle();

    std::vector<int> answers;
    PopupAlert::create("提示", "你的举报已提交审核", [&](PopupAlert&, int i) { answers.push_back(i); })->show();
    driver.settle();
    EXPECT_TRUE(driver.hasText("你的举报已提交审核"));
    driver.tap("好的");
    driver.settle();
    // The confirm button reports kConfirmIndex, even under a custom default title.
    EXPECT_EQ(answers, std::vector<int>{PopupAlert::kConfirmIndex});
    EXPECT_FALSE(driver.isAlertShown());
}

TEST_F(PopupTest, AlertWithCancelAndTouchOutside)
{
    std::vector<int> answers;
    auto handler = [&](PopupAlert&, int i) { answers.push_back(i); };
    // nullopt leaves the confirm title at its default, and the last argument adds a cancel button
    // titled "取消".
    PopupAlert::create("提示", "删除这条评论？", handler, std::nullopt, std::string("取消"))->show();
    driver.settle();
    EXPECT_TRUE(driver.hasText("确定"));
    driver.tap("取消");
    driver.settle();

    PopupOverlay::setHidesOnTouchOutside(true);
    PopupAlert::create("提示", "再看看", handler)->show();
    driver.settle();
    tapOutside();
    EXPECT_FALSE(driver.isAlertShown());
    // The cancel button and the outside tap both report kCancelIndex.
    EXPECT_EQ(answers, (std::vector<int>{PopupAlert::kCancelIndex, PopupAlert::kCancelIndex}));
}

}  // namespace
