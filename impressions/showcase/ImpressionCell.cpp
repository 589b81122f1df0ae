/*
 * Builds one showcase card and wires its three buttons to member methods. The constructor builds
 * the controls, then awakeFromNib styles them. setData stores a non-null record and showData
 * copies its fields into the controls. A like is posted with only a weak hold on the card.
 * likeAnswered then updates the record that was tapped, redraws the button only if the card still
 * shows that record, and reports back to the host through fucn. Comments open the reply screen,
 * and add-friend goes through TvTools.
 */
#include "impressions/showcase/ImpressionCell.h"

#include <cstdlib>

#include "foundation/controls/ImageViewRemote.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/account/TvTools.h"
#include "foundation/text/TvUtilities.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/controls/ViewUtils.h"
#include "impressions/ImpressionsColors.h"
#include "platform/core/Json.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/NavigationController.h"

namespace {

// The picture's width over its height.
constexpr double kPictureRatio = 1.38;

// The card is looked up from the tapped control instead of being captured. The handler therefore
// holds no reference to the card, and a control outside any card does nothing.
ImpressionCell* cellOf(ui::View* view)
{
    return view_utils::ancestorOrSelfWithClass<ImpressionCell>(view);
}

// A button's action reaching the card that holds it (kept alive while it runs).
template <class Action>
void onTap(const std::shared_ptr<ui::Button>& button, Action action)
{
    button->addTarget(
        [action](ui::Control& sender) {
            if (auto* cell = cellOf(&sender)) {
                auto keep = cell->sharedView();
                action(*cell);
            }
        },
        ui::ControlEventTouchUpInside);
}

// The integer value of a text as the service's counts are read: leading
// digits, anything else 0.
long long countValue(const std::optional<std::string>& text)
{
    // strtoll skips leading white space, takes an optional sign and stops at the first non-digit.
    // For example "12abc" gives 12, "abc" gives 0, and an absent text gives 0.
    return text ? std::strtoll(text->c_str(), nullptr, 10) : 0;
}

}  // namespace

ImpressionCell::ImpressionCell(ui::Rect frame) : ui::CollectionViewCell(frame)
{
    buildControls();
    // Must follow buildControls, because awakeFromNib uses every control it creates.
    awakeFromNib();
}

// The layout the card is loaded with: the picture across the top, the
// introduction under it, then like, comments and add-friend in one row.
void ImpressionCell::buildControls()
{
    userImageView = std::make_shared<ui::ImageView>();
    userImageView->setContentMode(platform::ContentMode::AspectFill);
    userImageView->setClipsToBounds(true);
    contentView()->addSubview(userImageView);

    introLabel = std::make_shared<ui::Label>();
    introLabel->setTextColor(impressions_colors::kTextGrey);
    introLabel->setNumberOfLines(2);
    contentView()->addSubview(introLabel);

    praiseBtn = ui::Button::create(ui::ButtonType::Custom, ui::Rect());
    praiseBtn->setTitleColor(impressions_colors::kTextGrey, ui::ControlStateNormal);
    onTap(praiseBtn, [](ImpressionCell& cell) { cell.praiseBtnClicked(); });
    contentView()->addSubview(praiseBtn);

    commentBtn = ui::Button::create(ui::ButtonType::Custom, ui::Rect());
    commentBtn->setTitleColor(impressions_colors::kTextGrey, ui::ControlStateNormal);
    onTap(commentBtn, [](ImpressionCell& cell) { cell.commentBtnClicked(); });
    contentView()->addSubview(commentBtn);

    addOrContactBtn = ui::Button::create(ui::ButtonType::Custom, ui::Rect());
    onTap(addOrContactBtn, [](ImpressionCell& cell) { cell.addOrContactBtnClicked(); });
    contentView()->addSubview(addOrContactBtn);
}

void ImpressionCell::awakeFromNib()
{
    introLabel->setText("");
    introLabel->setFont(platform::Font::named("STKaiTi-SC-Regular", 14));
    praiseBtn->setImage(UIImageHelpers::imageOriginallyWithName("home_like"), ui::ControlStateNormal);
    praiseBtn->titleLabel()->setFont(platform::Font::systemFont(13));
    addOrContactBtn->setImage(UIImageHelpers::imageOriginallyWithName("home_add"), ui::ControlStateNormal);
    addOrContactBtn->titleLabel()->setFont(platform::Font::boldSystemFont(13));
    commentBtn->setImage(UIImageHelpers::imageOriginallyWithName("home_comment"), ui::ControlStateNormal);
    commentBtn->titleLabel()->setFont(platform::Font::systemFont(13));
}

void ImpressionCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    const double w = contentView()->bounds().width();
    // With the default width of 151, the picture is about 109.4 high. The introduction then starts
    // at about 121.4, the button row at about 173.4, and each third is 45 wide, so the buttons sit
    // at x 8, 53 and 98.
    const double picture = w / kPictureRatio;
    userImageView->setFrame(ui::Rect(0, 0, w, picture));
    introLabel->setFrame(ui::Rect(8, picture + 12, w - 16, 40));
    const double row = picture + 12 + 40 + 12;
    const double third = (w - 16) / 3;
    praiseBtn->setFrame(ui::Rect(8, row, third, 29));
    commentBtn->setFrame(ui::Rect(8 + third, row, third, 29));
    addOrContactBtn->setFrame(ui::Rect(8 + 2 * third, row, third, 29));
}

void ImpressionCell::setData(const ShowModelPtr& model)
{
    // A null record leaves the card showing the one it had.
    if (model) {
        data = model;
        showData();
    }
}

void ImpressionCell::showData()
{
    if (!data) {
        return;
    }
    // Each absent field is shown as an empty string.
    image_view_remote::TvSetImageWithUrl(userImageView, data->userImg.value_or(""),
                                         platform::Image::named("PlaceHolder.png"));
    introLabel->setText(data->introduction.value_or(""));
    praiseBtn->setTitle(data->star.value_or(""), ui::ControlStateNormal);
    commentBtn->setTitle(data->replyTimes.value_or(""), ui::ControlStateNormal);
    // Both branches set the picture, so a reused card never keeps the previous item's add or
    // message picture.
    if (TvHttpTool::isMemberOfBuddiesWithhxKey(data->hxKey.value_or(""))) {
        addOrContactBtn->setImage(platform::Image::named("home_sendmsg"), ui::ControlStateNormal);
    } else {
        addOrContactBtn->setImage(UIImageHelpers::imageOriginallyWithName("home_add"), ui::ControlStateNormal);
    }
}

std::string ImpressionCell::raisedCount(const std::optional<std::string>& star)
{
    // A star of "41" gives "42"; an absent or non-numeric star gives "1".
    return std::to_string(static_cast<int>(countValue(star) + 1));
}

void ImpressionCell::praiseBtnClicked()
{
    if (!data) {
        return;
    }
    // Held weakly so a pending request does not keep the card alive. If the card is gone when the
    // answer arrives, nothing is shown. The record and the row are captured at tap time.
    std::weak_ptr<ImpressionCell> weak = std::static_pointer_cast<ImpressionCell>(sharedView());
    // The answer counts for the item that was liked, even when the card shows another one by then.
    TvHttpTool::requestPOSTWithURL(
        "news/star", platform::Json{{"id", countValue(data->idStr)}},
        [weak, item = data, row = index](const platform::Json& reply) {
            if (auto cell = weak.lock()) {
                cell->likeAnswered(item, row, reply);
            }
        },
        [weak](const platform::HttpError&) {
            if (auto cell = weak.lock()) {
                // The hint goes to the card's view controller when one is found, otherwise to the
                // plain form.
                if (auto* owner = view_utils::ViewController(*cell)) {
                    showHint(*owner, "网络错误");
                } else {
                    showHint("网络错误");
                }
            }
        });
}

void ImpressionCell::likeAnswered(const ShowModelPtr& item, int64_t row, const platform::Json& reply)
{
    ui::ViewController* owner = view_utils::ViewController(*this);
    auto hint = [owner](const std::string& text) {
        if (owner) {
            showHint(*owner, text);
        } else {
            showHint(text);
        }
    };
    // Any reply other than "success" 1 shows the reply's message and leaves the count unchanged.
    if (TvReply::intValue(reply, "success") != 1) {
        hint(TvReply::text(reply, "message").value_or(""));
        return;
    }
    // The tapped record is raised even if the card has moved on, so the count is right when that
    // record is shown again.
    item->setStar(raisedCount(item->star));
    // Compares the record pointers, so only the very same record object redraws the button.
    if (item == data) {
        praiseBtn->setImage(UIImageHelpers::imageOriginallyWithName("home_like_selected"), ui::ControlStateNormal);
        praiseBtn->setTitle(*item->star, ui::ControlStateNormal);
    }
    // Called only while the host still exists. The callable is copied first so it survives if the
    // host replaces fucn during the call.
    if (fucn && !superObjc.expired()) {
        auto operation = fucn;
        // The row goes out as decimal text; row 3 becomes "3".
        operation(item, std::to_string(row));
    }
    hint("点赞成功");
}

void ImpressionCell::addOrContactBtnClicked()
{
    if (!data) {
        return;
    }
    // Absent fields are passed as empty strings.
    TvTools::shareTvTools().addFriendsWithIdentifier(data->hxKey.value_or(""), data->userName.value_or(""));
}

void ImpressionCell::commentBtnClicked()
{
    if (!data) {
        return;
    }
    ui::ViewController* owner = view_utils::ViewController(*this);
    ui::NavigationController* nav = owner ? owner->navigationController() : nullptr;
    auto comments = routes::open<routes::ReplyViewController>();
    // The title is set only when the route produced a screen.
    if (const auto& screen = comments.screen()) {
        screen->setTitle("查看评论");
    }
    comments->setNewsId(data->idStr.value_or(""));
    comments.push(nav, true);
}
