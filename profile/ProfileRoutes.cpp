#include "profile/ProfileRoutes.h"

#include "foundation/ScreenRegistry.h"
#include "foundation/ScreenRoutes.h"
#include "profile/CommentsAndFeedbackViewController.h"
#include "profile/WJBasicInformationViewController.h"
#include "profile/album/MinePhotoAlbumVC.h"
#include "profile/member/OtherPeopleViewController.h"
#include "profile/settings/AboutViewController.h"
#include "profile/settings/SettingViewController.h"
#include "profile/settings/SystemMessageViewController.h"

void registerProfileRoutes()
{
    routes::fill<routes::MinePhotoAlbumVC>(
        [] { return routes::made<routes::MinePhotoAlbumVC>(std::make_shared<::MinePhotoAlbumVC>()); });
    routes::fill<routes::OtherPeopleViewController>([] {
        return routes::made<routes::OtherPeopleViewController>(std::make_shared<::OtherPeopleViewController>());
    });
    routes::fill<routes::SettingViewController>(
        [] { return routes::made<routes::SettingViewController>(std::make_shared<::SettingViewController>()); });
    routes::fill<routes::WJBasicInformationViewController>([] {
        return routes::made<routes::WJBasicInformationViewController>(
            std::make_shared<::WJBasicInformationViewController>());
    });
    // Opened by the Me tab and the older Me screen only.
    ScreenRegistry::add("CommentsAndFeedbackViewController", [](const std::string&) {
        auto picker = std::make_shared<CommentsAndFeedbackViewController>();
        picker->setTitle("意见与反馈");
        return picker;
    });
    // Opened by the settings (and the older Me screen and settings).
    ScreenRegistry::add("SystemMessageViewController", [](const std::string&) {
        auto screen = std::make_shared<SystemMessageViewController>();
        screen->setTitle("新消息通知");
        return screen;
    });
    ScreenRegistry::add("AboutViewController", [](const std::string&) {
        auto screen = std::make_shared<AboutViewController>();
        screen->setTitle("关于我们");
        return screen;
    });
}
