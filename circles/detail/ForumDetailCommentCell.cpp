#include "circles/detail/ForumDetailCommentCell.h"

#include <algorithm>

#include "circles/PhotoBrowser.h"
#include "circles/detail/ForumReplyLine.h"
#include "foundation/ConvertToCommonEmoticonsHelper.h"
#include "foundation/ImageViewRemote.h"
#include "foundation/NSDate.h"
#include "foundation/ScreenRoutes.h"
#include "foundation/TvUtilities.h"
#include "foundation/TvShowImageView.h"
#include "foundation/ViewUtils.h"
#include "platform/core/Log.h"
#include "platform/ui/Window.h"

namespace {

const platform::Color kMarkYellow = platform::Color::rgb(248, 215, 28);
const platform::Color kTimeGrey = platform::Color::rgb(155, 155, 155);
const platform::Color kSeparatorGrey = platform::Color::rgb(238, 238, 238);

constexpr double kColumnX = 75;
constexpr double kRightMargin = 15;
constexpr double kTimeTop = 52;
constexpr double kRowHeight = 15;
constexpr double kTextTop = 79;
constexpr double kMinTextHeight = 20;
constexpr double kLineGap = 8;

double screenWidth()
{
    return ui::Screen::bounds().width();
}

double thumbnailSide()
{
    return (screenWidth() - FloorDataModel::kPictureRowInset) / 3;
}

std::shared_ptr<ui::Label> makeLabel(const platform::Font& font, const platform::Color& color)
{
    auto label = std::make_shared<ui::Label>();
    label->setFont(font);
    label->setTextColor(color);
    return label;
}

}  // namespace

ForumDetailCommentCell::ForumDetailCommentCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    initContentView();
}

void ForumDetailCommentCell::initContentView()
{
    ui::View& content = *contentView();
    // The views below live inside the cell, so their actions may refer to it directly.
    auto withCell = [this](void (ForumDetailCommentCell::*method)()) { return [this, method] { (this->*method)(); }; };

    replyUserAvatar = std::make_shared<ui::ImageView>(ui::Rect(15, 20, 50, 50));
    replyUserAvatar->setCornerRadius(25);
    replyUserAvatar->setClipsToBounds(true);
    replyUserAvatar->setBackgroundColor(platform::Color::red());
    replyUserAvatar->setContentMode(platform::ContentMode::AspectFill);
    replyUserAvatar->setUserInteractionEnabled(true);
    view_utils::setTapActionWithBlock(*replyUserAvatar, withCell(&ForumDetailCommentCell::tapTheAvatar));
    content.addSubview(replyUserAvatar);

    nameLabel = makeLabel(platform::Font::systemFont(15), platform::Color::black());
    content.addSubview(nameLabel);

    floorLabel = makeLabel(platform::Font::systemFont(10), kMarkYellow);
    floorLabel->setTextAlignment(platform::TextAlignment::Center);
    floorLabel->setBorder(1, kMarkYellow);
    floorLabel->setCornerRadius(2);
    content.addSubview(floorLabel);

    ownerMarkLabel = makeLabel(platform::Font::boldSystemFont(10), platform::Color::white());
    ownerMarkLabel->setText("楼主");
    ownerMarkLabel->setTextAlignment(platform::TextAlignment::Center);
    ownerMarkLabel->setBackgroundColor(kMarkYellow);
    ownerMarkLabel->setCornerRadius(2);
    ownerMarkLabel->setClipsToBounds(true);
    content.addSubview(ownerMarkLabel);

    chatBtn = ui::Button::create(ui::ButtonType::Custom);
    chatBtn->setImage(platform::Image::named("home_comment"));
    chatBtn->addAction(ui::ControlEventTouchUpInside,
                       [run = withCell(&ForumDetailCommentCell::floorChatClick)](ui::Control&) { run(); });
    content.addSubview(chatBtn);

    timesLabel = makeLabel(platform::Font::systemFont(11), kTimeGrey);
    content.addSubview(timesLabel);
    phoneModelLabel = makeLabel(platform::Font::systemFont(11), kTimeGrey);
    content.addSubview(phoneModelLabel);

    replyContentLabel = makeLabel(platform::Font::systemFont(14), platform::Color::black());
    replyContentLabel->setNumberOfLines(0);
    replyContentLabel->setLineBreakMode(platform::LineBreakMode::CharWrap);
    replyContentLabel->setUserInteractionEnabled(true);
    view_utils::setTapActionWithBlock(*replyContentLabel, withCell(&ForumDetailCommentCell::pushToDetailVc));
    content.addSubview(replyContentLabel);

    photosView = std::make_shared<ui::View>();
    photosView->setBackgroundColor(platform::Color::clear());
    content.addSubview(photosView);
    for (int i = 0; i < kThumbnails; ++i) {
        auto thumbnail = std::make_shared<ui::ImageView>();
        thumbnail->setContentMode(platform::ContentMode::AspectFill);
        thumbnail->setClipsToBounds(true);
        thumbnail->setUserInteractionEnabled(true);
        thumbnail->addGestureRecognizer(
            std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer& tap) { tapToPhotoBroswerView(tap); }));
        photosView->addSubview(thumbnail);
        imageArray.push_back(thumbnail);
    }

    segmentLabel = std::make_shared<ui::Label>();
    segmentLabel->setBackgroundColor(kSeparatorGrey);
    content.addSubview(segmentLabel);
}

