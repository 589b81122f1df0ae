/*
 * Shows one reply floor as a table cell: the avatar, name, floor and owner marks, time and device,
 * the text, a fixed pool of thumbnails, a separator, and rich-text reply lines. showFloor fills
 * the views from a record, and showReplyLines rebuilds the reply labels. placeFloor then lays
 * everything out, using the flags and labels those two calls left behind, so it must come after
 * them. isAnonymous and topicOwnerPomar must be set before either fill. Taps on the avatar or a
 * link run open a profile unless the author is anonymous, and a thumbnail tap opens the photo
 * browser.
 */
#include "circles/detail/FloorCell.h"

#include <algorithm>

#include "circles/AnonymousAuthor.h"
#include "circles/ForumLook.h"
#include "circles/PhotoBrowser.h"
#include "foundation/text/ConvertToCommonEmoticonsHelper.h"
#include "foundation/controls/ImageViewRemote.h"
#include "foundation/controls/NameLabel.h"
#include "foundation/text/NSDate.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/controls/TvShowImageView.h"
#include "foundation/text/TvUtilities.h"
#include "foundation/controls/ViewUtils.h"
#include "platform/ui/Window.h"

namespace {

// Vertical positions in the content view: the time row sits at y 52 and the text at 79, below the
// name row at 25.
constexpr double kTimeTop = 52;
constexpr double kRowHeight = 15;
constexpr double kTextTop = 79;
// The text frame is at least 20 points high, even for an empty text.
constexpr double kMinTextHeight = 20;
constexpr double kLineGap = 8;

}  // namespace

FloorCell::FloorCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    ui::View& content = *contentView();
    // The views below live inside the cell, so their actions may refer to it directly.
    replyUserAvatar = std::make_shared<ui::ImageView>(ui::Rect(15, 20, 50, 50));
    // A radius of 25, half the 50-point side, makes the avatar round.
    replyUserAvatar->setCornerRadius(25);
    replyUserAvatar->setClipsToBounds(true);
    replyUserAvatar->setContentMode(platform::ContentMode::AspectFill);
    replyUserAvatar->setUserInteractionEnabled(true);
    view_utils::setTapActionWithBlock(*replyUserAvatar, [this] { tapTheAvatar(); });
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

    timesLabel = makeLabel(platform::Font::systemFont(11), kTimeGrey);
    content.addSubview(timesLabel);
    phoneModelLabel = makeLabel(platform::Font::systemFont(11), kTimeGrey);
    content.addSubview(phoneModelLabel);

    replyContentLabel = makeLabel(platform::Font::systemFont(14), platform::Color::black());
    replyContentLabel->setNumberOfLines(0);
    replyContentLabel->setLineBreakMode(platform::LineBreakMode::CharWrap);
    replyContentLabel->setUserInteractionEnabled(true);
    view_utils::setTapActionWithBlock(*replyContentLabel, [this] { contentTapped(); });
    content.addSubview(replyContentLabel);

    photosView = std::make_shared<ui::View>();
    photosView->setBackgroundColor(platform::Color::clear());
    content.addSubview(photosView);
    // The thumbnails are made once and reused for every record the cell shows.
    for (int i = 0; i < kThumbnails; ++i) {
        auto thumbnail = std::make_shared<ui::ImageView>();
        thumbnail->setContentMode(platform::ContentMode::AspectFill);
        thumbnail->setClipsToBounds(true);
        thumbnail->setUserInteractionEnabled(true);
        // One handler serves all thumbnails and tells them apart by the view that was tapped.
        thumbnail->addGestureRecognizer(
            std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer& tap) { tapToPhotoBroswerView(tap); }));
        photosView->addSubview(thumbnail);
        imageArray.push_back(thumbnail);
    }

    segmentLabel = std::make_shared<ui::Label>();
    segmentLabel->setBackgroundColor(kSeparatorGrey);
    content.addSubview(segmentLabel);
}

std::string FloorCell::lastMessageTimeByCreateTime(int64_t createTime)
{
    return NSDate::formattedTimeFromTimeInterval(createTime);
}

