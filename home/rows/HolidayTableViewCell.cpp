/*
 * Builds the festival row: a coloured circle holding the festival picture and short name, a
 * countdown label, a hint and a gift button. setHolidayDicCell fills these from a JSON summary. It
 * picks either a "today" text with its name styled inline, or a countdown text styled by
 * ChangeHolidayName through UTF-16 ranges. The gift button pushes a web page at giftPageURL onto
 * the owner's navigation stack.
 */
#include "home/rows/HolidayTableViewCell.h"

#include "foundation/controls/ImageViewRemote.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/controls/ViewUtils.h"
#include "home/rows/HomeSectionHeader.h"
#include "home/web/H5GameWebViewController.h"
#include "platform/graphics/StyledText.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextUtil.h"
#include "platform/ui/Window.h"

namespace {

const platform::Color kFestivalBlue = platform::Color::rgb(174, 187, 229);
const platform::Color kTodayPink = platform::Color::rgb(245, 173, 152);
constexpr double kLineSpacing = 3;

// A base run for a label's attributed text: its own font and colour, line spacing 3.
platform::TextRun baseRun(const ui::Label& label)
{
    platform::TextRun base;
    base.font = label.font();
    base.color = label.textColor();
    base.lineSpacing = kLineSpacing;
    return base;
}

}  // namespace

HolidayTableViewCell::HolidayTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    setBackgroundColor(platform::Color::white());
    setUpUI();
}

void HolidayTableViewCell::setUpUI()
{
    const ui::Rect screen = ui::Screen::bounds();
    const double W = screen.width();
    const double H = screen.height();
    ui::View& content = *contentView();
    addHomeSectionHeader(content, "助攻节日");

    // Sizes scale from a 375 × 667 reference screen; on a 320-point-wide screen the circle side is
    // about 95.6.
    const double side = W * 112 / 375;
    circle = std::make_shared<ui::View>(ui::Rect(14, 47, side, side));
    circle->setBackgroundColor(kFestivalBlue);
    circle->setClipsToBounds(true);
    // A corner radius of half the side, with clipping, turns the square view into a circle.
    circle->setCornerRadius(side / 2);
    content.addSubview(circle);

    const double icon = W * 62 / 375;
    // The x offset is half the circle less half of the 62-point reference icon width.
    holidayIcon = std::make_shared<ui::ImageView>(ui::Rect(side / 2 - 31, 14, icon, icon));
    circle->addSubview(holidayIcon);

    // The short-name label sits directly under the icon and spans the circle's width.
    smallHolidayLab = std::make_shared<ui::Label>(ui::Rect(-1, holidayIcon->bottom(), side, H * 15 / 667));
    smallHolidayLab->setFont(platform::Font::boldSystemFont(12));
    smallHolidayLab->setTextColor(platform::Color::white());
    smallHolidayLab->setTextAlignment(platform::TextAlignment::Center);
    smallHolidayLab->setText("七夕节（08.09）");
    circle->addSubview(smallHolidayLab);

    distancehday = std::make_shared<ui::Label>(ui::Rect(circle->right() + 24, 73, W * 200 / 375, H * 20 / 667));
    distancehday->setFont(platform::Font::boldSystemFont(16));
    distancehday->setTextColor(platform::Color::black());
    distancehday->setText("距离XX还有XX天");
    content.addSubview(distancehday);

    hintLab = std::make_shared<ui::Label>(ui::Rect(circle->right() + 24, 124, W * 125 / 375, H * 15 / 667));
    hintLab->setText("不知道送什么礼物?");
    hintLab->setFont(platform::Font::systemFont(12));
    hintLab->setTextColor(platform::Color::black());
    content.addSubview(hintLab);

    // The button sits 5 points right of the hint and 20 points below the countdown label.
    giftButton = ui::Button::create(ui::ButtonType::System, ui::Rect(hintLab->right() + 5, distancehday->bottom() + 20,
                                                                     W * 80 / 375, H * 34 / 667));
    giftButton->setTitle("点我试试");
    giftButton->titleLabel()->setFont(platform::Font::boldSystemFont(13));
    giftButton->setBackgroundColor(platform::Color::rgb(248, 215, 28));
    giftButton->setClipsToBounds(true);
    // Screens 320 points wide or less get a smaller corner radius.
    giftButton->setCornerRadius(W <= 320 ? 13 : 18);
    giftButton->addTarget([this](ui::Control& sender) { setClickme(sender); }, ui::ControlEventTouchUpInside);
    content.addSubview(giftButton);
}