std::string ForumDetailCommentCell::lastMessageTimeByCreateTime(int64_t createTime)
{
    return NSDate::formattedTimeFromTimeInterval(createTime);
}

void ForumDetailCommentCell::setFloorModel(const FloorDataModelPtr& floor)
{
    floorModel = floor;
    if (!floor) {
        return;
    }
    phoneModelLabel->setText(floor->phone);
    image_view_remote::TvSetImageWithUrl(replyUserAvatar, floor->headImg, platform::Image::named("PlaceHolder"));
    nameLabel->setText(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(floor->userName));
    floorLabel->setText(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(floor->floor));
    replyContentLabel->setText(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(floor->content));
    timesLabel->setText(lastMessageTimeByCreateTime(floor->createTime));
    ownerMarkLabel->setHidden(!(floor->host != 0 && !isAnonymous));

    hasText_ = !floor->content.empty();
    hasPictures_ = !floor->imgs.empty();
    photosView->setHidden(!hasPictures_);

    originalImageUrlArr.clear();
    for (const auto& picture : floor->imgs) {
        originalImageUrlArr.push_back(picture->originalImg);
    }
    for (size_t i = 0; i < imageArray.size(); ++i) {
        const auto& thumbnail = imageArray[i];
        if (floor->imgs.size() > i) {
            thumbnail->setHidden(false);
            thumbnail->setTag(int(TvShowImageView::kThumbnailTagBase + int64_t(i)));
            image_view_remote::TvSetImageWithUrl(thumbnail, floor->imgs[i]->miniImg,
                                                 platform::Image::named("PlaceHolder"));
        } else {
            thumbnail->setHidden(true);
        }
    }
    segmentLabel->setHidden(floor->frmList.empty());
    addReplyView();
    setNeedsLayout();
}

void ForumDetailCommentCell::addTableViewItems()
{
    std::vector<std::shared_ptr<platform::RichTextContainer>> containers;
    const double width = screenWidth() - FloorDataModel::kTextColumnInset;
    for (const auto& reply : floorModel->frmList) {
        if (!reply) {
            continue;
        }
        ReplyLine line = reply_line::compose(
            {reply->userName, reply->toUserName, reply->fromPomar, reply->toPomar, reply->content}, topicOwnerPomar,
            isAnonymous);
        containers.push_back(reply_line::container(line, width));
    }
    textContainers = std::move(containers);
}

void ForumDetailCommentCell::addReplyView()
{
    addTableViewItems();
    for (const auto& label : replyViewArray) {
        if (label->superview()) {
            label->removeFromSuperview();
        }
    }
    replyViewArray.clear();

    const size_t shown = std::min(textContainers.size(), size_t(kShownReplies));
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
        if (button->superview()) {
            button->removeFromSuperview();
        }
    }
    moreReplyBtnArr.clear();
    if (textContainers.size() > size_t(kShownReplies)) {
        auto more = ui::Button::create(ui::ButtonType::Custom);
        more->setTitle("更多" + std::to_string(textContainers.size() - size_t(kShownReplies)) + "条回复...");
        more->setTitleColor(platform::Color::rgb(0, 0, 255));
        more->titleLabel()->setFont(platform::Font::systemFont(11));
        more->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&) { moreReplyClick(); });
        contentView()->addSubview(more);
        moreReplyBtnArr.push_back(more);
        moreReplyCountBtn = more;
        more->setHidden(false);
    } else if (moreReplyCountBtn) {
        moreReplyCountBtn->setHidden(true);
    }
}

