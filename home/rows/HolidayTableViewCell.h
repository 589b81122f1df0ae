#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/core/Json.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// Row 1 of the home table: the next festival's picture and name in a
// coloured circle, its countdown ("距离 <name> 还有 <days> 天", or
// "今天是 <name>" on the day) and the button that opens the gift page.
class HolidayTableViewCell : public ui::TableViewCell {
public:
    // The gift page on the service's web host.
    static constexpr const char* kGiftPagePath = "/a2a/h/i/pomar/h5_festival";

    HolidayTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    std::string className() const override { return "HolidayTableViewCell"; }

    std::shared_ptr<ui::ImageView> holidayIcon;
    std::shared_ptr<ui::Label> smallHolidayLab;
    std::shared_ptr<ui::Label> distancehday;
    std::shared_ptr<ui::View> circle;
    std::shared_ptr<ui::Label> hintLab;
    std::shared_ptr<ui::Button> giftButton;
    // The festival summary shown ({"name", "img", "festivalTime"}), or null.
    platform::Json holidayDicCell;

    void setUpUI();
    // Shows a festival summary (null: none yet).
    void setHolidayDicCell(const platform::Json& summary);
    // Styles the countdown text of `label`: the name (`firstLength` UTF-16
    // units after "距离 ") and the day count (`lastLength` units ending right
    // before " 天" of a text `totalLength` units long).
    static void ChangeHolidayName(ui::Label& label, size_t firstLength, size_t totalLength, size_t lastLength);
    // The gift button's action.
    void setClickme(ui::Control& sender);

    // The address of the gift page: plain HTTP on the service's web host.
    static std::string giftPageURL();
    // The part of a festival name before its first ASCII "(" (the whole name without one).
    static std::string namePart(const std::string& name);
};