std::string HolidayTableViewCell::namePart(const std::string& name)
{
    // find returns npos when there is no '(' and substr(0, npos) keeps the whole string, so "a(b)"
    // gives "a" and "ab" stays "ab".
    return name.substr(0, name.find('('));
}

void HolidayTableViewCell::setHolidayDicCell(const platform::Json& summary)
{
    holidayDicCell = summary;
    const bool isDictionary = summary.is_object();
    // Values are read only from a JSON object. A missing or null entry gives no value, a string
    // gives its text, and any other value gives its JSON text, so the number 5 becomes "5".
    auto entry = [&](const char* key) -> std::optional<std::string> {
        if (!isDictionary) {
            return std::nullopt;
        }
        auto it = summary.find(key);
        if (it == summary.end() || it->is_null()) {
            return std::nullopt;
        }
        return it->is_string() ? it->get<std::string>() : it->dump();
    };
    const std::optional<std::string> name = entry("name");
    // A missing name clears the short label, and a missing img passes an empty address.
    smallHolidayLab->setText(name.value_or(""));
    image_view_remote::TvSetImageWithUrl(holidayIcon, entry("img").value_or(""), nullptr);

    const std::optional<std::string> N = name ? std::optional<std::string>(namePart(*name)) : std::nullopt;
    // A missing festivalTime becomes the marker "(null)", which the countdown later shows as XX.
    const std::string D = entry("festivalTime").value_or("(null)");
    // "0", whether stored as a string or as a number, means the festival is today.
    if (D == "0") {
        const std::string today = N.value_or("XX节");
        const std::string text = "今天是 " + today;
        distancehday->setAttributedText(
            platform::styledText(text, baseRun(*distancehday),
                                 {{{4, ui::utf16Length(today)}, platform::Font::systemFont(18), kTodayPink}}));
        return;
    }
    const std::string festival = N.value_or("XX节");
    const std::string days = D == "(null)" ? "XX" : D;
    const std::string text = "距离 " + festival + " 还有 " + days + " 天";
    distancehday->setText(text);
    // Lengths are given in UTF-16 units, the same units as the ranges built from them.
    ChangeHolidayName(*distancehday, ui::utf16Length(festival), ui::utf16Length(text), ui::utf16Length(days));
}

void HolidayTableViewCell::ChangeHolidayName(ui::Label& label, size_t firstLength, size_t totalLength,
                                             size_t lastLength)
{
    // The day count ends two units before the end, ahead of " 天". For "距离 春节 还有 12 天" the total is
    // 13 and the count is 2, so numberStart = 9. A text too short for the count clamps the start
    // to 0.
    const size_t numberStart = totalLength >= lastLength + 2 ? totalLength - lastLength - 2 : 0;
    label.setAttributedText(platform::styledText(
        label.text(), baseRun(label),
        {{{3, firstLength}, platform::Font::systemFont(18), kFestivalBlue},
         {{numberStart, lastLength}, platform::Font::systemFont(22), kFestivalBlue}}));
}

std::string HolidayTableViewCell::giftPageURL()
{
    return std::string("http://") + TvHttpTool::kServiceHost + kGiftPagePath;
}

void HolidayTableViewCell::setClickme(ui::Control&)
{
    auto page = std::make_shared<H5GameWebViewController>();
    page->setTitle("礼物推荐");
    // The address is set before the push so the page has it when shown.
    page->giftURL = giftPageURL();
    // Without an owning controller or a navigation controller the tap does nothing.
    if (auto* owner = view_utils::ViewController(*this)) {
        if (auto* nav = owner->navigationController()) {
            nav->pushViewController(page, true);
        }
    }
}
