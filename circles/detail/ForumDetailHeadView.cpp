/*
 * Builds the topic page's head: the author row, title, text, full-width pictures, a round like
 * button with its count, and the band that heads the replies. initView makes the fixed views once.
 * setModel fills them and rebuilds the parts that depend on the record, layoutSubviews stacks
 * everything top to bottom, and heightForModel gives the page the height that stack needs. A like
 * is counted at once, posted to forum/star and taken back if it fails. The name row's button
 * reports to the delegate with 0 for the user's own topic and 1 otherwise.
 */
#include "circles/detail/ForumDetailHeadView.h"

#include <algorithm>
#include <cmath>

#include "circles/AnonymousAuthor.h"
#include "circles/ForumLook.h"
#include "circles/PhotoBrowser.h"
#include "foundation/controls/ImageViewRemote.h"
#include "foundation/controls/NameLabel.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/controls/TvShowImageView.h"
#include "foundation/account/TvTools.h"
#include "foundation/text/TvUtilities.h"
#include "foundation/account/TvuserInfoTool.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "foundation/controls/ViewUtils.h"
#include "platform/core/Json.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"

namespace {

const platform::Color kTextGrey = platform::Color::rgb(101, 101, 101);
constexpr double kContentLineSpacing = 3;
constexpr double kMargin = 15;

std::string countText(int64_t count)
{
    return std::to_string(count);
}

}  // namespace

ForumDetailHeadView::ForumDetailHeadView(ui::Rect frame) : ui::View(frame)
{
    setBackgroundColor(platform::Color::white());
    initView();
}

std::shared_ptr<ForumDetailHeadView> ForumDetailHeadView::initWithFrame(ui::Rect frame)
{
    return std::make_shared<ForumDetailHeadView>(frame);
}

void ForumDetailHeadView::initView()
{
    // A radius of 25 on a 50-point square clips the avatar to a circle; interaction is enabled so
    // the tap below can fire.
    ownerAvatarImageView = std::make_shared<ui::ImageView>(ui::Rect(15, 15, 50, 50));
    ownerAvatarImageView->setContentMode(platform::ContentMode::AspectFill);
    ownerAvatarImageView->setClipsToBounds(true);
    ownerAvatarImageView->setCornerRadius(25);
    ownerAvatarImageView->setBackgroundColor(platform::Color::red());
    ownerAvatarImageView->setUserInteractionEnabled(true);
    // The head holds the avatar, so the tap may refer to the head directly.
    view_utils::setTapActionWithBlock(*ownerAvatarImageView, [this] { tapTheAvatar(); });
    addSubview(ownerAvatarImageView);

    ownerNameLabel = makeLabel(platform::Font::systemFont(16), platform::Color::black());
    ownerNameLabel->setText("昵称");
    addSubview(ownerNameLabel);

    ownerTagLabel = makeLabel(platform::Font::boldSystemFont(11), platform::Color::white());
    ownerTagLabel->setText("楼主");
    ownerTagLabel->setTextAlignment(platform::TextAlignment::Center);
    ownerTagLabel->setBackgroundColor(kMarkYellow);
    ownerTagLabel->setCornerRadius(2);
    ownerTagLabel->setClipsToBounds(true);
    addSubview(ownerTagLabel);

    chatBtn = ui::Button::create(ui::ButtonType::Custom);
    chatBtn->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&) { chatBtnClick(); });
    addSubview(chatBtn);

    timeLabel = makeLabel(platform::Font::systemFont(11), kTimeGrey);
    timeLabel->setText("刚刚");
    addSubview(timeLabel);
    phoneModelLabel = makeLabel(platform::Font::systemFont(11), kTimeGrey);
    phoneModelLabel->setText("iPhone");
    addSubview(phoneModelLabel);

    titleLabel = makeLabel(platform::Font::systemFont(17), platform::Color::black());
    // Zero lines lets the title wrap to whatever height layoutSubviews measures for it.
    titleLabel->setNumberOfLines(0);
    titleLabel->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    titleLabel->setText("标题");
    addSubview(titleLabel);

    contentLabel = makeLabel(platform::Font::systemFont(14), kTextGrey);
    contentLabel->setNumberOfLines(0);
    contentLabel->setLineBreakMode(platform::LineBreakMode::CharWrap);
    contentLabel->setText("内容");
    addSubview(contentLabel);
}

