/*
 * Builds and drives the neighbour-list card. loadFromNib creates the views and wires the three
 * buttons to the cell through weak references. awakeFromNib styles the views and derives the two
 * layout constants from the screen width, and layoutSubviews places every view from those
 * constants on each pass. updateTableViewCellWithFriendInfoModel binds a record that the buttons
 * then act on. A like is applied at once to the shared record and the owning list is reloaded,
 * then kept or rolled back by the reply.
 */
#include "impressions/older/QSFriendsNearbyTableViewCell.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/controls/ImageViewRemote.h"
#include "impressions/ImpressionsColors.h"
#include "impressions/older/ChatOrAskFriend.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/account/TvTools.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/controls/ViewUtils.h"
#include "impressions/older/MoreContactsViewController.h"
#include "impressions/older/QSImpressionViewCell.h"
#include "platform/core/Json.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {

const platform::Color kTitleGrey = platform::Color::rgb(104, 104, 104);

constexpr double kCardHeight = 125;
constexpr double kButtonWidth = 50;
constexpr double kButtonHeight = 30;

// The list that shows the cell reloads its rows (the list reaches its table).
void reloadListOf(const std::weak_ptr<ui::ViewController>& screen)
{
    // Only a MoreContactsViewController is reloaded; a screen that is gone or of any other type is
    // left alone. The table redraws the rows, so whichever cell now shows the record picks up its
    // new state.
    if (auto list = std::dynamic_pointer_cast<MoreContactsViewController>(screen.lock())) {
        list->tableView()->reloadData();
    }
}

// Each button gets a picture and a small grey count title. Its size is fixed here; layoutSubviews
// sets its position.
std::shared_ptr<ui::Button> counterButton(const std::string& image)
{
    auto button = ui::Button::create(ui::ButtonType::Custom, ui::Rect(0, 0, kButtonWidth, kButtonHeight));
    button->setImage(platform::Image::named(image));
    button->setTitleColor(platform::Color::rgb(153, 153, 153));
    button->titleLabel()->setFont(platform::Font::systemFont(12));
    return button;
}

}  // namespace

QSFriendsNearbyTableViewCell::QSFriendsNearbyTableViewCell(ui::TableViewCellStyle style,
                                                           const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
}

std::string QSFriendsNearbyTableViewCell::raisedStar(const std::string& star)
{
    // The leading integer of the text, as a text's integer value reads it: 0 when there is none.
    const char* text = star.c_str();
    char* end = nullptr;
    // strtoll skips leading spaces and stops at the first non-digit, leaving end at the start when
    // no number is found.
    const long long value = std::strtoll(text, &end, 10);
    // For example "12" gives "13", " 7 likes" gives "8", and "" or "abc" gives "1".
    return std::to_string((end == text ? 0 : value) + 1);
}

std::shared_ptr<QSFriendsNearbyTableViewCell> QSFriendsNearbyTableViewCell::loadFromNib()
{
    // The cell uses the default style and kIdentifier as its reuse identifier.
    auto cell = std::make_shared<QSFriendsNearbyTableViewCell>();
    ui::View& content = *cell->contentView();

    // The width of 300 is only a starting frame; layoutSubviews gives the card the row's real
    // width.
    cell->bgView = std::make_shared<ui::View>(ui::Rect(0, 5, 300, kCardHeight));
    content.addSubview(cell->bgView);
    cell->imgPhotoView = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 150, kCardHeight));
    cell->bgView->addSubview(cell->imgPhotoView);

    cell->lblName = std::make_shared<ui::Label>();
    cell->lblName->setFont(platform::Font::systemFont(14));
    cell->lblName->setNumberOfLines(2);
    cell->lblName->setLineBreakMode(platform::LineBreakMode::CharWrap);
    cell->bgView->addSubview(cell->lblName);
    cell->lblAge = std::make_shared<ui::Label>();
    cell->lblAge->setFont(platform::Font::systemFont(13));
    cell->bgView->addSubview(cell->lblAge);
    cell->lblIndustry = std::make_shared<ui::Label>();
    cell->lblIndustry->setFont(platform::Font::systemFont(13));
    cell->bgView->addSubview(cell->lblIndustry);

    cell->btnLike = counterButton("home_like");
    cell->btnComment = counterButton("home_comment");
    // The add button is a square of the counters' height and shows only a picture, set when a
    // record is bound.
    cell->btnAdd = ui::Button::create(ui::ButtonType::Custom, ui::Rect(0, 0, kButtonHeight, kButtonHeight));
    for (const auto& button : {cell->btnLike, cell->btnComment, cell->btnAdd}) {
        cell->bgView->addSubview(button);
    }
    // The buttons live in the cell: they reach it weakly.
    std::weak_ptr<ui::View> weak = cell;
    // One factory serves all three buttons by taking the member function to call. Each handler
    // locks the weak pointer, so a press after the cell is gone does nothing.
    auto action = [weak](void (QSFriendsNearbyTableViewCell::*operation)()) {
        return [weak, operation](ui::Control&) {
            // The weak pointer was taken from a QSFriendsNearbyTableViewCell, so the static cast
            // restores the type it was made with.
            if (auto shown = std::static_pointer_cast<QSFriendsNearbyTableViewCell>(weak.lock())) {
                (shown.get()->*operation)();
            }
        };
    };
    cell->btnLike->addTarget(action(&QSFriendsNearbyTableViewCell::btnLikePressed), ui::ControlEventTouchUpInside);
    cell->btnComment->addTarget(action(&QSFriendsNearbyTableViewCell::btnCommentPressed),
                                ui::ControlEventTouchUpInside);
    cell->btnAdd->addTarget(action(&QSFriendsNearbyTableViewCell::btnAddPressed), ui::ControlEventTouchUpInside);

    // awakeFromNib dereferences every view, so it must run only after all of them have been
    // created above.
    cell->awakeFromNib();
    return cell;
}

