#pragma once

#include <memory>
#include <string>

#include "foundation/account/FriendData.h"
#include "platform/core/JsonFwd.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// A header row for a member (avatar, name, gender, member-number line). It
// shows fixed sample content; the profile page registers it under
// "OtherPeopleCell" and never uses it.
class OtherPeopleTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kSampleName = "火火";
    static constexpr const char* kSampleNumber = "泡马号：100000";

    explicit OtherPeopleTableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                      const std::string& reuseIdentifier = "OtherPeopleCell");

    std::string className() const override { return "OtherPeopleTableViewCell"; }

    std::shared_ptr<ui::ImageView> personImage;
    std::shared_ptr<ui::ImageView> identity;  // a badge; never placed
    std::shared_ptr<ui::Label> personname;
    std::shared_ptr<ui::ImageView> gender;
    std::shared_ptr<ui::Label> personPomarNumber;
    FriendDataPtr data;

    void setupView();
    // Both fill the sample content; the dictionary is not read.
    void setUserInfoDic(const platform::Json& userInfoDic);
    void ceshiyong();
    // Keeps the record; shows nothing of it.
    void setData(const FriendDataPtr& record);

private:
    void showBigImage();
};
