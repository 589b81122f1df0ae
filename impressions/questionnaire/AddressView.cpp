/*
 * Runs a three-level place picker (province, city, district) for the questionnaire, either for the
 * home town or for the current home depending on `kind_`. Each row button opens an action sheet
 * over the list loaded for that level. A choice clears the levels below it and requests the next
 * level's list, and replies for an earlier choice are dropped. Once the answer is complete (a
 * district, or a province that has no cities), the view asks for members with the same answer and
 * shows them in a strip that stays hidden until a non-empty reply arrives. Every asynchronous
 * callback holds only a weak reference to the view.
 */
#include "impressions/questionnaire/AddressView.h"

#include <cmath>

#include "foundation/alerts/ViewControllerHUD.h"
#include "impressions/RegionRequests.h"
#include "impressions/questionnaire/HomeTownView.h"
#include "impressions/questionnaire/QuestionnaireLook.h"
#include "impressions/questionnaire/RecommendStrip.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Animation.h"

// The province request and the tag lookup come only after `make_shared` and `loadLayout`, so the
// request's weak reference is taken from a view already held by a `shared_ptr`, and the strip area
// exists when it is hidden.
template <class T>
std::shared_ptr<T> AddressView::make(ui::Rect frame)
{
    auto view = std::make_shared<T>(frame);
    view->loadLayout();
    view->setFrame(frame);
    view->setBackgroundColor(platform::Color::clear());
    view->loadshenList();
    if (auto* area = view->viewWithTag(kStripAreaTag)) {
        area->setHidden(true);
    }
    view->changeTextColor();
    return view;
}

// Explicit instantiations let `make` stay defined in this .cpp while serving both `AddressView`
// and `HomeTownView`.
template std::shared_ptr<AddressView> AddressView::make<AddressView>(ui::Rect frame);
template std::shared_ptr<HomeTownView> AddressView::make<HomeTownView>(ui::Rect frame);

std::shared_ptr<AddressView> AddressView::initWithFrame(ui::Rect frame)
{
    return make<AddressView>(frame);
}

std::weak_ptr<AddressView> AddressView::weakSelf()
{
    // `static_pointer_cast` also fits a `HomeTownView`, since `make` builds either type through
    // this base.
    return std::static_pointer_cast<AddressView>(sharedView());
}

