/*
 * Builds and lays out one notice row, fills it from a ForumNoticeDataModel and routes its taps.
 * The constructor creates each subview once. setDataModel stores the notice, sets the texts and
 * the avatar, and asks for layout. layoutSubviews places everything at fixed offsets inside
 * kRowHeight, using only the current width. Avatar and chat taps push screens on the navigation
 * controller of the screen holding the cell. The quote asks that screen to open the topic, and the
 * reply button reports the row to the weakly held delegate.
 */
#include "circles/notices/ForumNoticeCell.h"

#include <algorithm>

#include "circles/AnonymousAuthor.h"
#include "circles/ForumLook.h"
#include "circles/ForumNoticeViewController.h"
#include "circles/records/ForumSections.h"
#include "foundation/text/ConvertToCommonEmoticonsHelper.h"
#include "foundation/text/IsolatedText.h"
#include "foundation/controls/ImageViewRemote.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/account/TvTools.h"
#include "foundation/controls/ViewUtils.h"

namespace {

const platform::Color kNameGrey = platform::Color::rgb(51, 51, 51);
const platform::Color kQuoteGrey = platform::Color::rgb(101, 101, 101);

// Makes one label with the given font size, colour and line count; the line count defaults to a
// single line.
std::shared_ptr<ui::Label> cellLabel(double size, const platform::Color& color, int lines = 1)
{
    auto label = std::make_shared<ui::Label>();
    label->setFont(platform::Font::systemFont(size));
    label->setTextColor(color);
    label->setNumberOfLines(lines);
    return label;
}

// Makes a rounded 13-point button with a white title that turns light grey while pressed.
std::shared_ptr<ui::Button> makeButton(const std::string& title, const platform::Color& background)
{
    auto button = ui::Button::create(ui::ButtonType::Custom);
    button->setTitle(title);
    button->setTitleColor(platform::Color::white());
    button->setTitleColor(platform::Color::lightGray(), ui::ControlStateHighlighted);
    button->titleLabel()->setFont(platform::Font::systemFont(13));
    button->setBackgroundColor(background);
    button->setCornerRadius(3);
    button->setClipsToBounds(true);
    return button;
}

}  // namespace

ForumNoticeCell::ForumNoticeCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    initContentView();
}

void ForumNoticeCell::initContentView()
{
    ui::View& content = *contentView();
    headImageView = std::make_shared<ui::ImageView>();
    headImageView->setCornerRadius(20);
    headImageView->setClipsToBounds(true);
    headImageView->setContentMode(platform::ContentMode::AspectFill);
    // Interaction is turned on so the tap action attached below can reach the image view; the
    // quote label does the same.
    headImageView->setUserInteractionEnabled(true);
    view_utils::setTapActionWithBlock(*headImageView, [this] { tapTheAvatar(); });
    content.addSubview(headImageView);

    nameLabel = cellLabel(15, kNameGrey);
    content.addSubview(nameLabel);
    timeLabel = cellLabel(11, kTimeGrey);
    content.addSubview(timeLabel);

    sendMessageBtn = makeButton("聊天", kChatBlue);
    sendMessageBtn->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&) { sendMessageBtnClick(); });
    content.addSubview(sendMessageBtn);

    messageContextLabel = cellLabel(14, platform::Color::black(), 2);
    messageContextLabel->setLineBreakMode(platform::LineBreakMode::CharWrap);
    content.addSubview(messageContextLabel);

    bgImageView = std::make_shared<ui::ImageView>();
    // A missing image leaves the bubble blank. The 25-point insets keep its corners from
    // stretching when it is sized to the column.
    if (auto picture = platform::Image::named("pomar_recomment_notice_bg.png")) {
        bgImageView->setImage(picture->resizableImage(ui::EdgeInsets{25, 25, 25, 25}));
    }
    content.addSubview(bgImageView);

    noticeLabel = cellLabel(13, kQuoteGrey, 2);
    noticeLabel->setLineBreakMode(platform::LineBreakMode::CharWrap);
    noticeLabel->setUserInteractionEnabled(true);
    view_utils::setTapActionWithBlock(*noticeLabel, [this] { tapNoticeLabel(); });
    content.addSubview(noticeLabel);

    typeLabel = cellLabel(11, kMarkYellow);
    content.addSubview(typeLabel);

    noticeBtn = makeButton("回复", kMarkYellow);
    noticeBtn->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&) { noticeBtnClick(); });
    content.addSubview(noticeBtn);

    auto separator = std::make_shared<ui::View>();
    // Tag 1 is how layoutSubviews finds the separator again, since no member holds it.
    separator->setTag(1);
    separator->setBackgroundColor(kSeparatorGrey);
    content.addSubview(separator);
}

std::string ForumNoticeCell::noticeText(const ForumNoticeDataModel& notice)
{
    // A msgType of 1 picks the topic lead; every other value picks the comment lead.
    const std::string lead = notice.isTopicReply() ? "回复我的主题：" : "回复我的评论：";
    return lead + isolatedText(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(notice.parentMsg));
}

