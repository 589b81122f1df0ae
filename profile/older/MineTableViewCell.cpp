/*
 * Builds and lays out the older Me screen's header row: a round avatar, the nickname followed by a
 * gender picture, and the member number below it. setUserInfoDic copies a stored record into these
 * views and asks for a new layout. layoutSubviews then gives the name the width the gender picture
 * leaves, so the picture follows the end of the name. Both text lines start at a fixed left edge
 * past the avatar.
 */
#include "profile/older/MineTableViewCell.h"

#include <algorithm>

#include "foundation/controls/ImageViewRemote.h"
#include "foundation/controls/NameLabel.h"
#include "foundation/requests/TvReply.h"
#include "platform/ui/Window.h"
#include "profile/ProfileText.h"

namespace {

// The avatar's right edge: its x of 14 plus its width of 70, so 84.
constexpr double kAvatarRight = 14 + 70;
// The texts start 30 points past the avatar, at 114.
constexpr double kTextLeft = kAvatarRight + 30;

}  // namespace

std::string MineTableViewCell::genderPictureName(const platform::Json& record)
{
    return profile_text::integerValue(TvReply::text(record, "gender")) == 1 ? "profile_male" : "profile_female";
}

MineTableViewCell::MineTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    personIconImage = std::make_shared<ui::ImageView>(ui::Rect(14, 15, 70, 70));
    // Half of the 70-point side, so with clipping the picture shows as a circle.
    personIconImage->setCornerRadius(35);
    personIconImage->setClipsToBounds(true);
    personIconImage->setContentMode(ui::ContentMode::AspectFill);
    // Shown until a record is set.
    personIconImage->setImageNamed("PlaceHolder");
    contentView()->addSubview(personIconImage);

    personname = std::make_shared<ui::Label>();
    personname->setFont(platform::Font::systemFont(18));
    contentView()->addSubview(personname);

    // Only its size and top are fixed here; its x is set in layoutSubviews once the name is
    // placed.
    gender = std::make_shared<ui::ImageView>(ui::Rect(0, 22, 24, 24));
    contentView()->addSubview(gender);

    personPomarNumber = std::make_shared<ui::Label>();
    personPomarNumber->setFont(platform::Font::systemFont(14));
    personPomarNumber->setTextColor(platform::Color::rgbf(0.44, 0.44, 0.44));
    contentView()->addSubview(personPomarNumber);
}

void MineTableViewCell::setUserInfoDic(const platform::Json& record)
{
    userInfoDic = record;
    // A record without "img" passes the empty address, and the "me" picture goes to the loader
    // with it.
    image_view_remote::TvSetImageWithUrl(personIconImage, TvReply::text(record, "img").value_or(""),
                                         platform::Image::named("me"));
    personname->setText(TvReply::text(record, "userName").value_or(""));
    gender->setImageNamed(genderPictureName(record));
    // A missing member number leaves only the prefix.
    personPomarNumber->setText("Pomar号: " + TvReply::text(record, "pomar").value_or(""));
    // A new nickname changes the name's width and so where the gender picture sits.
    setNeedsLayout();
}

void MineTableViewCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    // The upper bound for the member number's width, taken from the screen rather than from the
    // cell.
    const double widest = ui::Screen::bounds().width() - 100;
    // The name takes what the gender picture and the row's end (before its arrow) leave it.
    const double rowEnd = contentView()->bounds().width() - 8;
    // At least 24 tall, the gender picture's height, even for an empty name.
    const double nameHeight = std::max(personname->sizeThatFits(ui::Size{0, 40}).height, 24.0);
    // The width limit keeps the 6-point gap and the 24-point gender picture before rowEnd; a
    // 375-wide content view gives rowEnd 367 and 367 - 6 - 24 - 114 = 223.
    placeNameLabel(*personname, {kTextLeft, 22}, nameHeight, rowEnd - 6 - 24 - kTextLeft);
    // Placed from the name's actual frame, so a short name pulls the picture left.
    gender->setFrame(ui::Rect(personname->frame().maxX() + 6, 22, 24, 24));
    const ui::Size number = personPomarNumber->sizeThatFits(ui::Size{widest, 30});
    // Fits its text but is never wider than widest; on a 375-wide screen that is 275.
    personPomarNumber->setFrame(ui::Rect(kTextLeft, 60, std::min(number.width, widest), number.height));
}