// The `kind_` check picks only the wording of the title and of the strip caption; the rows and the
// strip area are laid out the same for both kinds.
void AddressView::loadLayout()
{
    const double W = frame().width();
    const double H = frame().height();
    const bool home = kind_ == Kind::homeTown;

    auto title = std::make_shared<ui::Label>(ui::Rect(0, 0, W, 30));
    title->setText(home ? "你的家乡在哪里？" : "你现在住在哪里？");
    title->setTextAlignment(platform::TextAlignment::Center);
    title->setFont(platform::Font::named("STKaiti-SC-Bold", 19));
    title->setTextColor(platform::Color::rgb(60, 60, 60));
    addSubview(title);

    // Each row button's handler keeps this plain pointer and calls the row's member function on
    // it, passing the button as the sender.
    ui::View* raw = this;
    auto row = [&](int i, std::shared_ptr<ui::Button>& button, std::shared_ptr<ui::Label>& label,
                   std::shared_ptr<ui::ImageView>& arrow, const char* caption,
                   void (AddressView::*action)(ui::Button&)) {
        // Rows start at y = 48, 104 and 160; each is 42 high, and a corner radius of 21 (half the
        // height) makes a capsule.
        const double y = 48 + 56 * i;
        auto captionLabel = std::make_shared<ui::Label>(ui::Rect(40, y + 11, 40, 20));
        captionLabel->setText(caption);
        captionLabel->setFont(platform::Font::systemFont(15));
        captionLabel->setTextColor(platform::Color::rgb(90, 90, 90));

        button = ui::Button::create(ui::ButtonType::Custom, ui::Rect(30, y, W - 60, 42));
        button->setBackgroundColor(platform::Color::white());
        button->setCornerRadius(21);
        button->setClipsToBounds(true);
        button->addTarget(
            [raw, action](ui::Control& sender) {
                (static_cast<AddressView*>(raw)->*action)(static_cast<ui::Button&>(sender));
            },
            ui::ControlEventTouchUpInside);
        addSubview(button);
        // The caption, value label and arrow sit above the button but take no touches, so a tap
        // anywhere on the row reaches the button.
        captionLabel->setUserInteractionEnabled(false);
        addSubview(captionLabel);

        label = std::make_shared<ui::Label>(ui::Rect(86, y + 11, W - 160, 20));
        label->setText(kPlaceholder);
        label->setFont(platform::Font::systemFont(15));
        label->setUserInteractionEnabled(false);
        addSubview(label);

        arrow = std::make_shared<ui::ImageView>(ui::Rect(W - 66, y + 13, 16, 16));
        arrow->setImageNamed("home_edit_select_dropdown");
        arrow->setUserInteractionEnabled(false);
        addSubview(arrow);
    };
    row(0, shenBtn_, shenLabel_, shenImage_, "省份", &AddressView::shenBtnClick);
    row(1, shiBtn_, shiLabel_, shiImage_, "城市", &AddressView::shiBtnClick);
    row(2, quBtn_, quLabel_, quImage_, "区县", &AddressView::quBtnClick);

    // The strip area spans H − 165 to H − 45; the flexible top margin keeps it at that distance
    // from the bottom if the view's height changes.
    auto area = std::make_shared<ui::View>(ui::Rect(0, H - 165, W, 120));
    area->setTag(kStripAreaTag);
    area->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin);
    addSubview(area);

    auto caption = std::make_shared<ui::Label>(ui::Rect(0, 10, W, 20));
    caption->setText(home ? "以下几位是你的老乡哦" : "以下几位和你住得很近哦");
    caption->setTextAlignment(platform::TextAlignment::Center);
    caption->setFont(platform::Font::named("KaiTi_GB2312", 15));
    area->addSubview(caption);

    friendScrollView_ = std::make_shared<ui::ScrollView>(ui::Rect(20, 40, W - 40, 65));
    friendScrollView_->setShowsHorizontalScrollIndicator(false);
    area->addSubview(friendScrollView_);
}

// ---- Sheets ------------------------------------------------------------------------------------

void AddressView::turn(const std::shared_ptr<ui::ImageView>& arrow, double radians)
{
    // An angle of 0 restores identity, and π flips the arrow while its sheet is open.
    ui::animate(kTurnDuration, [arrow, radians] {
        arrow->setTransform(radians == 0 ? platform::AffineTransform::identity()
                                         : platform::AffineTransform::rotation(radians));
    });
}

void AddressView::resetLevel(std::optional<std::string>& name, const std::shared_ptr<ui::Label>& label)
{
    // The level becomes an empty string rather than `nullopt`; `isAnswered` and the place strings
    // treat both the same way.
    name = std::string();
    label->setText(kPlaceholder);
}

void AddressView::openSheet(const char* title, std::vector<KTSheetEntry> rows,
                            const std::shared_ptr<ui::Button>& button, const std::shared_ptr<ui::ImageView>& arrow,
                            std::function<void(int index, const std::string& name)> chosen)
{
    // Tapping a selected button again only closes it: it is deselected and its arrow turns back,
    // with no sheet.
    button->setSelected(!button->isSelected());
    if (!button->isSelected()) {
        turn(arrow, 0);
        return;
    }
    turn(arrow, M_PI);
    auto sheet = KTActionSheet::create(title, std::move(rows));
    sheet_ = sheet;
    auto weak = weakSelf();
    std::weak_ptr<ui::Button> weakButton = button;
    // The first handler passes the choice on only while the view still exists. The second
    // deselects the button and turns the arrow back when both the view and the button still exist.
    sheet->didFinishSelectIndex(
        [weak, chosen = std::move(chosen)](int index, const std::string& name) {
            if (weak.lock()) {
                chosen(index, name);
            }
        },
        [weak, weakButton, arrow](int, const std::string&) {
            auto self = weak.lock();
            auto button = weakButton.lock();
            if (self && button) {
                button->setSelected(false);
                turn(arrow, 0);
            }
        });
}

