/*
 * Lays out a headline row in code when the cell is made, then fills it once per row shown.
 * setModel reads the fields shared by both row kinds and maps a numeric kind to a tag picture
 * through tagPictureName. The subviews are added straight to the cell, not to its content view.
 */
#include "news/columns/NewsListCell.h"

#include "foundation/controls/ImageViewRemote.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Window.h"

NewsListCell::NewsListCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    setupView();
}

void NewsListCell::setupView()
{
    const double W = ui::Screen::bounds().width();
    NewsImageView = std::make_shared<ui::ImageView>(ui::Rect(10, 10, 100, 61));
    NewsImageView->setClipsToBounds(true);
    NewsImageView->setContentMode(platform::ContentMode::AspectFill);
    addSubview(NewsImageView);

    // The title starts at 120 (10 + 100 + 10), and a width of W - 130 leaves 10 points at the
    // right.
    titleLabel = std::make_shared<ui::Label>(ui::Rect(NewsImageView->right() + 10, NewsImageView->top(), W - 130, 20));
    titleLabel->setFont(platform::Font::systemFont(15));
    addSubview(titleLabel);

    // The summary starts under the title, at 30, and is 20 points narrower, so it ends at W - 30,
    // where the tag picture begins.
    introductinLabel = std::make_shared<ui::Label>(
        ui::Rect(titleLabel->left(), titleLabel->bottom(), titleLabel->width() - 20, 40));
    introductinLabel->setTextColor(platform::Color::lightGray());
    introductinLabel->setFont(platform::Font::systemFont(14));
    introductinLabel->setNumberOfLines(2);
    introductinLabel->setLineBreakMode(platform::LineBreakMode::WordWrap);
    addSubview(introductinLabel);

    // The tag picture sits 18 points under the summary's top edge, at 48, and keeps 10 points free
    // on the right.
    typeImageView = std::make_shared<ui::ImageView>(ui::Rect(W - 30, introductinLabel->top() + 18, 20, 20));
    addSubview(typeImageView);
}

std::string NewsListCell::tagPictureName(int64_t type)
{
    // Only kinds 20 to 23 and 25 have a picture; 24 and every other kind give the empty name.
    switch (type) {
    case 20: return "Local_News";
    case 21: return "Social_News";
    case 22: return "gossip_News";
    case 23: return "BuildKnown_News";
    case 25: return "Hot_News";
    default: return {};
    }
}

void NewsListCell::setModel(const NewsRow& model)
{
    const NewsItemFields fields = newsItemFields(model);
    image_view_remote::TvSetImageWithUrl(NewsImageView, fields.img, platform::Image::named("PlaceHolder"));
    titleLabel->setText(fields.title);
    introductinLabel->setText(fields.introduction);
    // An offline record has no numeric kind, so this step is skipped for it.
    if (fields.type) {
        const std::string tag = tagPictureName(*fields.type);
        if (!tag.empty()) {
            typeImageView->setImage(platform::Image::named(tag));
        }
    }
}