void ForumNoticeCell::setDataModel(const ForumNoticeDataModelPtr& notice)
{
    // The notice is stored first, even when it is null, so the tap handlers see null and do
    // nothing. A null notice leaves the labels with their previous text.
    dataModel = notice;
    if (!notice) {
        return;
    }
    timeLabel->setText(TvTools::lastMessageTimeByCreateTime(notice->createTime));
    typeLabel->setText(ForumSections::noticeLabel(notice->forumType));
    // A named replier's avatar waits on the same placeholder an anonymous one shows.
    anonymous_author::show(headImageView, *nameLabel, notice->fromPomar, notice->fromUserImg,
                           anonymous_author::kPicture,
                           ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(notice->fromUserName));
    // An anonymous author has no chat to open.
    sendMessageBtn->setHidden(anonymous_author::isAnonymous(notice->fromPomar));
    // The reply and the quote both have their emoji codes converted before display.
    messageContextLabel->setText(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(notice->childMsg));
    noticeLabel->setText(noticeText(*notice));
    // Only the texts changed, but layout is asked for again so the labels are redrawn in their
    // frames.
    setNeedsLayout();
}

void ForumNoticeCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    // The text column starts at 65: a 15-point margin, the 40-point avatar and a 10-point gap. At
    // width 375 the column is 375 - 65 - 15 = 295 wide, and it clamps at 0 on narrower widths.
    const double column = 65;
    const double columnWidth = std::max(0.0, width - column - 15);
    headImageView->setFrame(ui::Rect(15, 15, 40, 40));
    // At width 375 the chat button sits at x 310, which leaves the name 310 - 10 - 65 = 235
    // points.
    sendMessageBtn->setFrame(ui::Rect(width - 15 - 50, 17, 50, 24));
    nameLabel->setFrame(ui::Rect(column, 15, std::max(0.0, sendMessageBtn->left() - 10 - column), 20));
    timeLabel->setFrame(ui::Rect(column, 38, columnWidth, 15));
    messageContextLabel->setFrame(ui::Rect(column, 60, columnWidth, 36));
    bgImageView->setFrame(ui::Rect(column, 100, columnWidth, 50));
    // The quote sits 10 points inside the bubble on each side (x 75, width 275 at width 375) and
    // 10 below the bubble's top at 100.
    noticeLabel->setFrame(ui::Rect(column + 10, 110, std::max(0.0, columnWidth - 20), 36));
    typeLabel->setFrame(ui::Rect(column, 158, std::max(0.0, columnWidth - 70), 20));
    // The reply button sits 15 from the right edge, at x 304 at width 375.
    noticeBtn->setFrame(ui::Rect(width - 15 - 56, 156, 56, 24));
    if (auto separator = contentView()->viewWithTag(1)) {
        // The separator takes the row's last point, y 187, so it assumes every row is exactly
        // kRowHeight tall.
        separator->setFrame(ui::Rect(0, kRowHeight - 1, width, 1));
    }
}

void ForumNoticeCell::tapTheAvatar()
{
    // An anonymous replier has no profile to open.
    if (!dataModel || anonymous_author::isAnonymous(dataModel->fromPomar)) {
        return;
    }
    ui::ViewController* screen = view_utils::ViewController(*this);
    auto profile = routes::open<routes::OtherPeopleViewController>();
    profile->setPomarId(dataModel->fromPomar);
    // With no hosting screen, push is given a null navigation controller.
    profile.push(screen ? screen->navigationController() : nullptr, true);
}

void ForumNoticeCell::sendMessageBtnClick()
{
    if (!dataModel || anonymous_author::isAnonymous(dataModel->fromPomar)) {
        return;
    }
    ui::ViewController* screen = view_utils::ViewController(*this);
    // The chat is opened under the key that TvTools::GetHxKey gives for the replier's number.
    auto chat = routes::open<routes::ChatViewController>(TvTools::GetHxKey(dataModel->fromPomar), false);
    auto me = std::static_pointer_cast<ForumNoticeCell>(sharedView());
    // The aliasing constructor makes the delegate pointer share ownership with the cell's own
    // shared pointer, so anyone holding it keeps the cell alive. The static_pointer_cast assumes
    // sharedView returns this cell.
    chat->setDelelgate(std::shared_ptr<ChatViewControllerDelegate>(me, static_cast<ChatViewControllerDelegate*>(this)));
    chat->setPomar(dataModel->fromPomar);
    // The title is set only when the route has created its screen.
    if (chat.screen()) {
        chat.screen()->setTitle(dataModel->fromUserName);
    }
    chat.push(screen ? screen->navigationController() : nullptr, true);
}

void ForumNoticeCell::noticeBtnClick()
{
    // The row comes from setRow. Nothing happens if the screen holding the delegate is gone.
    if (auto owner = delegate()) {
        owner->clickReplyBtnWithIndex(row);
    }
}

void ForumNoticeCell::tapNoticeLabel()
{
    if (!dataModel) {
        return;
    }
    // Only a ForumNoticeViewController can open the topic; in any other screen the quote tap does
    // nothing.
    auto* screen = dynamic_cast<ForumNoticeViewController*>(view_utils::ViewController(*this));
    if (screen) {
        screen->openTopic(dataModel);
    }
}

void ForumNoticeCell::avatarWithChatter(const std::string& chatter,
                                        std::function<void(const FriendDataPtr&)> successBlock,
                                        std::function<void(const platform::HttpError&)> failedBlock)
{
    // Both callbacks pass straight through to the request, and the cell keeps no part of the
    // result.
    TvHttpTool::GetUserDetailInfo(chatter, false, std::move(successBlock), std::move(failedBlock));
}
