/*
 * Draws one comment with its replies in a table row and answers the height that drawing needs.
 * Construction builds the fixed views once and ties their taps to the cell's handlers. showComment
 * stores the comment and rebuilds the reply labels. placeViews then stacks the views top-down at a
 * given width, and the same pass serves both layoutSubviews and sizeThatFits, so the row height
 * and the drawn layout cannot drift apart. Subclasses supply the tap handlers and can extend
 * placeViews to add views below the replies.
 */
#include "news/comments/CommentCell.h"

#include <algorithm>

#include "foundation/text/ConvertToCommonEmoticonsHelper.h"
#include "foundation/controls/ImageViewRemote.h"
#include "foundation/text/NSDate.h"
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/controls/ViewUtils.h"
#include "news/comments/ReplyText.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {

const platform::Color kTimeGrey = platform::Color::rgb(155, 155, 155);
const platform::Color kSeparatorGrey = platform::Color::rgb(200, 199, 204);

// 15 for the avatar's left edge, plus its 50 of width, plus 10: every text view starts at this x.
constexpr double kColumnX = 75;  // the avatar's right edge + 10
constexpr double kNameTop = 25;
constexpr double kRowHeight = 15;
constexpr double kGap = 12;
constexpr double kMinTextHeight = 20;
constexpr double kReplyGap = 8;
constexpr double kButtonSize = 30;

std::shared_ptr<ui::Label> makeLabel(const platform::Font& font, const platform::Color& color)
{
    auto label = std::make_shared<ui::Label>();
    label->setFont(font);
    label->setTextColor(color);
    return label;
}

}  // namespace

CommentCell::CommentCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    ui::View& content = *contentView();
    // The views live inside the cell, so their actions may refer to it directly.
    replyUserAvatar = std::make_shared<ui::ImageView>(ui::Rect(15, 20, 50, 50));
    replyUserAvatar->setCornerRadius(25);
    replyUserAvatar->setClipsToBounds(true);
    replyUserAvatar->setBackgroundColor(platform::Color::red());
    replyUserAvatar->setContentMode(platform::ContentMode::AspectFill);
    replyUserAvatar->setUserInteractionEnabled(true);
    // The lambda captures the raw cell pointer; the view is owned by the cell's content view, so
    // it cannot outlive the cell.
    view_utils::setTapActionWithBlock(*replyUserAvatar, [this] { goToAnotherVc(); });
    content.addSubview(replyUserAvatar);

    nameLabel = makeLabel(platform::Font::systemFont(15), platform::Color::black());
    content.addSubview(nameLabel);

    timesLabel = makeLabel(platform::Font::systemFont(11), kTimeGrey);
    content.addSubview(timesLabel);

    replyContentLabel = makeLabel(platform::Font::systemFont(14), platform::Color::black());
    replyContentLabel->setNumberOfLines(0);
    replyContentLabel->setLineBreakMode(platform::LineBreakMode::CharWrap);
    replyContentLabel->setUserInteractionEnabled(true);
    view_utils::setTapActionWithBlock(*replyContentLabel, [this] { contentTapped(); });
    content.addSubview(replyContentLabel);

    segmentLabel = std::make_shared<ui::Label>();
    segmentLabel->setBackgroundColor(kSeparatorGrey);
    content.addSubview(segmentLabel);

    // On the cell itself, above its content view.
    chatBtn = ui::Button::create(ui::ButtonType::Custom);
    chatBtn->setImage(platform::Image::named("home_comment"));
    chatBtn->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&) { buttonTapped(); });
    // Added to the cell rather than to contentView(), so the button sits above the content view
    // and its frame is set against the cell's width.
    addSubview(chatBtn);
}

std::string CommentCell::lastMessageTimeByCreateTime(int64_t createTime)
{
    return NSDate::formattedTimeFromTimeInterval(createTime);
}

void CommentCell::showComment(const replyInnerModelPtr& comment, size_t shownReplies)
{
    // Stored before the containers are built: creatTextContainerWithIndex reads comment_, not its
    // argument.
    comment_ = comment;
    // A null comment is drawn as an empty record, so the labels are cleared instead of keeping a
    // reused cell's old text.
    static const replyInnerModel kNoComment;
    const replyInnerModel& shown = comment ? *comment : kNoComment;
    // Kind 2 (offline-event reviews) reads the user* and createTime fields; every other kind reads
    // name, img and time.
    const bool review = replyType == 2;
    image_view_remote::TvSetImageWithUrl(replyUserAvatar, review ? shown.userImg : shown.img,
                                         platform::Image::named("PlaceHolder"));
    nameLabel->setText(review ? shown.userName : shown.name);
    replyContentLabel->setText(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(shown.content));
    timesLabel->setText(lastMessageTimeByCreateTime(review ? shown.createTime : shown.time));
    // The separator only shows when there is at least one reply.
    segmentLabel->setHidden(shown.newsReplyMutualList.empty());

    // A container is built for every reply, even the ones not shown; subclasses count
    // textContainers to learn the full number of replies.
    std::vector<std::shared_ptr<platform::RichTextContainer>> containers;
    const size_t count = shown.newsReplyMutualList.size();
    containers.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        containers.push_back(creatTextContainerWithIndex(i));
    }
    textContainers = std::move(containers);

    // Cells are reused, so the reply labels of the previous comment are detached before new ones
    // are made.
    for (const auto& label : replyViewArray) {
        label->removeFromSuperview();
    }
    replyViewArray.clear();
    // Only the first shownReplies get a label; SIZE_MAX shows them all. For example, 8 replies
    // with a limit of 5 give 5 labels and 8 containers.
    for (size_t i = 0; i < std::min(count, shownReplies); ++i) {
        auto label = std::make_shared<ui::RichTextLabel>();
        label->setTapEnabled(true);
        // The index is captured by value, so each label reports its own position in the reply
        // list.
        label->setTapAction([this, i](ui::RichTextLabel&) { replyLineTapped(int64_t(i)); });
        label->setDelegate(static_cast<ui::RichTextLabelDelegate*>(this));
        label->setTextContainer(textContainers[i]);
        contentView()->addSubview(label);
        replyViewArray.push_back(label);
    }
}