bool ForumDetailHeadView::isOwnTopic(const ForumListDataModel& record)
{
    // Compares the signed-in user's stored pomar with the topic's; with no stored pomar the topic
    // is never counted as the user's own.
    const auto mine = TvReply::text(TvuserInfoTool::GetUserInfo(), "pomar");
    return mine && *mine == record.pomar;
}

double ForumDetailHeadView::heightForModel(const ForumListDataModel& record, double textHeight)
{
    // The height is the caller's measured text height, plus the title measured at screen width
    // less both margins, the avatar row, and the title-to-text gap. To that it adds the picture
    // gap only when there are pictures, the pictures' total height, and the like-and-band block.
    const double titleHeight = TvCaculateWidthOrHeight::getHeight(record.shownTitle(), platform::Font::systemFont(17),
                                                                  float(ui::Screen::width() - 2 * kMargin));
    double height = textHeight + titleHeight + kAvatarRowHeight + kTitleTextGap;
    if (record.detailPhotosViewHeight != 0) {
        height += kPicturesGap;
    }
    return height + record.detailPhotosViewHeight + kLikeAndBandHeight;
}

void ForumDetailHeadView::setModel(const ForumListDataModelPtr& record)
{
    model = record;
    // A null record is kept as the model but leaves the views as they were.
    if (!record) {
        return;
    }
    phoneModelLabel->setText(record->phone);
    const bool own = isOwnTopic(*record);
    // An own topic shows the delete images, an anonymous author's topic hides the button, and any
    // other topic shows the message image. chatBtnClick repeats the ownership check.
    if (own) {
        chatBtn->setImage(platform::Image::named("community_detail_delete"));
        chatBtn->setImage(platform::Image::named("community_detail_delete_pressed"), ui::ControlStateHighlighted);
        chatBtn->setHidden(false);
    } else if (anonymous_author::isAnonymous(record->pomar)) {
        chatBtn->setHidden(true);
    } else {
        chatBtn->setImage(platform::Image::named("community_detail_sendmsg"));
        chatBtn->setHidden(false);
    }
    anonymous_author::show(ownerAvatarImageView, *ownerNameLabel, record->pomar, record->headImg, "PlaceHolder",
                           record->userName);
    titleLabel->setText(record->shownTitle());
    timeLabel->setText(TvTools::lastMessageTimeByCreateTime(record->createTime));

    const std::string text = record->shownContent();
    contentLabel->setText(text);
    // The plain text is set first, then replaced by one run with 3 points of line spacing. The
    // label is then sized to the column with an effectively unbounded height.
    platform::TextRun run;
    run.text = text;
    run.font = contentLabel->font();
    run.color = contentLabel->textColor();
    run.lineSpacing = kContentLineSpacing;
    contentLabel->setAttributedText(platform::AttributedString({run}));
    contentLabel->setSize(contentLabel->sizeThatFits({ui::Screen::width() - 2 * kMargin, 500000}));

    // The parts built from the record are built again for a new record.
    for (const auto& picture : imageArray) {
        picture->removeFromSuperview();
    }
    imageArray.clear();
    originalImageUrlArr.clear();
    for (size_t i = 0; i < record->imgs.size(); ++i) {
        const auto& picture = record->imgs[i];
        originalImageUrlArr.push_back(picture->originalImg);
        // The ratio height/width sizes the picture in layout; a zero height or width gives a
        // square.
        const double ratio = picture->height != 0 && picture->width != 0 ? picture->height / picture->width : 1;
        picture->ratio = ratio;
        auto view = std::make_shared<ui::ImageView>();
        view->setContentMode(platform::ContentMode::AspectFill);
        view->setClipsToBounds(true);
        view->setBackgroundColor(platform::Color::clear());
        view->setUserInteractionEnabled(true);
        // The tag carries the picture's index above TvShowImageView::kThumbnailTagBase. Each
        // view's tap opens the browser over originalImageUrlArr, which holds the URLs in the same
        // order.
        view->setTag(int(TvShowImageView::kThumbnailTagBase + int64_t(i)));
        image_view_remote::TvSetImageWithUrl(view, picture->originalImg, platform::Image::named("PlaceHolder"));
        view->addGestureRecognizer(
            std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer& tap) { tapToPhotoBroswerView(tap); }));
        addSubview(view);
        imageArray.push_back(view);
    }

    // The like circle, band, marker and heading are made again for every record, and the old ones
    // are taken off first. Removing the circle also takes away the like button and count inside
    // it.
    for (auto* part : {&praiseCircle, &replyBand, &bandMarker}) {
        if (*part) {
            (*part)->removeFromSuperview();
        }
    }
    if (replyHeadingLabel) {
        replyHeadingLabel->removeFromSuperview();
    }
    praiseCircle = std::make_shared<ui::View>();
    praiseCircle->setBackgroundColor(platform::Color::rgb(233, 233, 233));
    praiseCircle->setCornerRadius(50);
    praiseCircle->setClipsToBounds(true);
    praiseCircle->setUserInteractionEnabled(true);
    addSubview(praiseCircle);

    praiseBtn = ui::Button::create(ui::ButtonType::Custom);
    // setModel does not reset liked, so the image follows this head's last successful like.
    praiseBtn->setImage(platform::Image::named(liked ? "pomar_community_detail_like_selected"
                                                     : "pomar_community_detail_like"));
    praiseBtn->setImage(platform::Image::named("pomar_community_detail_like_pressed"), ui::ControlStateHighlighted);
    praiseBtn->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&) { praiseBtnClick(); });
    praiseCircle->addSubview(praiseBtn);

    praiseCountLabel = makeLabel(platform::Font::systemFont(14), kTextGrey);
    praiseCountLabel->setTextAlignment(platform::TextAlignment::Center);
    praiseCircle->addSubview(praiseCountLabel);
    showCount();

    replyBand = std::make_shared<ui::View>();
    replyBand->setBackgroundColor(platform::Color::rgb(242, 242, 242));
    addSubview(replyBand);
    bandMarker = std::make_shared<ui::View>();
    bandMarker->setBackgroundColor(kMarkYellow);
    bandMarker->setCornerRadius(3);
    bandMarker->setClipsToBounds(true);
    addSubview(bandMarker);
    replyHeadingLabel = makeLabel(platform::Font::systemFont(17), platform::Color::rgb(74, 74, 74));
    addSubview(replyHeadingLabel);
    showReplyCount();

    // The emitter is built after the like button exists so it can take the button's size.
    startPraiseAnimation();
    setNeedsLayout();
}

