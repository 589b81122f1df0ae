#include "profile/ProfileRoutes.h"

#include "foundation/routes/ScreenRegistry.h"
#include "foundation/routes/ScreenRoutes.h"
#include "profile/AnyProblemViewController.h"
#include "profile/CommentsAndFeedbackViewController.h"
#include "profile/album/MinePhotoAlbumVC.h"
#include "profile/certification/CertificationViewController.h"
#include "profile/album/PostsViewController.h"
#include "profile/editors/GenderViewController.h"
#include "profile/editors/NicknameViewController.h"
#include "profile/editors/SearchNameViewController.h"
#include "profile/editors/WJBasicInformationViewController.h"
#include "profile/editors/WJEmotionStageViewController.h"
#include "profile/member/OtherPeopleViewController.h"
#include "profile/older/MineViewController.h"
#include "profile/pickers/LabelViewController.h"
#include "profile/pickers/OccupationViewController.h"
#include "profile/settings/AboutViewController.h"
#include "profile/settings/PersonalSettingsViewController.h"
#include "profile/settings/PrivacySettingsViewController.h"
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
    routes::fill<routes::OccupationViewController>([] {
        return routes::made<routes::OccupationViewController>(std::make_shared<::OccupationViewController>());
    });
    // Its openers may give a title of their own.
    routes::fill<routes::LabelViewController>([] {
        auto picker = std::make_shared<::LabelViewController>();
        picker->setTitle("个人标签");
        return routes::made<routes::LabelViewController>(picker);
    });
    // Opened by the Me tab and the older Me screen only.
    ScreenRegistry::add("CommentsAndFeedbackViewController", [](const std::string&) {
        auto picker = std::make_shared<CommentsAndFeedbackViewController>();
        picker->setTitle("意见与反馈");
        return picker;
    });
    // Opened by the feedback picker's rows; the opening value is the category's type ("1" when none is given).
    ScreenRegistry::add("AnyProblemViewController", [](const std::string& type) {
        auto form = std::make_shared<AnyProblemViewController>();
        form->setTitle("意见反馈");
        form->setComplainNumber(type.empty() ? "1" : type);
        return form;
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
    // The one-field editors, opened by the basic information editor; the
    // text input screen by no screen yet (TEXT: the starting text or value).
    ScreenRegistry::add("NicknameViewController", [](const std::string& text) {
        auto editor = std::make_shared<NicknameViewController>();
        editor->setTitle("昵称");
        editor->setNickStr(text);
        return editor;
    });
    ScreenRegistry::add("GenderViewController", [](const std::string& text) {
        auto editor = std::make_shared<GenderViewController>();
        editor->setTitle("性别");
        editor->setGender(text);
        return editor;
    });
    ScreenRegistry::add("WJEmotionStageViewController", [](const std::string& text) {
        auto editor = std::make_shared<WJEmotionStageViewController>();
        editor->setTitle("情感选择");
        editor->setEmotionStage(text);
        return editor;
    });
    ScreenRegistry::add("SearchNameViewController", [](const std::string&) {
        auto input = std::make_shared<SearchNameViewController>();
        input->setTitle("名字");
        return input;
    });
    // The album post publisher, opened by the own album only.
    ScreenRegistry::add("PostsViewController",
                        [](const std::string&) { return std::make_shared<PostsViewController>(); });
    // The older Me screen, which no screen opens.
    ScreenRegistry::add("MineViewController",
                        [](const std::string&) { return std::make_shared<MineViewController>(); });
    // Opened by the my-data editor and the older Me screen only; the privacy switches by no screen.
    ScreenRegistry::add("CertificationViewController", [](const std::string&) {
        auto screen = std::make_shared<CertificationViewController>();
        screen->setTitle("个人认证");
        return screen;
    });
    ScreenRegistry::add("PersonalSettingsViewController",
                        [](const std::string&) { return std::make_shared<PersonalSettingsViewController>(); });
    ScreenRegistry::add("PrivacySettingsViewController",
                        [](const std::string&) { return std::make_shared<PrivacySettingsViewController>(); });
}
