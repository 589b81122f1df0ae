#pragma once

#include <memory>
#include <optional>
#include <string>

#include "foundation/account/FriendData.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// The Me tab's header: a background picture with the member's round avatar,
// name and gender icon, the number of followed users under "关注" and the
// settings button. A tap on the avatar shows it full-screen over the tab bar.
class WJMineHeaderView : public ui::View {
public:
    static constexpr double kHeight = 242;
    // The name shown before the first record arrives.
    static constexpr const char* kSampleName = "昵称";
    static constexpr const char* kSampleFollowTitle = "131514";
    // The title of the followed users it opens.
    static constexpr const char* kFollowingTitle = "我的关注";

    explicit WJMineHeaderView(ui::Rect frame = ui::Rect());
    static std::shared_ptr<WJMineHeaderView> create(ui::Rect frame = ui::Rect());

    std::string className() const override { return "WJMineHeaderView"; }

    std::shared_ptr<ui::ImageView> userImage;
    std::shared_ptr<ui::Label> nameLab;
    std::shared_ptr<ui::ImageView> genderImage;
    std::shared_ptr<ui::Button> followBtn;
    std::shared_ptr<ui::Button> settingBtn;
    FriendDataPtr loginUserData;

    // Shows the record; the record already held changes nothing.
    void setLoginUserData(const FriendDataPtr& record);

    // Tap actions of the follow button (and of the caption "关注") and of the settings button.
    void setFollowBtn(ui::Button& button);
    void setSettingBtn(ui::Button& button);
    // The picture full-screen, covering the tab bar; a single tap closes it.
    void showBigImage(const platform::ImagePtr& image);

    // The gender picture of a record's gender text: "profile_male" for 1, else "profile_female".
    static std::string genderPictureName(const std::optional<std::string>& gender);

private:
    void setUI();
    void fillFromStoredRecord();
    std::shared_ptr<ui::ImageView> background_;
};
