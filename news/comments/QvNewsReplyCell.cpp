#include "news/comments/QvNewsReplyCell.h"

#include <algorithm>

#include "foundation/ConvertToCommonEmoticonsHelper.h"
#include "foundation/ImageViewRemote.h"
#include "foundation/NSDate.h"
#include "foundation/TvHttpTool.h"
#include "foundation/ViewUtils.h"
#include "news/comments/ReplyText.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {

const platform::Color kTimeGrey = platform::Color::rgb(155, 155, 155);
const platform::Color kSeparatorGrey = platform::Color::rgb(200, 199, 204);

constexpr double kColumnX = 75;  // the avatar's right edge + 10
constexpr double kRightMargin = 15;
constexpr double kNameTop = 25;
constexpr double kRowHeight = 15;
constexpr double kGap = 12;
constexpr double kMinTextHeight = 20;
constexpr double kReplyGap = 8;

std::shared_ptr<ui::Label> makeLabel(const platform::Font& font, const platform::Color& color)
{
    auto label = std::make_shared<ui::Label>();
    label->setFont(font);
    label->setTextColor(color);
    return label;
}

}  // namespace

QvNewsReplyCell::QvNewsReplyCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    initContentView();
}

void QvNewsReplyCell::initContentView()
{
    ui::View& content = *contentView();
    // The views live inside the cell, so their actions may refer to it directly.
    replyUserAvatar = std::make_shared<ui::ImageView>(ui::Rect(15, 20, 50, 50));
    replyUserAvatar->setCornerRadius(25);
    replyUserAvatar->setClipsToBounds(true);
    replyUserAvatar->setBackgroundColor(platform::Color::red());
    replyUserAvatar->setContentMode(platform::ContentMode::AspectFill);
    replyUserAvatar->setUserInteractionEnabled(true);
    view_utils::setTapActionWithBlock(*replyUserAvatar, [this] { goToAnotherVc(); });
    content.addSubview(replyUserAvatar);

    nameLabel = makeLabel(platform::Font::systemFont(15), platform::Color::black());
    content.addSubview(nameLabel);

    timesLabel = makeLabel(platform::Font::systemFont(11), kTimeGrey);
    timesLabel->setText("俩小时前");
    content.addSubview(timesLabel);

    replyContentLabel = makeLabel(platform::Font::systemFont(14), platform::Color::black());
    replyContentLabel->setNumberOfLines(0);
    replyContentLabel->setLineBreakMode(platform::LineBreakMode::CharWrap);
    replyContentLabel->setUserInteractionEnabled(true);
    replyContentLabel->setText("这是一条评论");
    view_utils::setTapActionWithBlock(*replyContentLabel, [this] { postCommentToReplier(); });
    content.addSubview(replyContentLabel);

    segmentLabel = std::make_shared<ui::Label>();
    segmentLabel->setBackgroundColor(kSeparatorGrey);
    content.addSubview(segmentLabel);

    // On the cell itself, above its content view.
    chatBtn = ui::Button::create(ui::ButtonType::Custom);
    chatBtn->setImage(platform::Image::named("home_comment"));
    chatBtn->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&) { moreReplyClick(); });
    addSubview(chatBtn);
}

std::string QvNewsReplyCell::lastMessageTimeByCreateTime(int64_t createTime)
{
    return NSDate::formattedTimeFromTimeInterval(createTime);
}

void QvNewsReplyCell::setInnerModel(const replyInnerModelPtr& comment)
{
    innerModel = comment;
    static const replyInnerModel kNoComment;
    const replyInnerModel& shown = comment ? *comment : kNoComment;
    const bool review = replyType == 2;
    image_view_remote::TvSetImageWithUrl(replyUserAvatar, review ? shown.userImg : shown.img,
                                         platform::Image::named("PlaceHolder"));
    nameLabel->setText(review ? shown.userName : shown.name);
    replyContentLabel->setText(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(shown.content));
    timesLabel->setText(lastMessageTimeByCreateTime(review ? shown.createTime : shown.time));
    segmentLabel->setHidden(shown.newsReplyMutualList.empty());
    addReplyView();
    setNeedsLayout();
}

std::shared_ptr<platform::RichTextContainer> QvNewsReplyCell::creatTextContainerWithIndex(size_t index) const
{
    const double width = ui::Screen::bounds().width() - reply_text::kWidthInset;
    static const newsReplyMutualList kNoReply;
    if (!innerModel || index >= innerModel->newsReplyMutualList.size()) {
        return reply_text::container(kNoReply, "", width);
    }
    const auto& reply = innerModel->newsReplyMutualList[index];
    return reply_text::container(reply ? *reply : kNoReply, innerModel->pomar, width);
}

void QvNewsReplyCell::addTableViewItems()
{
    std::vector<std::shared_ptr<platform::RichTextContainer>> containers;
    const size_t count = innerModel ? innerModel->newsReplyMutualList.size() : 0;
    for (size_t i = 0; i < count; ++i) {
        containers.push_back(creatTextContainerWithIndex(i));
    }
    textContainers = std::move(containers);
}