void ForumDetailHeadView::showReplyCount()
{
    if (replyHeadingLabel && model) {
        // replyTimes is joined in as text, e.g. 回帖 (12).
        replyHeadingLabel->setText("回帖 (" + model->replyTimes + ")");
    }
}

void ForumDetailHeadView::layoutSubviews()
{
    ui::View::layoutSubviews();
    const double w = bounds().width();
    const double column = std::max(0.0, w - 2 * kMargin);
    chatBtn->setFrame(ui::Rect(w - kMargin - 30, 15, 30, 30));
    // The name takes what the owner tag and the button on the right leave it.
    const double nameLeft = ownerAvatarImageView->right() + 10;
    // At width 375 the button sits at 330, so the row ends at 322. The name starts at 75 (the
    // avatar's right edge at 65 plus 10) and, after the 42 points the tag needs, gets up to 205.
    const double rowEnd = chatBtn->isHidden() ? w - kMargin : chatBtn->left() - 8;
    const double tag = ownerTagLabel->isHidden() ? 0 : 12 + 30;
    placeNameLabel(*ownerNameLabel, {nameLeft, 20}, 20, rowEnd - tag - nameLeft);
    // The tag is placed 12 after wherever the name ended up.
    ownerTagLabel->setFrame(ui::Rect(ownerNameLabel->right() + 12, 20, 30, 20));
    const ui::Size time = timeLabel->sizeThatFits({0, 20});
    timeLabel->setFrame(ui::Rect(ownerAvatarImageView->right() + 10, ownerNameLabel->bottom() + 7, time.width, 20));
    const ui::Size device = phoneModelLabel->sizeThatFits({0, 20});
    phoneModelLabel->setFrame(ui::Rect(timeLabel->right() + 5, ownerNameLabel->bottom() + 7, device.width, 20));

    // Measured as the page measures the title when it sizes the head.
    const double titleHeight = std::max(
        20.0, TvCaculateWidthOrHeight::getHeight(titleLabel->text(), titleLabel->font(), float(ui::Screen::width() - 2 * kMargin)));
    titleLabel->setFrame(ui::Rect(kMargin, ownerAvatarImageView->bottom() + 15, column, titleHeight));
    // Title and text each keep at least 20 points, even when empty.
    const double textHeight = std::max(20.0, contentLabel->sizeThatFits({column, 500000}).height);
    contentLabel->setFrame(ui::Rect(kMargin, titleLabel->bottom() + kTitleTextGap, column, textHeight));

    double bottom = contentLabel->bottom();
    // Pictures stack at full column width: the first kPicturesGap below the text, each next one
    // kPictureGap below the one before. Height is column times ratio, so a 345-point column with
    // ratio 0.75 gives 258.75.
    for (size_t i = 0; i < imageArray.size(); ++i) {
        // A view without a matching record picture falls back to ratio 1.
        const double ratio = model && i < model->imgs.size() ? model->imgs[i]->ratio : 1;
        const double top = i == 0 ? bottom + kPicturesGap : bottom + kPictureGap;
        imageArray[i]->setFrame(ui::Rect(kMargin, top, column, column * ratio));
        bottom = imageArray[i]->bottom();
    }
    // Before the first setModel the like parts don't exist, so layout stops after the pictures.
    if (!praiseCircle) {
        return;
    }
    // The 100-point circle is centred (x 137.5 at width 375), 25 below the last picture or the
    // text. The band starts 25 below the circle and the marker 10 into it; the heading sits 2.5
    // lower, so its 20 points are centred on the 25-point marker.
    praiseCircle->setFrame(ui::Rect((w - 100) / 2, bottom + 25, 100, 100));
    praiseBtn->setFrame(ui::Rect(27, 20, 46, 46));
    praiseCountLabel->setFrame(ui::Rect(27, praiseBtn->bottom() + 5, 46, 20));
    replyBand->setFrame(ui::Rect(0, praiseCircle->bottom() + 25, w, 45));
    bandMarker->setFrame(ui::Rect(15, praiseCircle->bottom() + 35, 8, 25));
    replyHeadingLabel->setFrame(ui::Rect(33, bandMarker->top() + 2.5, 100, 20));
}

