/*
 * Builds and lays out the shared topic card: setupCard makes the views once, fillCard loads a
 * record into them on each reuse, and layoutSubviews places them from the cell's bounds, leaving
 * the bottom-left slot to the subclass. The record kept in model is also what followReplies
 * matches when a replies-changed notification arrives, so the count can change without a refill.
 * Picture taps and the comment button reach the subclass through its pure virtual handlers.
 */
#include "circles/list/ForumTopicCardCell.h"

#include <algorithm>

#include "circles/ForumLook.h"
#include "foundation/controls/ImageViewRemote.h"
#include "foundation/controls/TvShowImageView.h"
#include "foundation/account/TvTools.h"
#include "platform/core/Json.h"
#include "platform/ui/Window.h"

namespace {

const platform::Color kCardBorder = platform::Color::rgb(202, 202, 202);
const platform::Color kReplyGrey = platform::Color::rgb(101, 101, 101);
// A fixed number of picture views: a record with more pictures shows its first three, and the
// badge gives the full count.
constexpr int kPictureCount = 3;
constexpr double kDetailLineSpacing = 2;

// Makes a label with its font and colour set; the caller adds it to a superview.
std::shared_ptr<ui::Label> label(const platform::Font& font, const platform::Color& color)
{
    auto l = std::make_shared<ui::Label>();
    l->setFont(font);
    l->setTextColor(color);
    return l;
}

}  // namespace

ForumTopicCardCell::ForumTopicCardCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
}

double ForumTopicCardCell::pictureSide()
{
    // For a 375-wide screen: (375 - 10 - 40 - 8) / 3 ≈ 105.7. The 10 is the card's outer inset,
    // the 40 its inner margins of 20 a side, and the 8 the two gaps of 4.
    return (ui::Screen::width() - 10 - 40 - 8) / 3;
}

void ForumTopicCardCell::setupCard()
{
    // The member's own floor published or deleted on the topic page: the
    // row shows the page's count (the token ends with the cell).
    repliesObserver_ = platform::NotificationCenter::defaultCenter().observe(
        this, ForumListDataModel::kRepliesChangedNotification,
        [this](const platform::Notification& note) { followReplies(note.info()); });

    backGroundView = std::make_shared<ui::View>();
    backGroundView->setBackgroundColor(platform::Color::white());
    backGroundView->setCornerRadius(5);
    backGroundView->setBorder(0.5, kCardBorder);
    backGroundView->setClipsToBounds(true);
    addSubview(backGroundView);

    markDownLabel = std::make_shared<ui::Label>();
    markDownLabel->setBackgroundColor(kMarkYellow);
    markDownLabel->setCornerRadius(3);
    markDownLabel->setClipsToBounds(true);
    backGroundView->addSubview(markDownLabel);

    themeLabel = label(platform::Font::systemFont(16), platform::Color::black());
    backGroundView->addSubview(themeLabel);

    detailLabel = label(platform::Font::systemFont(14), platform::Color::darkGray());
    detailLabel->setNumberOfLines(2);
    detailLabel->setLineBreakMode(platform::LineBreakMode::WordWrap);
    backGroundView->addSubview(detailLabel);

    photosView = std::make_shared<ui::View>();
    photosView->setBackgroundColor(platform::Color::clear());
    backGroundView->addSubview(photosView);
    for (int i = 0; i < kPictureCount; ++i) {
        auto picture = std::make_shared<ui::ImageView>();
        picture->setContentMode(platform::ContentMode::AspectFill);
        picture->setClipsToBounds(true);
        picture->setUserInteractionEnabled(true);
        photosView->addSubview(picture);
        imageArray.push_back(picture);
    }

    photosNumberLabel = label(platform::Font::boldSystemFont(10), platform::Color::white());
    photosNumberLabel->setTextAlignment(platform::TextAlignment::Center);
    photosNumberLabel->setBackgroundColor(platform::Color::rgbf(0, 0, 0, 0.5));
    // The badge is a subview of the last picture, so it is hidden whenever that picture is.
    imageArray[kPictureCount - 1]->addSubview(photosNumberLabel);

    timeLabel = label(platform::Font::systemFont(11), kTimeGrey);
    // Placeholder until fillCard sets the record's time.
    timeLabel->setText("6小时前");
    backGroundView->addSubview(timeLabel);

    replyTimesLabel = label(platform::Font::systemFont(11), kReplyGrey);
    replyTimesLabel->setText("6");
    backGroundView->addSubview(replyTimesLabel);

    commentBtn = ui::Button::create(ui::ButtonType::Custom);
    commentBtn->setImage(platform::Image::named("home_comment"));
    commentBtn->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&) { gotoFloorDetail(); });
    backGroundView->addSubview(commentBtn);
}

void ForumTopicCardCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    const ui::Rect b = bounds();
    // The card is inset 5 on the left, right and top. The height is clamped at 0, so a row shorter
    // than 5 gives an empty card rather than a negative frame.
    backGroundView->setFrame(ui::Rect(5, 5, b.width() - 10, std::max(0.0, b.height() - 5)));
    const double cw = backGroundView->width();
    const double ch = backGroundView->height();
    const double s = pictureSide();

    markDownLabel->setFrame(ui::Rect(0, 20, 5, 15));
    themeLabel->setFrame(ui::Rect(20, 20, cw - 50, 20));
    // The height is at least 22, so a short or empty text still keeps its slot above the pictures.
    ui::Size text = detailLabel->sizeThatFits({ui::Screen::width() - 10 - 40, 0});
    detailLabel->setFrame(ui::Rect(20, 52, cw - 40, std::max(22.0, text.height)));
    photosView->setFrame(ui::Rect(20, detailLabel->bottom() + 8, cw - 40, s));
    for (int i = 0; i < kPictureCount; ++i) {
        // Picture i sits at i × (side + 4): with a side of 105.7 the origins are 0, 109.7 and
        // 219.3.
        imageArray[size_t(i)]->setFrame(ui::Rect(i * (s + 4), 0, s, s));
    }
    // A 35 × 15 badge in the third picture's bottom-right corner.
    photosNumberLabel->setFrame(ui::Rect(s - 35, s - 15, 35, 15));

    // Called only after the card's final size is known, so the subclass can place views from its
    // bottom edge.
    layoutBottomLeft(cw, ch);
    ui::Size replies = replyTimesLabel->sizeThatFits({0, 21});
    // The count is right-aligned 20 from the card's edge and as wide as its text, so the comment
    // button to its left moves with the number of digits.
    replyTimesLabel->setFrame(ui::Rect(cw - 20 - replies.width, ch - 10 - 21, replies.width, 21));
    commentBtn->setFrame(ui::Rect(replyTimesLabel->left() - 5 - 22, ch - 8.5 - 22, 22, 22));
}

void ForumTopicCardCell::followReplies(const platform::Json& info)
{
    const auto id = info.find("id");
    const auto count = info.find("replyTimes");
    // Ignores a note for another topic, one that arrives with no model, and one whose id is
    // missing or not an integer or whose count is missing or not a string.
    if (!model || id == info.end() || !id->is_number_integer() || id->get<int64_t>() != model->ID ||
        count == info.end() || !count->is_string()) {
        return;
    }
    // The record itself takes the new count, not only the label.
    model->replyTimes = count->get<std::string>();
    replyTimesLabel->setText(model->replyTimes);
    // A count of a different width needs a new layout, so the comment button moves.
    setNeedsLayout();
}

void ForumTopicCardCell::fillCard(const ForumListDataModelPtr& record)
{
    model = record;
    // A null record only clears model; the views keep the previous record's content.
    if (!record) {
        return;
    }
    themeLabel->setText(record->shownTitle());
    markDownLabel->setBackgroundColor(kMarkYellow);
    const std::string text = record->shownContent();
    detailLabel->setText(text);
    replyTimesLabel->setText(record->replyTimes);
    timeLabel->setText(TvTools::lastMessageTimeByCreateTime(record->createTime));
    const size_t count = record->imgs.size();
    // Built from the total picture count: five pictures show a count of 5, though only three are
    // visible.
    photosNumberLabel->setText("共" + std::to_string(count) + "张");
    platform::TextRun run;
    run.text = text;
    run.font = detailLabel->font();
    run.color = detailLabel->textColor();
    run.lineSpacing = kDetailLineSpacing;
    // Replaces the plain text with the same text at 2 points of line spacing, in the label's own
    // font and colour.
    detailLabel->setAttributedText(platform::AttributedString({run}));
    // The very large height bound lets the fit take the whole text; layoutSubviews sets the frame
    // again later.
    ui::Size fitted = detailLabel->sizeThatFits({ui::Screen::width() - 10 - 40, 500000});
    detailLabel->setSize(fitted);
    photosView->setHidden(count == 0);

    // Full-size URLs for the viewer, one for each of the record's pictures in order, not only the
    // three shown.
    originalImageUrlArr.clear();
    for (const auto& picture : record->imgs) {
        originalImageUrlArr.push_back(picture->originalImg);
    }
    // Held weakly, so a picture's recogniser does not keep its cell alive.
    std::weak_ptr<ui::View> weakCell = sharedView();
    for (size_t i = 0; i < size_t(kPictureCount); ++i) {
        const auto& picture = imageArray[i];
        if (count > i) {
            picture->setHidden(false);
            // The tag carries the picture's index from the thumbnail base: the second picture gets
            // base + 1.
            picture->setTag(int(TvShowImageView::kThumbnailTagBase + int64_t(i)));
            image_view_remote::TvSetImageWithUrl(picture, record->imgs[i]->miniImg,
                                                 platform::Image::named("PlaceHolder"));
            // One recogniser per picture view, however often the cell is reused.
            if (picture->gestureRecognizers().empty()) {
                picture->addGestureRecognizer(
                    std::make_shared<ui::TapGestureRecognizer>([weakCell](ui::GestureRecognizer& tap) {
                        if (auto cell = std::static_pointer_cast<ForumTopicCardCell>(weakCell.lock())) {
                            cell->tapToPhotoBroswerView(tap);
                        }
                    }));
            }
        } else {
            // A hidden picture keeps its recogniser and its last image until a record with enough
            // pictures shows it again.
            picture->setHidden(true);
        }
    }
    setNeedsLayout();
}