std::shared_ptr<platform::RichTextContainer> CommentCell::creatTextContainerWithIndex(size_t index) const
{
    // reply_text::kWidthInset is subtracted from the screen width, not from the cell width; the
    // container's height is fixed at this width.
    const double width = ui::Screen::bounds().width() - reply_text::kWidthInset;
    static const newsReplyMutualList kNoReply;
    // An index past the list, or no comment at all, gives an empty container instead of failing.
    if (!comment_ || index >= comment_->newsReplyMutualList.size()) {
        return reply_text::container(kNoReply, "", width);
    }
    const auto& reply = comment_->newsReplyMutualList[index];
    // The comment's pomar is passed along with the reply, so reply_text can treat the comment's
    // author specially.
    return reply_text::container(reply ? *reply : kNoReply, comment_->pomar, width);
}

double CommentCell::placeViews(double width) const
{
    // For example, a width of 375 gives a column of 375 − 75 − 15 = 285. The value is clamped at 0
    // so a tiny width never gives negative frames.
    const double columnWidth = std::max(0.0, width - kColumnX - kRightMargin);
    const ui::Size name = nameLabel->sizeThatFits({0, kRowHeight});
    // The name is kept clear of the button's 30 points at the right.
    nameLabel->setFrame(ui::Rect(kColumnX, kNameTop, std::min(name.width, columnWidth - kButtonSize), kRowHeight));
    chatBtn->setFrame(ui::Rect(width - kRightMargin - kButtonSize, 15, kButtonSize, kButtonSize));
    const ui::Size time = timesLabel->sizeThatFits({0, kRowHeight});
    timesLabel->setFrame(ui::Rect(kColumnX, nameLabel->bottom() + kGap, time.width, kRowHeight));
    // For example, at width 375: the name occupies 25–40, the time 52–67, and the text starts at
    // 79 with a height of at least 20.
    const double textHeight = std::max(kMinTextHeight, replyContentLabel->sizeThatFits({columnWidth, 0}).height);
    replyContentLabel->setFrame(ui::Rect(kColumnX, timesLabel->bottom() + kGap, columnWidth, textHeight));
    // Placed even while hidden: a comment without replies ends 10 below it.
    segmentLabel->setFrame(ui::Rect(kColumnX, replyContentLabel->bottom() + kGap, columnWidth, 0.5));
    // Continuing the example: the text ends at 99, the separator sits at 111–111.5, and a comment
    // with no replies is 121.5 tall.
    double bottom = segmentLabel->bottom() + 10;

    // The first reply starts 8 below the separator, at 119.5 in the example, and each next reply
    // starts 8 below the one before it.
    double top = segmentLabel->bottom() + kReplyGap;
    for (const auto& label : replyViewArray) {
        // The container's own height, computed once when it was built.
        const double height = label->textContainer() ? label->textContainer()->textHeight() : 0;
        label->setFrame(ui::Rect(kColumnX, top, columnWidth, height));
        top = label->bottom() + kReplyGap;
    }
    if (!replyViewArray.empty()) {
        // The last reply closes the cell.
        bottom = std::max(bottom, replyViewArray.back()->bottom() + 20);
    }
    return bottom;
}

void CommentCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    // The width used is the content view's width, which can be narrower than the cell itself.
    placeViews(contentView()->bounds().width());
}

ui::Size CommentCell::sizeThatFits(ui::Size size) const
{
    // A zero or negative width asks for the height at the cell's current width.
    const double width = size.width > 0 ? size.width : bounds().width();
    return {width, placeViews(width)};
}

void CommentCell::openProfile(const std::string& pomar)
{
    // The screen is found from the view hierarchy; without one, the push gets no navigation
    // controller.
    ui::ViewController* screen = view_utils::ViewController(*this);
    auto profile = routes::open<routes::OtherPeopleViewController>();
    profile->setPomarId(pomar);
    profile.push(screen ? screen->navigationController() : nullptr, true);
}

void CommentCell::goToAnotherVc()
{
    if (comment_) {
        openProfile(comment_->pomar);
    }
}

void CommentCell::richTextLabelDidTapRun(ui::RichTextLabel&, const platform::RichTextRun& run)
{
    // Only link runs, the names in a reply, open a profile; taps elsewhere on the label reach the
    // label's tap action instead.
    if (run.kind != platform::RichTextRun::Kind::Link) {
        return;
    }
    // A link without attached text is ignored.
    if (const std::string* pomar = run.dataText()) {
        openProfile(*pomar);
    }
}