void ForumDetailHeadView::startPraiseAnimation()
{
    auto emitter = std::make_shared<ui::EmitterLayer>();
    const ui::Size button = praiseBtn ? praiseBtn->bounds().size : ui::Size{};
    // Position and size come from the head's frame and the like button's bounds at the moment of
    // the call; later layout does not update them.
    emitter->emitterPosition = {width() / 2 + button.width / 2, top() + height() - 80};
    emitter->emitterSize = button;
    emitter->emitterMode = "volume";
    emitter->emitterShape = "rectangle";
    emitter->renderMode = "additive";
    ui::EmitterCell heart;
    heart.name = "heart";
    heart.emissionLongitude = M_PI / 2;
    heart.emissionRange = 0.3 * M_PI;
    // A birth rate of 0 keeps the emitter silent; praiseBtnClick animates the heart cell's birth
    // rate to make a burst.
    heart.birthRate = 0;
    heart.lifetime = 3;
    heart.velocity = -160;
    heart.velocityRange = 80;
    heart.yAcceleration = 30;
    heart.contents = "praiseImg4";
    heart.color = platform::Color::rgbf(0.5, 0, 0.5, 0.5);
    heart.redRange = 0.3;
    heart.blueRange = 0.3;
    // Alpha falls by 0.5 over the 3-second lifetime, about 0.167 per second, so from the colour's
    // 0.5 a heart fades to 0 as it dies.
    heart.alphaSpeed = -0.5 / heart.lifetime;
    heart.scale = 0.15;
    heart.scaleSpeed = 0.5;
    heart.spinRange = 0;
    emitter->emitterCells = {heart};
    // Replacing the emitter removes the previous one, so a new record doesn't stack emitters.
    if (heartsEmitter) {
        heartsEmitter->removeFromSuperlayer();
    }
    emitter->addToLayerOf(*this);
    heartsEmitter = emitter;
}