void QSFriendsNearbyTableViewCell::awakeFromNib()
{
    contentView()->setBackgroundColor(impressions_colors::kListGrey);
    setBackgroundColor(impressions_colors::kListGrey);
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    bgView->setBackgroundColor(platform::Color::white());
    bgView->setClipsToBounds(true);
    bgView->setCornerRadius(4);
    bgView->setBorder(0.5, platform::Color::rgb(202, 202, 202));
    const double screen = ui::Screen::bounds().width();
    // The picture takes half the screen width; for example 375 gives 187.5.
    imgPhotoWidth.constant = screen / 2;
    // This is the offset of the comment count from the card's middle: 375 / 4 − 50 / 2 = 68.75.
    btnCommentCenterX.constant = screen / 4 - btnComment->width() / 2;
    btnLike->setTitleEdgeInsets(ui::EdgeInsets{10, 0, 0, 0});
    btnComment->setTitleEdgeInsets(ui::EdgeInsets{10, 0, 0, 0});
    lblAge->setTextColor(impressions_colors::kThemeYellow);
    lblIndustry->setTextColor(impressions_colors::kThemeYellow);
    lblName->setTextColor(kTitleGrey);
    imgPhotoView->setClipsToBounds(true);
    imgPhotoView->setContentMode(platform::ContentMode::AspectFill);
    // The new constants are used only by layoutSubviews, so a layout pass is requested.
    setNeedsLayout();
}

void QSFriendsNearbyTableViewCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    // The card fills the row below a 5-point gap; the picture takes the
    // left part, the texts and the buttons the rest.
    const double width = contentView()->bounds().width();
    // The card is 125 high below the 5-point gap, which leaves 5 of the 135-point row free below
    // it.
    bgView->setFrame(ui::Rect(0, 5, width, kCardHeight));
    const double photo = imgPhotoWidth.constant;
    imgPhotoView->setFrame(ui::Rect(0, 0, photo, kCardHeight));
    const double left = photo + 10;
    // Clamped at 0 so a very narrow row never yields a negative label width.
    const double textWidth = std::max(0.0, width - left - 10);
    lblName->setFrame(ui::Rect(left, 6, textWidth, 44));
    lblAge->setFrame(ui::Rect(left, 52, textWidth, 18));
    lblIndustry->setFrame(ui::Rect(left, 72, textWidth, 18));
    // All three buttons share one baseline: 125 − 30 − 6 = 89.
    const double buttonTop = kCardHeight - kButtonHeight - 6;
    btnLike->setFrame(ui::Rect(left - 6, buttonTop, kButtonWidth, kButtonHeight));
    btnAdd->setFrame(ui::Rect(width - kButtonHeight - 10, buttonTop, kButtonHeight, kButtonHeight));
    // The comment count at its place in the right half, but never over the
    // like count or the add button (the half is narrow on small screens).
    const double centred = width / 2 + btnCommentCenterX.constant - kButtonWidth / 2;
    const double commentX =
        std::max(btnLike->right() + 4, std::min(centred, btnAdd->left() - 4 - kButtonWidth));
    btnComment->setFrame(ui::Rect(commentX, buttonTop, kButtonWidth, kButtonHeight));
}

