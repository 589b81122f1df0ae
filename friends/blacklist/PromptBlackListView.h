#pragma once
#include <memory>
#include <string>

#include "foundation/routes/ScreenRoutes.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// Shown over a blacklisted member's profile, full-screen with a top bar of
// its own: names the member, says the two cannot chat, points to the
// blacklist in the settings and offers to take the member off it; after
// that succeeds it removes itself and uncovers the profile.
class PromptBlackListView : public ui::View, public routes::PromptBlackListView {
public:
    static constexpr const char* kFirstText = "你将无法与对方聊天,对方也无法与您聊天";
    static constexpr const char* kSecondText = "如需管理你的黑名单列表,请到 设置 > 黑名单管理";
    static constexpr const char* kButtonTitle = "移除黑名单";

    explicit PromptBlackListView(ui::Rect frame = ui::Rect());
    static std::shared_ptr<PromptBlackListView> create(ui::Rect frame);
    std::string className() const override { return "PromptBlackListView"; }

    const std::string& userName() const { return userName_; }
    void setUserName(const std::string& userName) override;
    const std::string& unblockHxkey() const { return unblockHxkey_; }
    void setUnblockHxkey(const std::string& unblockHxkey) override { unblockHxkey_ = unblockHxkey; }

    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Button> removeBlackListBtn;
    std::shared_ptr<ui::ImageView> pictureView;
    std::shared_ptr<ui::Label> firstLabel;
    std::shared_ptr<ui::Label> secondLabel;

    // The back button: pops the screen that shows the view.
    void popNav(ui::Button& button);
    // The unblock button.
    void setRemoveBlackListBtn(ui::Button& button);
    void dismiss();

private:
    std::string userName_;
    std::string unblockHxkey_;
};