bool AddressView::isAnswered() const
{
    // Answered when a district is set, or when the chosen province has no cities. For example,
    // `shen` is set, `provinceAlone_` is true and `qu` is empty, which counts as answered.
    if (qu && !qu->empty()) {
        return true;
    }
    return provinceAlone_ && shen && !shen->empty();
}

void AddressView::setProvinceAlone(bool alone)
{
    provinceAlone_ = alone;
    // Province-only mode locks the city and district rows and shows `kNoneText` in them;
    // `changeTextColor` greys that text like the placeholder.
    for (const auto& button : {shiBtn_, quBtn_}) {
        button->setEnabled(!alone);
    }
    if (alone) {
        shi = std::string();
        qu = std::string();
        shiLabel_->setText(kNoneText);
        quLabel_->setText(kNoneText);
    }
    changeTextColor();
}

void AddressView::restoreChoice(const std::string& province, const std::string& city, const std::string& district)
{
    shen = province;
    shi = city;
    qu = district;
    shenLabel_->setText(province.empty() ? kPlaceholder : province);
    shiLabel_->setText(city.empty() ? kPlaceholder : city);
    quLabel_->setText(district.empty() ? kPlaceholder : district);
    // Only a province with an empty city and district turns province-only mode on; any other mix
    // turns it off, and empty parts show the placeholder.
    setProvinceAlone(!province.empty() && city.empty() && district.empty());
}

void AddressView::shenBtnClick(ui::Button&)
{
    // The lower levels are cleared as soon as the button is tapped, before any sheet choice, and
    // also when the tap only closes the sheet.
    resetLevel(shi, shiLabel_);
    resetLevel(qu, quLabel_);
    setProvinceAlone(false);
    auto weak = weakSelf();
    openSheet(kProvinceTitle, region_requests::sheetEntries(shenList_), shenBtn_, shenImage_,
              [weak](int index, const std::string& name) {
                  auto self = weak.lock();
                  self->shen = name;
                  self->shenLabel_->setText(name);
                  self->currnPrvice_ =
                      index >= 0 && size_t(index) < self->shenList_.size() ? self->shenList_[size_t(index)] : nullptr;
                  // The earlier city and its districts belong to another province.
                  self->currnCity_.reset();
                  self->quList_.clear();
                  self->changeTextColor();
                  self->loadshiList();
              });
}

void AddressView::shiBtnClick(ui::Button&)
{
    resetLevel(qu, quLabel_);
    // With no province record, the city list cannot belong to the shown province, so everything
    // above the district is cleared too.
    if (!currnPrvice_) {
        resetLevel(shen, shenLabel_);
        resetLevel(shi, shiLabel_);
    }
    auto weak = weakSelf();
    openSheet(kCityTitle, region_requests::sheetEntries(shiList_), shiBtn_, shiImage_,
              [weak](int index, const std::string& name) {
                  auto self = weak.lock();
                  self->shi = name;
                  self->shiLabel_->setText(name);
                  self->currnCity_ =
                      index >= 0 && size_t(index) < self->shiList_.size() ? self->shiList_[size_t(index)] : nullptr;
                  self->changeTextColor();
                  self->loadquList();
              });
}

void AddressView::quBtnClick(ui::Button&)
{
    // Without a city record, the district list does not match the shown answer, so all three
    // levels are cleared.
    if (!currnCity_) {
        resetLevel(shen, shenLabel_);
        resetLevel(shi, shiLabel_);
        resetLevel(qu, quLabel_);
    }
    auto weak = weakSelf();
    openSheet(kDistrictTitle, region_requests::sheetEntries(quList_), quBtn_, quImage_,
              [weak](int, const std::string& name) {
                  auto self = weak.lock();
                  self->qu = name;
                  self->quLabel_->setText(name);
                  self->changeTextColor();
                  // The place string joins the three levels with "+"; a province-only answer sends
                  // "province++" from `loadshiList`.
                  self->loadNetworkData(self->shen.value_or("") + "+" + self->shi.value_or("") + "+" + name);
              });
}

void AddressView::touchesBegan(const std::vector<ui::Touch>&, const ui::Event&)
{
    // A touch on the view outside the buttons closes every row: all three buttons are deselected
    // and their arrows turned back.
    for (auto* button : {&shenBtn_, &shiBtn_, &quBtn_}) {
        (*button)->setSelected(false);
    }
    turn(shenImage_, 0);
    turn(shiImage_, 0);
    turn(quImage_, 0);
}

