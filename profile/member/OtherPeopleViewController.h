#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/account/FriendData.h"
#include "foundation/routes/ScreenRoutes.h"
#include "platform/core/JsonFwd.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "profile/WJMyPostTableViewCell.h"
#include "profile/member/OtherPeopleHeadView.h"

// A member's profile page: the header, a row of basic-data chips, the strip
// of the member's two newest topics and a bottom bar to follow the member and
// to chat. A member on the blacklist is covered by the blacklist overlay.
// Opened with the own member number it shows the profile alone: no bottom
// bar, no report button, no write into the profile cache.
class OtherPeopleViewController : public ui::ViewController,
                                  public routes::OtherPeopleViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public ChatViewControllerDelegate {
public:
    static constexpr const char* kProfilePath = "sysUser/allUserInfo";
    static constexpr const char* kTopicsPath = "forum/myForum";
    static constexpr int64_t kTopicsPageSize = 2;
    static constexpr const char* kFollowedTitle = "已关注";
    static constexpr const char* kFollowTitle = "关注Ta";
    static constexpr const char* kMessageTitle = "发消息";
    // Shown when a successful reply carries no profile.
    static constexpr const char* kNoProfileHint = "获取资料失败";

    std::string className() const override { return "OtherPeopleViewController"; }

    std::optional<std::string> pomarId;
    FriendDataPtr friendModel;
    std::vector<std::string> otherDataMineAr;
    ForumTopicListPtr mineDataArr = std::make_shared<ForumTopicList>();
    int64_t pageIndex = 0;
    std::weak_ptr<ui::TableView> OtherPeopletable;
    std::shared_ptr<ui::Button> addBtn;
    std::shared_ptr<ui::Button> messageBtn;
    std::shared_ptr<ui::View> separator;

    void setPomarId(const std::string& pomar) override { pomarId = pomar; }

    std::shared_ptr<OtherPeopleHeadView> headView();
    // The blacklist overlay (for the account name of pomarId), created on first use.
    routes::Opening<routes::PromptBlackListView>& blockView();
    // Whether pomarId is the logged-in member's own number.
    bool isOwnProfile() const;
    // Row 1's height by the number of topics.
    static double postRowHeight(size_t topics) { return WJMyPostTableViewCell::rowHeight(topics); }

    void viewDidLoad() override;
    void loadNetWorkData();
    void loadOtherData();

    void addBtnClick(ui::Button& button);
    void setMessageBtnClick(ui::Button& button);

    void avatarWithChatter(const std::string& chatter, std::function<void(const FriendDataPtr&)> successBlock,
                           std::function<void(const platform::HttpError&)> failedBlock) override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

private:
    void buildViews();
    void checkBlacklist();
    void profileArrived(const platform::Json& reply);
    void topicsArrived(const platform::Json& reply);
    void follow();
    void unfollow();

    std::shared_ptr<OtherPeopleHeadView> headView_;
    routes::Opening<routes::PromptBlackListView> blockView_;
};
