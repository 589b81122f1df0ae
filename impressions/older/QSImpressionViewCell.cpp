/*
 * Builds and binds the card of the older home's strip. loadFromNib creates the views at fixed
 * frames inside the 110 by 160 card, and awakeFromNib styles them and installs the tap on the
 * small picture. updateImpressionCellWithFriendInfoModel fills the views from a record. A tap
 * hands the bound record to the chat-or-ask helper with the card as its chat delegate.
 * impressionAgeText is shared with the neighbour-list card.
 */
#include "impressions/older/QSImpressionViewCell.h"

#include "foundation/controls/ImageViewRemote.h"
#include "impressions/older/ChatOrAskFriend.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/account/TvTools.h"
#include "foundation/controls/ViewUtils.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/NavigationController.h"

std::string impressionAgeText(const std::string& userAge)
{
    // For example "25" gives "25岁", while an empty age gives an empty text.
    return userAge.empty() ? std::string() : userAge + "岁";
}

QSImpressionViewCell::QSImpressionViewCell(ui::Rect frame) : ui::CollectionViewCell(frame) {}

std::shared_ptr<QSImpressionViewCell> QSImpressionViewCell::loadFromNib()
{
    auto cell = std::make_shared<QSImpressionViewCell>();
    ui::View& content = *cell->contentView();

    cell->bgView = std::make_shared<ui::View>(ui::Rect(0, 0, kWidth, kHeight));
    content.addSubview(cell->bgView);

    // The picture fills the top 110 points. Below it sit the name at 115, the age at 136, and the
    // 24-point add picture at the right from 132 to 156.
    cell->photoImgView = std::make_shared<ui::ImageView>(ui::Rect(0, 0, kWidth, 110));
    cell->bgView->addSubview(cell->photoImgView);

    cell->lblName = std::make_shared<ui::Label>(ui::Rect(6, 115, kWidth - 12, 20));
    cell->lblName->setFont(platform::Font::systemFont(13));
    cell->lblName->setTextColor(platform::Color::rgb(51, 51, 51));
    cell->bgView->addSubview(cell->lblName);

    cell->lblAge = std::make_shared<ui::Label>(ui::Rect(6, 136, 60, 18));
    cell->lblAge->setFont(platform::Font::systemFont(12));
    cell->lblAge->setTextColor(platform::Color::rgb(248, 215, 28));
    cell->bgView->addSubview(cell->lblAge);

    cell->addImgView = std::make_shared<ui::ImageView>(ui::Rect(kWidth - 30, 132, 24, 24));
    cell->bgView->addSubview(cell->addImgView);

    // awakeFromNib uses every view, so it runs only after all of them exist.
    cell->awakeFromNib();
    return cell;
}

void QSImpressionViewCell::awakeFromNib()
{
    bgView->setBackgroundColor(platform::Color::white());
    bgView->setClipsToBounds(true);
    bgView->setCornerRadius(4);
    bgView->setBorder(0.5, platform::Color::rgb(202, 202, 202));

    addImgView->setUserInteractionEnabled(true);
    // The card lives in the strip, which its screen owns: the tap reaches it weakly.
    std::weak_ptr<ui::View> weak = sharedView();
    view_utils::setTapActionWithBlock(*addImgView, [weak] {
        if (auto cell = std::static_pointer_cast<QSImpressionViewCell>(weak.lock())) {
            cell->addTapClick();
        }
    });

    photoImgView->setClipsToBounds(true);
    photoImgView->setContentMode(platform::ContentMode::AspectFill);
}

void QSImpressionViewCell::updateImpressionCellWithFriendInfoModel(const QSFriendInfoModelPtr& record)
{
    // A null record is stored as well, so a later tap returns without acting.
    model = record;
    if (!model) {
        return;
    }
    // A buddy shows the send-message picture and anyone else the add picture, matching what a tap
    // opens.
    addImgView->setImageNamed(TvHttpTool::isMemberOfBuddiesWithhxKey(model->hxKey) ? "home_sendmsg" : "home_add");
    image_view_remote::TvSetImageWithUrl(photoImgView, model->img, platform::Image::named("PlaceHolder"));
    lblAge->setText(impressionAgeText(model->userAge));
    // This card shows the member's userName, whereas the neighbour-list card shows the
    // impression's title.
    lblName->setText(model->userName);
}

void QSImpressionViewCell::addTapClick()
{
    if (!model) {
        return;
    }
    auto me = std::static_pointer_cast<QSImpressionViewCell>(sharedView());
    // The delegate pointer shares the card's ownership while pointing at its
    // ChatViewControllerDelegate part, keeping the card alive for as long as the chat holds it.
    chatOrAskFriend(*model, *this,
                    std::shared_ptr<ChatViewControllerDelegate>(me, static_cast<ChatViewControllerDelegate*>(this)));
}

void QSImpressionViewCell::avatarWithChatter(const std::string& chatter,
                                             std::function<void(const FriendDataPtr&)> successBlock,
                                             std::function<void(const platform::HttpError&)> failedBlock)
{
    // Forwards to the profile lookup with false, moving the callbacks through.
    TvHttpTool::GetUserDetailInfo(chatter, false, std::move(successBlock), std::move(failedBlock));
}
