/*
 * Builds the relationship-status step: a title, three round choice buttons, a message line and a
 * strip of recommended members that starts hidden. Tapping a choice marks only that button, stores
 * its code in `single`, shows a line under the buttons and asks for members with the same status.
 * A non-empty answer fills the strip and shows it. Tapping a face in the strip hands that member's
 * pomar to the owner through `headImageclick`.
 */
#include "impressions/questionnaire/SingleView.h"

#include "foundation/alerts/ViewControllerHUD.h"
#include "impressions/questionnaire/DynamicParamQuery.h"
#include "impressions/questionnaire/RecommendStrip.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"

std::shared_ptr<SingleView> SingleView::initWithFrame(ui::Rect frame)
{
    auto view = std::make_shared<SingleView>(frame);
    // The layout is built from `frame()`, so the frame given at construction decides every size
    // before `setFrame` is applied.
    view->loadLayout();
    view->setFrame(frame);
    view->setBackgroundColor(platform::Color::clear());
    if (auto* area = view->viewWithTag(kStripAreaTag)) {
        area->setHidden(true);
    }
    return view;
}

// Callbacks hold this weak pointer, so a pending query does not keep a closed view alive and finds
// nothing to update after it is gone.
std::weak_ptr<SingleView> SingleView::weakSelf()
{
    return std::static_pointer_cast<SingleView>(sharedView());
}

void SingleView::loadLayout()
{
    const double W = frame().width();
    const double H = frame().height();

    auto title = std::make_shared<ui::Label>(ui::Rect(0, 0, W, 30));
    title->setText("你现在的感情状态");
    title->setTextAlignment(platform::TextAlignment::Center);
    title->setFont(platform::Font::named("STKaiti-SC-Bold", 19));
    addSubview(title);

    ui::View* raw = this;
    // Buttons are stacked 50 apart: i = 0, 1, 2 put them at y 48, 98 and 148, each 40 high, so the
    // last ends at 188, above the message at 204.
    auto choice = [&](int i, const char* caption, void (SingleView::*action)(ui::Control*)) {
        auto button = ui::Button::create(ui::ButtonType::Custom, ui::Rect(40, 48 + 50 * i, W - 80, 40));
        button->setImage(platform::Image::named(kCheck));
        button->setTitle(caption);
        button->setTitleColor(platform::Color::rgb(60, 60, 60));
        button->setBackgroundColor(platform::Color::white());
        button->setCornerRadius(20);
        button->setClipsToBounds(true);
        // The target captures the raw pointer and the member-function pointer by value, because
        // the reference captures of `choice` end when `loadLayout` returns.
        button->addTarget([raw, action](ui::Control& sender) { (static_cast<SingleView*>(raw)->*action)(&sender); },
                          ui::ControlEventTouchUpInside);
        addSubview(button);
        return button;
    };
    singleChooseBtn_ = choice(0, "单身", &SingleView::singleBtnClick);
    wantLoveChooseBtn_ = choice(1, "渴望恋爱", &SingleView::wantLoveBtnClick);
    lovingChooseBtn_ = choice(2, "恋爱中", &SingleView::lovingBtnClick);

    message_ = std::make_shared<ui::Label>(ui::Rect(0, 204, W, 20));
    message_->setTextAlignment(platform::TextAlignment::Center);
    message_->setFont(platform::Font::named("KaiTi_GB2312", 15));
    addSubview(message_);

    // The strip area takes the bottom 100 points of the view, whatever its height.
    auto area = std::make_shared<ui::View>(ui::Rect(0, H - 100, W, 100));
    area->setTag(kStripAreaTag);
    addSubview(area);
    friendScrollView_ = std::make_shared<ui::ScrollView>(ui::Rect(20, 20, W - 40, 65));
    friendScrollView_->setShowsHorizontalScrollIndicator(false);
    area->addSubview(friendScrollView_);
}

void SingleView::choose(const std::string& state, const std::shared_ptr<ui::Button>& marked, const std::string& line)
{
    // Every button is reset on each choice, so at most one shows the selected image.
    for (const auto& button : {singleChooseBtn_, wantLoveChooseBtn_, lovingChooseBtn_}) {
        button->setImage(platform::Image::named(button == marked ? kCheckSelected : kCheck));
    }
    // Codes are "1" for single, "2" for wanting love and "0" for in love. The first two share the
    // same message line.
    single = state;
    message_->setText(line);
    loadNetworkData(state);
}

void SingleView::singleBtnClick(ui::Control*)
{
    choose("1", singleChooseBtn_, "咦？他们也是单身，你懂得...");
}

void SingleView::wantLoveBtnClick(ui::Control*)
{
    choose("2", wantLoveChooseBtn_, "咦？他们也是单身，你懂得...");
}

void SingleView::lovingBtnClick(ui::Control*)
{
    choose("0", lovingChooseBtn_, "既然是有主的人了，那就多交些朋友吧");
}

void SingleView::loadNetworkData(const std::string& state)
{
    int64_t value = 0;
    try {
        // Each button's code parses, and any other text falls back to 0.
        value = std::stoll(state);
    } catch (...) {
        value = 0;
    }
    auto weak = weakSelf();
    dynamicParamQuery(
        DynamicParam::single, value,
        [weak](const RecommendList& members) {
            auto self = weak.lock();
            // An empty answer leaves the strip as it was: still hidden, or still showing the
            // earlier list.
            if (!self || members.empty()) {
                return;
            }
            self->setFriendList(members);
            if (auto* area = self->viewWithTag(kStripAreaTag)) {
                area->setHidden(false);
            }
        },
        [weak](const platform::HttpError&) {
            if (weak.lock()) {
                showHintYOffset("网络错误", 0);
            }
        });
}

void SingleView::setFriendList(std::vector<RecommendModelPtr> list)
{
    friendList_ = std::move(list);
    // An empty list is stored but the strip is not laid out again.
    if (!friendList_.empty()) {
        setfriendScrollView(friendList_);
    }
}

void SingleView::setfriendScrollView(const std::vector<RecommendModelPtr>& list)
{
    auto weak = weakSelf();
    recommend_strip::layout(*friendScrollView_, list, [weak](ui::Control& sender) {
        if (auto self = weak.lock()) {
            self->clickFriendHead(sender);
        }
    });
}

void SingleView::clickFriendHead(ui::Control& sender)
{
    auto pomar = recommend_strip::pomarForTag(friendList_, sender.tag());
    auto owner = objc();
    // Nothing happens when the tag matches no member or the owner is gone.
    if (pomar && owner) {
        owner->headImageclick(*pomar);
    }
}