void AddressView::changeTextColor()
{
    for (auto* label : {&shenLabel_, &shiLabel_, &quLabel_}) {
        // A label counts as chosen unless it shows the placeholder or `kNoneText`; the check reads
        // the label text, not `shen`, `shi` or `qu`.
        const bool chosen = (*label)->text() != kPlaceholder && (*label)->text() != kNoneText;
        (*label)->setTextColor(chosen ? platform::Color::black() : questionnaire_look::kPlaceholderGrey);
    }
}

// ---- Region lists --------------------------------------------------------------------------------

void AddressView::loadshenList()
{
    auto weak = weakSelf();
    region_requests::getProvince([weak](const std::vector<std::shared_ptr<ProvinceModel>>& records) {
        if (auto self = weak.lock()) {
            // Records are appended to `shenList_` rather than replacing it.
            self->shenList_.insert(self->shenList_.end(), records.begin(), records.end());
        }
    });
}

void AddressView::loadshiList()
{
    // With no current province, an empty id is sent, and the reply check below then drops the
    // answer.
    const std::string provinceId = currnPrvice_ ? currnPrvice_->provinceId : std::string();
    auto weak = weakSelf();
    region_requests::getCity(provinceId, [weak, provinceId](const std::vector<std::shared_ptr<CityModel>>& records) {
        auto self = weak.lock();
        // A reply for a province chosen before the current one comes too late.
        if (!self || !self->currnPrvice_ || self->currnPrvice_->provinceId != provinceId) {
            return;
        }
        // The city list is replaced as a whole, so cities of a former province never stay in it.
        self->shiList_ = records;
        // A province without cities is the whole answer.
        if (records.empty()) {
            self->setProvinceAlone(true);
            // Province-only answers are looked up at once, without waiting for a district.
            self->loadNetworkData(self->shen.value_or("") + "++");
        }
    });
}

void AddressView::loadquList()
{
    const std::string cityId = currnCity_ ? currnCity_->cityId : std::string();
    auto weak = weakSelf();
    region_requests::getDistrict(cityId, [weak, cityId](const std::vector<std::shared_ptr<DistrictModel>>& records) {
        auto self = weak.lock();
        // A reply for a city chosen before the current one comes too late.
        if (!self || !self->currnCity_ || self->currnCity_->cityId != cityId) {
            return;
        }
        self->quList_ = records;
    });
}

// ---- Members with the same answer ------------------------------------------------------------------

void AddressView::loadNetworkData(const std::string& place)
{
    auto weak = weakSelf();
    dynamicParamQuery(
        kind_ == Kind::address ? DynamicParam::nowHome : DynamicParam::familyHome, place,
        [weak](const RecommendList& members) {
            auto self = weak.lock();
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

void AddressView::setFriendList(std::vector<RecommendModelPtr> list)
{
    // An empty list replaces the stored members but keeps the strip already laid out.
    friendList_ = std::move(list);
    if (friendList_.empty()) {
        return;
    }
    setfriendScrollView(friendList_);
    // Only the home-town view asks its owner to dismiss its pop-up once members are shown.
    if (kind_ == Kind::homeTown) {
        if (auto owner = objc()) {
            owner->dismissShowPop();
        }
    }
}

void AddressView::setfriendScrollView(const std::vector<RecommendModelPtr>& list)
{
    auto weak = weakSelf();
    // The strip's buttons are built from `list`; their taps go back through `clickFriendHead`,
    // which maps the tag to a member.
    recommend_strip::layout(*friendScrollView_, list, [weak](ui::Control& sender) {
        if (auto self = weak.lock()) {
            self->clickFriendHead(sender);
        }
    });
}

void AddressView::clickFriendHead(ui::Control& sender)
{
    // The sender's tag is mapped back into `friendList_`; the owner is told only when both that
    // member and the owner are found.
    auto pomar = recommend_strip::pomarForTag(friendList_, sender.tag());
    auto owner = objc();
    if (pomar && owner) {
        owner->headImageclick(*pomar);
    }
}