double ForumDetailCommentCell::placeViews(double width) const
{
    const double columnWidth = std::max(0.0, width - kColumnX - kRightMargin);
    const ui::Size name = nameLabel->sizeThatFits({0, kRowHeight});
    nameLabel->setFrame(ui::Rect(kColumnX, 25, name.width, kRowHeight));
    floorLabel->setFrame(ui::Rect(nameLabel->right() + 12, 25, 30, kRowHeight));
    ownerMarkLabel->setFrame(ui::Rect(floorLabel->right() + 8, 25, 30, kRowHeight));
    chatBtn->setFrame(ui::Rect(width - kRightMargin - 30, 15, 30, 30));
    const ui::Size time = timesLabel->sizeThatFits({0, kRowHeight});
    timesLabel->setFrame(ui::Rect(kColumnX, kTimeTop, time.width, kRowHeight));
    const ui::Size device = phoneModelLabel->sizeThatFits({0, kRowHeight});
    phoneModelLabel->setFrame(ui::Rect(timesLabel->right() + 5, kTimeTop, device.width, kRowHeight));

    // Measured as the floor record measures its text, so that a row is as high as its record says.
    const double textHeight =
        std::max(kMinTextHeight, TvCaculateWidthOrHeight::getHeight(replyContentLabel->text(), replyContentLabel->font(),
                                                                    float(screenWidth() - FloorDataModel::kTextColumnInset)));
    replyContentLabel->setFrame(ui::Rect(kColumnX, kTextTop, columnWidth, textHeight));

    const double side = thumbnailSide();
    const double stripTop = hasText_ ? replyContentLabel->bottom() + 8 : timesLabel->bottom() + 8;
    photosView->setFrame(ui::Rect(kColumnX, stripTop, std::max(0.0, width - kColumnX - 65), side));
    for (size_t i = 0; i < imageArray.size(); ++i) {
        imageArray[i]->setFrame(ui::Rect(double(i) * (side + 4), 0, side, side));
    }

    // A floor with neither text nor pictures has its lines start 8 below the time.
    double separatorTop = timesLabel->bottom() - 1;
    if (hasPictures_) {
        separatorTop = photosView->bottom() + 12;
    } else if (hasText_) {
        separatorTop = replyContentLabel->bottom() + 8;
    }
    segmentLabel->setFrame(ui::Rect(kColumnX, separatorTop, columnWidth, 1));
    double bottom = segmentLabel->bottom() + 10;

    double lineTop = segmentLabel->bottom() + kLineGap;
    for (const auto& label : replyViewArray) {
        const double height = label->textContainer() ? label->textContainer()->textHeight() : 0;
        label->setFrame(ui::Rect(kColumnX, lineTop, columnWidth, height));
        lineTop = label->bottom() + kLineGap;
    }
    if (!replyViewArray.empty()) {
        bottom = replyViewArray.back()->bottom() + 20;
    }
    const bool showsMore = !moreReplyBtnArr.empty();
    if (showsMore && !replyViewArray.empty()) {
        const auto& more = moreReplyBtnArr.back();
        const ui::Size title = more->sizeThatFits({0, 20});
        more->setFrame(ui::Rect(width - kRightMargin - title.width, replyViewArray.back()->bottom() + 10, title.width, 20));
        bottom = more->bottom() + 20;
    }
    return bottom;
}

void ForumDetailCommentCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    placeViews(contentView()->bounds().width());
}

ui::Size ForumDetailCommentCell::sizeThatFits(ui::Size size) const
{
    const double width = size.width > 0 ? size.width : bounds().width();
    return {width, placeViews(width)};
}

void ForumDetailCommentCell::openProfile(const std::string& pomar)
{
    ui::ViewController* screen = view_utils::ViewController(*this);
    auto profile = routes::open<routes::OtherPeopleViewController>();
    profile->setPomarId(pomar);
    profile.push(screen ? screen->navigationController() : nullptr, true);
}

void ForumDetailCommentCell::tapTheAvatar()
{
    if (floorModel) {
        openProfile(floorModel->pomar);
    }
}

void ForumDetailCommentCell::floorChatClick()
{
    if (showReplyCountBlock) {
        auto block = showReplyCountBlock;
        block(stamp);
    }
}

void ForumDetailCommentCell::moreReplyClick()
{
    floorChatClick();
}

void ForumDetailCommentCell::pushToDetailVc()
{
    if (auto owner = delegate()) {
        owner->clickContentLabelWithFloorIndex(stamp);
    }
}

void ForumDetailCommentCell::clickRichTextWithReplyIndex(int64_t index)
{
    if (auto owner = delegate()) {
        owner->clickRichTextLabel(stamp, index);
    }
}

void ForumDetailCommentCell::richTextLabelDidTapRun(ui::RichTextLabel&, const platform::RichTextRun& run)
{
    if (run.kind != platform::RichTextRun::Kind::Link) {
        return;
    }
    if (const std::string* pomar = run.dataText()) {
        openProfile(*pomar);
    }
}

void ForumDetailCommentCell::tapToPhotoBroswerView(ui::GestureRecognizer& tap)
{
    if (tap.view()) {
        circles::openPhotoBrowser(*tap.view(), originalImageUrlArr);
    }
}