void QSFriendsNearbyTableViewCell::updateTableViewCellWithFriendInfoModel(const QSFriendInfoModelPtr& record)
{
    // A null record is stored too, so every button handler then returns without acting.
    model = record;
    if (!model) {
        return;
    }
    // A buddy gets the send-message picture and anyone else the add picture; the same test decides
    // what the add button opens.
    btnAdd->setImage(
        platform::Image::named(TvHttpTool::isMemberOfBuddiesWithhxKey(model->hxKey) ? "home_sendmsg" : "home_add"));
    btnLike->setImage(platform::Image::named(model->isLike ? "home_like_selected" : "home_like"));
    image_view_remote::TvSetImageWithUrl(imgPhotoView, model->img, platform::Image::named("PlaceHolder"));
    // Absent values show empty texts.
    lblAge->setText(impressionAgeText(model->userAge));
    lblIndustry->setText(model->occupation);
    lblName->setText(model->title);
    // Both counts are shown exactly as the service's text; a like raises the stored text through
    // raisedStar.
    btnLike->setTitle(model->star);
    btnComment->setTitle(model->replyTimes);
}

void QSFriendsNearbyTableViewCell::btnLikePressed()
{
    // A liked record, including one whose like is still waiting for its reply, ignores further
    // presses, so one record never sends two likes at once.
    if (model && !model->isLike) {
        like();
    }
}

void QSFriendsNearbyTableViewCell::like()
{
    // The like works on the record and the list, not on this cell, which
    // may show another record by the time the reply comes.
    auto record = model;
    // When the cell is in no screen, the weak pointer is empty and every reload below does
    // nothing.
    ui::ViewController* shown = view_utils::ViewController(*this);
    std::weak_ptr<ui::ViewController> screen = shown ? shown->sharedController() : nullptr;
    // The heart fills before the request leaves; the reload draws it at once.
    record->isLike = true;
    reloadListOf(screen);
    TvHttpTool::requestPOSTWithURL(
        "impressApi/star", platform::Json{{"impressEditId", record->impressEditId}},
        [record, screen](const platform::Json& reply) {
            // Only code 1 counts as success; the count is raised from whatever text the record
            // holds when the reply arrives.
            if (TvReply::intValue(reply, "code") == 1) {
                showHint("点赞成功");
                record->star = raisedStar(record->star);
                reloadListOf(screen);
                return;
            }
            // Any other code takes the like back. The service's message is shown only when it has
            // one.
            record->isLike = false;
            reloadListOf(screen);
            const std::string message = TvReply::text(reply, "message").value_or("");
            if (!message.empty()) {
                showHint(message);
            }
        },
        [record, screen](const platform::HttpError&) {
            // A like that never reached the service is taken back, so it can be tried again.
            record->isLike = false;
            reloadListOf(screen);
            showHint("网络错误");
        });
}

void QSFriendsNearbyTableViewCell::btnCommentPressed()
{
    if (!model) {
        return;
    }
    auto comments = routes::open<routes::ReplyViewController>();
    // The title is set only when the route yields a screen; the id, the reply type and the push
    // are still applied to the opening.
    if (comments.screen()) {
        comments.screen()->setTitle("查看评论");
    }
    // The comments are looked up by the impression's id, with reply type 1.
    comments->setNewsId(model->impressEditId);
    comments->setReplytype(1);
    ui::ViewController* screen = view_utils::ViewController(*this);
    // Without a screen around the cell, the push gets no navigation controller.
    comments.push(screen ? screen->navigationController() : nullptr, true);
}

void QSFriendsNearbyTableViewCell::btnAddPressed()
{
    if (!model) {
        return;
    }
    auto me = std::static_pointer_cast<QSFriendsNearbyTableViewCell>(sharedView());
    // The delegate pointer shares the cell's ownership while pointing at its
    // ChatViewControllerDelegate part, so the chat keeps the whole cell alive as long as it holds
    // the delegate.
    chatOrAskFriend(*model, *this,
                    std::shared_ptr<ChatViewControllerDelegate>(me, static_cast<ChatViewControllerDelegate*>(this)));
}

void QSFriendsNearbyTableViewCell::avatarWithChatter(const std::string& chatter,
                                                     std::function<void(const FriendDataPtr&)> successBlock,
                                                     std::function<void(const platform::HttpError&)> failedBlock)
{
    // Forwards the chat screen's request to the profile lookup, passing false and handing the two
    // callbacks on untouched.
    TvHttpTool::GetUserDetailInfo(chatter, false, std::move(successBlock), std::move(failedBlock));
}