void ForumDetailHeadView::showCount()
{
    if (praiseCountLabel && model) {
        praiseCountLabel->setText(countText(model->nice));
    }
}

void ForumDetailHeadView::praiseBtnClick()
{
    if (heartsEmitter) {
        auto burst = ui::LayerAnimation::basic(ui::EmitterLayer::birthRateKeyPath("heart"), 3, 0, 3);
        burst->timingFunction = "linear";
        heartsEmitter->addAnimation(burst, "heartsBurst");
    }
    if (praiseBtn) {
        auto bounce = std::make_shared<ui::LayerAnimation>();
        bounce->kind = "keyframe";
        bounce->keyPath = "transform.scale";
        // The button scales up to double, back through 1.5 and 1.3, and settles at 1, at even
        // fifths of the animation.
        bounce->values = {1, 2, 1.5, 1, 1.3, 1};
        bounce->keyTimes = {0, 0.2, 0.4, 0.6, 0.8, 1};
        bounce->timingFunction = "linear";
        praiseBtn->layer().addAnimation(bounce, "SHOW");
    }
    // The animations play on every tap, but a like is sent only when none is pending and none has
    // succeeded, so quick taps count once.
    if (!liked && !likePending_ && model) {
        sendLike();
    }
}

void ForumDetailHeadView::sendLike()
{
    // Counted before the reply arrives: a count of 12 shows 13 at once and goes back to 12 if the
    // request fails.
    model->nice += 1;
    showCount();
    likePending_ = true;
    // The request keeps the head alive until its reply has been handled.
    auto head = std::static_pointer_cast<ForumDetailHeadView>(sharedView());
    const ForumListDataModelPtr record = model;
    // takeBack changes the record it was made for and redraws only if the head still shows that
    // record, since setModel may have swapped it meanwhile.
    auto takeBack = [head, record] {
        record->nice -= 1;
        if (head->model == record) {
            head->showCount();
        }
    };
    TvHttpTool::requestPOSTWithURL(
        "forum/star", platform::Json{{"id", record->ID}},
        [head, takeBack](const platform::Json& reply) {
            // Pending is cleared on every outcome, so a failed like can be tried again.
            head->likePending_ = false;
            // Only a success value of 1 counts. Anything else undoes the count and shows the
            // reply's message when it has one.
            if (TvReply::intValue(reply, "success") == 1) {
                head->liked = true;
                if (head->praiseBtn) {
                    head->praiseBtn->setImage(platform::Image::named("pomar_community_detail_like_selected"));
                }
                return;
            }
            takeBack();
            const std::string message = TvReply::text(reply, "message").value_or("");
            if (!message.empty()) {
                showHint(message);
            }
        },
        [head, takeBack](const platform::HttpError&) {
            head->likePending_ = false;
            takeBack();
        });
}

void ForumDetailHeadView::chatBtnClick()
{
    if (!model) {
        return;
    }
    const bool own = isOwnTopic(*model);
    if (auto owner = delegate()) {
        // 0 for the user's own topic and 1 otherwise, matching the images setModel chose.
        owner->clickFuncBtnWithFunc(own ? 0 : 1);
    }
}

void ForumDetailHeadView::tapTheAvatar()
{
    // Anonymous authors have no profile to open.
    if (!model || anonymous_author::isAnonymous(model->pomar)) {
        return;
    }
    ui::ViewController* screen = view_utils::ViewController(*this);
    auto profile = routes::open<routes::OtherPeopleViewController>();
    profile->setPomarId(model->pomar);
    profile.push(screen ? screen->navigationController() : nullptr, true);
}

void ForumDetailHeadView::tapToPhotoBroswerView(ui::GestureRecognizer& tap)
{
    if (tap.view()) {
        // The browser gets the tapped view and every original URL of the topic.
        circles::openPhotoBrowser(*tap.view(), originalImageUrlArr);
    }
}