void FloorCell::showFloor(const FloorDataModelPtr& floor)
{
    // A null record only clears floorModel; the labels keep what the previous record showed.
    floorModel = floor;
    if (!floor) {
        return;
    }
    phoneModelLabel->setText(floor->phone);
    anonymous_author::show(replyUserAvatar, *nameLabel, floor->pomar, floor->headImg, "PlaceHolder",
                           ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(floor->userName));
    floorLabel->setText(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(floor->floor));
    replyContentLabel->setText(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(floor->content));
    timesLabel->setText(lastMessageTimeByCreateTime(floor->createTime));
    // The owner mark shows only when host is non-zero and the cell is not anonymous.
    ownerMarkLabel->setHidden(!(floor->host != 0 && !isAnonymous));

    hasText_ = !floor->content.empty();
    hasPictures_ = !floor->imgs.empty();
    photosView->setHidden(!hasPictures_);

    // Every original is collected, including pictures beyond the thumbnail pool, so the browser
    // gets them all.
    originalImageUrlArr.clear();
    for (const auto& picture : floor->imgs) {
        originalImageUrlArr.push_back(picture->originalImg);
    }
    for (size_t i = 0; i < imageArray.size(); ++i) {
        const auto& thumbnail = imageArray[i];
        if (floor->imgs.size() > i) {
            thumbnail->setHidden(false);
            // The tag is the base plus the index, so the third thumbnail gets kThumbnailTagBase +
            // 2.
            thumbnail->setTag(int(TvShowImageView::kThumbnailTagBase + int64_t(i)));
            image_view_remote::TvSetImageWithUrl(thumbnail, floor->imgs[i]->miniImg,
                                                 platform::Image::named("PlaceHolder"));
        } else {
            thumbnail->setHidden(true);
        }
    }
}

void FloorCell::showReplyLines(const std::vector<ReplyLineInput>& replies, size_t shown)
{
    std::vector<std::shared_ptr<platform::RichTextContainer>> containers;
    // The width comes from the screen, not from the cell, matching the measurement placeFloor
    // uses.
    const double width = ui::Screen::width() - FloorDataModel::kTextColumnInset;
    for (const auto& reply : replies) {
        containers.push_back(reply_line::container(reply_line::compose(reply, topicOwnerPomar, isAnonymous), width));
    }
    textContainers = std::move(containers);

    // Labels from a previous record are removed before new ones are made.
    for (const auto& label : replyViewArray) {
        if (label->superview()) {
            label->removeFromSuperview();
        }
    }
    replyViewArray.clear();
    // A container is built for every reply, but labels are made only for the first `shown`: asking
    // for 5 with 3 replies gives 3.
    shown = std::min(shown, textContainers.size());
    for (size_t i = 0; i < shown; ++i) {
        auto label = std::make_shared<ui::RichTextLabel>();
        label->setTapEnabled(true);
        // i is captured by value, so each label reports its own index.
        label->setTapAction([this, i](ui::RichTextLabel&) { replyLineTapped(int64_t(i)); });
        label->setDelegate(static_cast<ui::RichTextLabelDelegate*>(this));
        label->setTextContainer(textContainers[i]);
        contentView()->addSubview(label);
        replyViewArray.push_back(label);
    }
}

