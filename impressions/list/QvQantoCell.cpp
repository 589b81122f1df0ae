/*
 * Builds and fills the card of one impression row. The constructor lays out a white card holding
 * the picture, name, interview tag, age, occupation and a word-wrapped introduction. awakeFromNib
 * rounds the card and crops the picture, and setModel puts a record's values into these views. The
 * card's height is fixed only at first: layoutSubviews stretches it to the row the table gives, so
 * the introduction label, sized in setModel to the record's introHeight, fits inside it.
 * loadFromNib gives a cell with both construction and awakeFromNib done.
 */
#include "impressions/list/QvQantoCell.h"

#include "foundation/controls/ImageViewRemote.h"
#include "impressions/ImpressionsColors.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Window.h"

namespace {

const platform::Color kDark = platform::Color::rgb(51, 51, 51);
const platform::Color kTagYellow = platform::Color::rgb(248, 215, 28);

}  // namespace

QvQantoCell::QvQantoCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    // The layout: a white card inset from the row, the picture across its
    // top, name and interview tag, age and occupation, then the introduction.
    const double W = ui::Screen::bounds().width();
    // On a 375-point screen the card is 359 wide, so the name gets 249 points and the interview
    // tag starts at 271, ending 12 points from the card's right edge.
    const double cardWidth = W - 2 * kCardInset;
    setFrame(ui::Rect(0, 0, W, kFixedHeight));
    contentView()->setBackgroundColor(impressions_colors::kListGrey);

    // Six points above and below the card show the grey row background; the height set here holds
    // only until layoutSubviews resizes the card to the row.
    bgView = std::make_shared<ui::View>(ui::Rect(kCardInset, 6, cardWidth, kFixedHeight - 12));
    bgView->setBackgroundColor(platform::Color::white());
    contentView()->addSubview(bgView);

    indicatorView = std::make_shared<ui::ImageView>(ui::Rect(0, 0, cardWidth, kPictureHeight));
    bgView->addSubview(indicatorView);

    nameLabel = std::make_shared<ui::Label>(ui::Rect(12, kPictureHeight + 12, cardWidth - 110, 24));
    nameLabel->setFont(platform::Font::boldSystemFont(17));
    nameLabel->setTextColor(kDark);
    bgView->addSubview(nameLabel);

    interviewLabel = std::make_shared<ui::Label>(ui::Rect(cardWidth - 88, kPictureHeight + 14, 76, 20));
    interviewLabel->setFont(platform::Font::systemFont(12));
    interviewLabel->setTextColor(kDark);
    interviewLabel->setBackgroundColor(kTagYellow);
    interviewLabel->setTextAlignment(platform::TextAlignment::Center);
    interviewLabel->setCornerRadius(10);
    interviewLabel->setClipsToBounds(true);
    bgView->addSubview(interviewLabel);

    ageLabel = std::make_shared<ui::Label>(ui::Rect(12, kPictureHeight + 42, 50, 20));
    ageLabel->setFont(platform::Font::systemFont(14));
    ageLabel->setTextColor(impressions_colors::kTextGrey);
    bgView->addSubview(ageLabel);

    occupationLabel = std::make_shared<ui::Label>(ui::Rect(66, kPictureHeight + 42, cardWidth - 78, 20));
    occupationLabel->setFont(platform::Font::systemFont(14));
    occupationLabel->setTextColor(impressions_colors::kTextGrey);
    bgView->addSubview(occupationLabel);

    // Exactly the width the record measured its introduction for.
    introLabel = std::make_shared<ui::Label>(ui::Rect(13 - kCardInset, kIntroTop, W - 26, 0));
    introLabel->setFont(platform::Font::systemFont(12));
    introLabel->setTextColor(impressions_colors::kTextGrey);
    // Zero lines lets the label wrap over as many lines as the height set in setModel allows.
    introLabel->setNumberOfLines(0);
    introLabel->setLineBreakMode(platform::LineBreakMode::WordWrap);
    bgView->addSubview(introLabel);
}

std::shared_ptr<QvQantoCell> QvQantoCell::loadFromNib()
{
    auto cell = std::make_shared<QvQantoCell>();
    // The rounding and cropping live in awakeFromNib, so a cell made with the constructor alone
    // keeps square corners.
    cell->awakeFromNib();
    return cell;
}

void QvQantoCell::awakeFromNib()
{
    // Clipping is what makes the corner radius cut the picture and labels at the card's rounded
    // edges.
    bgView->setClipsToBounds(true);
    bgView->setCornerRadius(5);
    indicatorView->setClipsToBounds(true);
    // AspectFill covers the whole 270-point strip and crops what overflows, which the clipping
    // hides.
    indicatorView->setContentMode(platform::ContentMode::AspectFill);
}

std::string QvQantoCell::interviewText(int64_t impressType)
{
    return impressType == 10 ? "线下采访" : "线上采访";
}

void QvQantoCell::setModel(const QSFriendInfoModelPtr& record)
{
    model = record;
    // A null record is still stored in model, but the labels are filled from a default record, so
    // a reused cell drops the previous member's text.
    const QSFriendInfoModel shown = record ? *record : QSFriendInfoModel();
    nameLabel->setText(shown.userName);
    image_view_remote::TvSetImageWithUrl(indicatorView, shown.img, platform::Image::named("PlaceHolder"));
    interviewLabel->setText(interviewText(shown.impressType));
    // An absent age leaves the label empty rather than a bare "岁".
    ageLabel->setText(shown.userAge.empty() ? std::string() : shown.userAge + "岁");
    // An empty occupation hides the label instead of showing a lone space.
    occupationLabel->setText(shown.occupation + " ");
    occupationLabel->setHidden(shown.occupation.empty());
    introLabel->setText(shown.introduction);
    // The height comes from the record, measured for this label's width of the screen less 26; the
    // row height uses the same value, so text and card agree.
    introLabel->setHeight(shown.introHeight());
}

void QvQantoCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    const ui::Rect b = contentView()->bounds();
    // Following the content bounds keeps the card 12 points shorter than the row whatever
    // introHeight made it; a 420-point row gives a 408-point card.
    bgView->setFrame(ui::Rect(kCardInset, 6, b.width() - 2 * kCardInset, b.height() - 12));
}
