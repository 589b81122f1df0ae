#include <gtest/gtest.h>

#include <string>

#include "platform/graphics/Image.h"
#include "shell/launch/TorvelLite.h"
#include "shell/account/WelcomeViewController.h"

namespace {

using platform::Image;
using platform::Size;

// Every picture the launch, the account screens, the tab bar, the navigation
// container and the shared controls name is in the resources.
TEST(Pictures, EveryPictureTheScreensNameIsPresent)
{
    const char* const names[] = {
        "logo", "PlaceHolder", "chatListCellHead.png", "welcomepage_bg", "login_user.png", "login_password.png",
        "login_password_visible", "login_password_invisible", "login_wechat_btn", "signup_item_selected",
        "signup_item_unselected", "tab_home", "tab_home_selected", "tab_forum", "tab_forum_selected", "tab_me",
        "tab_me_selected", "community_back", "community_pressed", "pomar_community_notice",
        "pomar_community_notice_pressed", "community_newNotice", "community_newNotice_pressed",
        "msg_navbar_dropdownlist", "profile_others_navbar_dropdown", "popover_background_middle", "home_states_pop",
        "filter_dropdown_bg", "home_dropdown_popup", "chatBar_keyboard", "chatBar_more_face",
        "chatBar_more_faceSelected", "faceDelete", "emptyChat", "noPost", "notFound", "success", "error",
        "LoadingOverlay.bundle/success", "LoadingOverlay.bundle/error",
    };
    for (const char* name : names) {
        auto image = Image::named(name);
        EXPECT_FALSE(image->isPlaceholder()) << name;
        EXPECT_GT(image->size().width, 0) << name;
    }
}

// The launch picture and the four welcome pages of each screen size fill
// that screen exactly.
TEST(Pictures, FullScreenPicturesComeInEveryScreenSize)
{
    const Size sizes[] = {{320, 480}, {320, 568}, {375, 667}, {414, 736}};
    for (Size size : sizes) {
        SCOPED_TRACE(std::to_string(int(size.width)) + "x" + std::to_string(int(size.height)));
        auto launch = Image::named(TorvelLite::launchImageName(size.height));
        EXPECT_FALSE(launch->isPlaceholder()) << launch->name();
        EXPECT_EQ(launch->size(), size) << launch->name();
        for (int page = 1; page <= 4; ++page) {
            std::string name = WelcomeViewController::pictureName(page, size.height);
            auto picture = WelcomeViewController::pictureFromFile(name, size);
            EXPECT_FALSE(picture->isPlaceholder()) << name;
            EXPECT_EQ(picture->size(), size) << name;
        }
    }
}

}  // namespace
