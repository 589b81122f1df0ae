#pragma once

#include <memory>
#include <string>

#include "platform/core/Json.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// The header row of the older Me screen ("MineCell"): the round avatar, the
// nickname with the gender mark after it and the member number under it,
// filled from the stored current-user record.
class MineTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "MineCell";

    // The gender mark of a record: "profile_male" for the integer value 1,
    // "profile_female" for anything else (missing included).
    static std::string genderPictureName(const platform::Json& record);

    MineTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "MineTableViewCell"; }

    platform::Json userInfoDic;
    void setUserInfoDic(const platform::Json& record);

    std::shared_ptr<ui::ImageView> personIconImage;
    std::shared_ptr<ui::Label> personname;
    std::shared_ptr<ui::ImageView> gender;
    std::shared_ptr<ui::Label> personPomarNumber;

    void layoutSubviews() override;
};