FloorCell::Placed FloorCell::placeFloor(double width, double rowEnd) const
{
    const double columnWidth = std::max(0.0, width - kColumnX - kRightMargin);
    // The name takes what the floor mark, the owner mark and the buttons on the row's right leave it.
    const double marks = 12 + 30 + (ownerMarkLabel->isHidden() ? 0 : 8 + 30);
    // marks is 42 without the owner mark and 80 with it, and the name gets the width that remains.
    placeNameLabel(*nameLabel, {kColumnX, 25}, kRowHeight, rowEnd - kNameRowGap - marks - kColumnX);
    floorLabel->setFrame(ui::Rect(nameLabel->right() + 12, 25, 30, kRowHeight));
    ownerMarkLabel->setFrame(ui::Rect(floorLabel->right() + 8, 25, 30, kRowHeight));
    // The width fits the text; the height stays fixed at the row's 15 points.
    const ui::Size time = timesLabel->sizeThatFits({0, kRowHeight});
    timesLabel->setFrame(ui::Rect(kColumnX, kTimeTop, time.width, kRowHeight));
    const ui::Size device = phoneModelLabel->sizeThatFits({0, kRowHeight});
    phoneModelLabel->setFrame(ui::Rect(timesLabel->right() + 5, kTimeTop, device.width, kRowHeight));

    // Measured as the floor record measures its text, so that a row is as high as its record says.
    const double textHeight =
        std::max(kMinTextHeight, TvCaculateWidthOrHeight::getHeight(replyContentLabel->text(), replyContentLabel->font(),
                                                                    float(ui::Screen::width() - FloorDataModel::kTextColumnInset)));
    replyContentLabel->setFrame(ui::Rect(kColumnX, kTextTop, columnWidth, textHeight));

    // If the screen's width minus kPictureRowInset is 270, each side is 90, and the thumbnails sit
    // at x 0, 94 and 188.
    const double side = (ui::Screen::width() - FloorDataModel::kPictureRowInset) / 3;
    // Without text, the strip starts 8 points below the time row instead.
    const double stripTop = hasText_ ? replyContentLabel->bottom() + 8 : timesLabel->bottom() + 8;
    photosView->setFrame(ui::Rect(kColumnX, stripTop, std::max(0.0, width - kColumnX - 65), side));
    for (size_t i = 0; i < imageArray.size(); ++i) {
        imageArray[i]->setFrame(ui::Rect(double(i) * (side + 4), 0, side, side));
    }

    // A floor with neither text nor pictures has its lines start 8 below the time.
    double separatorTop = timesLabel->bottom() - 1;
    // Pictures take precedence: the separator goes 12 points below the strip; otherwise it goes 8
    // points below the text.
    if (hasPictures_) {
        separatorTop = photosView->bottom() + 12;
    } else if (hasText_) {
        separatorTop = replyContentLabel->bottom() + 8;
    }
    segmentLabel->setFrame(ui::Rect(kColumnX, separatorTop, columnWidth, 1));

    // With no reply lines, both values stay at the separator's bottom.
    Placed placed{segmentLabel->bottom(), segmentLabel->bottom()};
    double lineTop = segmentLabel->bottom() + kLineGap;
    for (const auto& label : replyViewArray) {
        // A label without a container is given zero height.
        const double height = label->textContainer() ? label->textContainer()->textHeight() : 0;
        label->setFrame(ui::Rect(kColumnX, lineTop, columnWidth, height));
        // Each line starts 8 points below the previous one.
        lineTop = label->bottom() + kLineGap;
        placed.linesBottom = label->bottom();
    }
    return placed;
}

void FloorCell::openProfile(const std::string& pomar)
{
    // Anonymous authors never open a profile.
    if (anonymous_author::isAnonymous(pomar)) {
        return;
    }
    ui::ViewController* screen = view_utils::ViewController(*this);
    auto profile = routes::open<routes::OtherPeopleViewController>();
    profile->setPomarId(pomar);
    // With no controller above the cell, push receives a null navigation controller.
    profile.push(screen ? screen->navigationController() : nullptr, true);
}

void FloorCell::tapTheAvatar()
{
    if (floorModel) {
        openProfile(floorModel->pomar);
    }
}

void FloorCell::richTextLabelDidTapRun(ui::RichTextLabel&, const platform::RichTextRun& run)
{
    // Only link runs act, and their data text is the author's pomar.
    if (run.kind != platform::RichTextRun::Kind::Link) {
        return;
    }
    if (const std::string* pomar = run.dataText()) {
        openProfile(*pomar);
    }
}

void FloorCell::tapToPhotoBroswerView(ui::GestureRecognizer& tap)
{
    // The browser gets the tapped thumbnail and every original address of the floor.
    if (tap.view()) {
        circles::openPhotoBrowser(*tap.view(), originalImageUrlArr);
    }
}