void QvNewsReplyCell::addReplyView()
{
    addTableViewItems();
    for (const auto& label : replyViewArray) {
        label->removeFromSuperview();
    }
    replyViewArray.clear();

    const size_t count = textContainers.size();
    const size_t shown = std::min(count, kShownReplies);
    for (size_t i = 0; i < shown; ++i) {
        auto label = std::make_shared<ui::RichTextLabel>();
        label->setTapEnabled(true);
        label->setTapAction([this, i](ui::RichTextLabel&) { clickRichTextWithReplyIndex(int64_t(i)); });
        label->setDelegate(static_cast<ui::RichTextLabelDelegate*>(this));
        label->setTextContainer(textContainers[i]);
        contentView()->addSubview(label);
        replyViewArray.push_back(label);
    }

    for (const auto& button : moreReplyBtnArr) {
        button->removeFromSuperview();
    }
    moreReplyBtnArr.clear();
    if (count <= kShownReplies) {
        if (moreReplyCountBtn) {
            moreReplyCountBtn->setHidden(true);
        }
        return;
    }
    auto more = ui::Button::create(ui::ButtonType::Custom);
    more->setTitleColor(platform::Color::rgb(0, 0, 255));
    more->titleLabel()->setFont(platform::Font::systemFont(11));
    more->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&) { moreReplyClick(); });
    more->setTitle("更多" + std::to_string(count - kShownReplies) + "条回复...");
    contentView()->addSubview(more);
    moreReplyBtnArr.push_back(more);
    moreReplyCountBtn = more;
    more->setHidden(false);
}

double QvNewsReplyCell::placeViews(double width) const
{
    const double columnWidth = std::max(0.0, width - kColumnX - kRightMargin);
    const ui::Size name = nameLabel->sizeThatFits({0, kRowHeight});
    nameLabel->setFrame(ui::Rect(kColumnX, kNameTop, std::min(name.width, columnWidth - 30), kRowHeight));
    chatBtn->setFrame(ui::Rect(width - kRightMargin - 30, 15, 30, 30));
    const ui::Size time = timesLabel->sizeThatFits({0, kRowHeight});
    timesLabel->setFrame(ui::Rect(kColumnX, nameLabel->bottom() + kGap, time.width, kRowHeight));
    const double textHeight = std::max(kMinTextHeight, replyContentLabel->sizeThatFits({columnWidth, 0}).height);
    replyContentLabel->setFrame(ui::Rect(kColumnX, timesLabel->bottom() + kGap, columnWidth, textHeight));
    // Placed even while hidden: a comment without replies ends 10 below it.
    segmentLabel->setFrame(ui::Rect(kColumnX, replyContentLabel->bottom() + kGap, columnWidth, 0.5));
    double bottom = segmentLabel->bottom() + 10;

    double top = segmentLabel->bottom() + kReplyGap;
    for (const auto& label : replyViewArray) {
        // The container's own height, computed once when it was built.
        const double height = label->textContainer() ? label->textContainer()->textHeight() : 0;
        label->setFrame(ui::Rect(kColumnX, top, columnWidth, height));
        top = label->bottom() + kReplyGap;
    }
    if (!replyViewArray.empty()) {
        bottom = std::max(bottom, replyViewArray.back()->bottom() + 20);
    }
    if (!moreReplyBtnArr.empty() && !replyViewArray.empty()) {
        const auto& more = moreReplyBtnArr.back();
        const ui::Size title = more->sizeThatFits({0, 20});
        more->setFrame(ui::Rect(width - kRightMargin - title.width, replyViewArray.back()->bottom() + 10, title.width, 20));
        bottom = more->bottom() + 20;
    }
    return bottom;
}

void QvNewsReplyCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    placeViews(contentView()->bounds().width());
}

ui::Size QvNewsReplyCell::sizeThatFits(ui::Size size) const
{
    const double width = size.width > 0 ? size.width : bounds().width();
    return {width, placeViews(width)};
}

void QvNewsReplyCell::openProfile(const std::string& pomar)
{
    ui::ViewController* screen = view_utils::ViewController(*this);
    auto profile = routes::open<routes::OtherPeopleViewController>();
    profile->setPomarId(pomar);
    profile.push(screen ? screen->navigationController() : nullptr, true);
}

void QvNewsReplyCell::goToAnotherVc()
{
    if (innerModel) {
        openProfile(innerModel->pomar);
    }
}

void QvNewsReplyCell::postCommentToReplier()
{
    if (auto owner = delegate()) {
        owner->clickReplyContentLabelWithIndex(row);
    }
}

void QvNewsReplyCell::clickRichTextWithReplyIndex(int64_t index)
{
    if (auto owner = delegate()) {
        owner->clickRichContentLabelWithFloorIndex(row, index);
    }
}

void QvNewsReplyCell::moreReplyClick()
{
    if (auto owner = delegate()) {
        owner->clickMoreDetailBtnWithIndex(row);
    }
}

void QvNewsReplyCell::richTextLabelDidTapRun(ui::RichTextLabel&, const platform::RichTextRun& run)
{
    if (run.kind != platform::RichTextRun::Kind::Link) {
        return;
    }
    if (const std::string* pomar = run.dataText()) {
        openProfile(*pomar);
    }
}

void QvNewsReplyCell::avatarWithChatter(const std::string& chatter,
                                        std::function<void(const FriendDataPtr&)> successBlock,
                                        std::function<void(const platform::HttpError&)> failedBlock)
{
    TvHttpTool::GetUserDetailInfo(
        chatter, false,
        [successBlock](const FriendDataPtr& record) {
            if (successBlock) {
                successBlock(record);
            }
        },
        [failedBlock](const platform::HttpError& error) {
            if (failedBlock) {
                failedBlock(error);
            }
        });
}
