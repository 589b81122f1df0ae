#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/account/FriendData.h"
#include "foundation/routes/ScreenRoutes.h"
#include "platform/im/ImTypes.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/ViewController.h"

// The details of one chat group: the members as a grid of avatars (with an
// invite cell for those who may invite), the subject that the owner may
// change, the switch of the group's pushes, the report sheet, clearing the
// history, and leaving (a member) or dismissing (the owner) the group. It
// acts on the group's chat screen through "RemoveAllMessages" and
// "ExitGroup", both carrying the group id.
class GroupChatDetailController : public ui::ViewController,
                                  public routes::GroupChatDetailController,
                                  public EMChooseViewDelegate {
public:
    static constexpr const char* kDismissTitle = "解散群组";
    static constexpr const char* kLeaveTitle = "退出群组";
    static constexpr const char* kRenamePlaceholder = "请输入群聊名称";
    static constexpr const char* kReportTitle = "举报(请选择举报原因)";
    static constexpr const char* kInvitePicture = "msg_dialog_navbar_details_invitefriends.png";
    static constexpr double kRowHeight = 45;

    // Always from the layout "GroupChatDetailController", whatever name and
    // bundle are given: the group with that id among the member's groups, or
    // the client's object for the id.
    GroupChatDetailController(const std::string& nibName, const std::string& bundle, const std::string& groupId);
    explicit GroupChatDetailController(platform::ImGroupPtr group);
    static std::shared_ptr<GroupChatDetailController> create(const std::string& nibName, const std::string& bundle,
                                                             const std::string& groupId);
    ~GroupChatDetailController() override;
    std::string className() const override { return "GroupChatDetailController"; }

    platform::ImGroupPtr chatGroup;
    std::vector<FriendDataPtr> dataSource;
    int32_t occupantType = 1;

    // The laid-out parts.
    std::shared_ptr<ui::View> headView;
    double headViewHeight = 105;
    std::shared_ptr<ui::Label> groupName;
    std::shared_ptr<ui::ImageView> rightArrow;
    std::shared_ptr<ui::Switch> open;
    std::shared_ptr<ui::View> midView;
    std::shared_ptr<ui::View> midView2;
    std::shared_ptr<ui::View> bottomView;
    double segeMentViewHeight = 1;
    std::shared_ptr<ui::Button> loginOutBtn;
    // In the button's place once the group is known not to be the member's
    // (left, removed or dissolved): what became of it.
    std::shared_ptr<ui::Label> notMemberLabel;

    const std::string& groupId() const { return groupId_; }

    void reloadDataSource();
    void addNewUser();
    void clickUerImage(ui::Control& button);

    // Actions of the layout.
    void changeGroupName(ui::Control* sender);
    void openChange(ui::Control& sender);
    void reportBtnClick(ui::Control* sender);
    void cleanGroupMessageBtnClick(ui::Control* sender);
    void loginOutBtnClick(ui::Control* sender);
    // Fills 群聊名称 with the group's subject, or its last name once she is not in it.
    void showGroupName();

    // EMChooseViewDelegate: invites the chosen users; true lets the picker close.
    bool viewController(ui::ViewController& viewController, const std::vector<FriendDataPtr>& selectedSources) override;

    // The gap between the grid's cells on a screen `width` points wide.
    static int gridGap(double width);
    // The height of the grid for `members` members (the invite cell's place counted).
    static double gridHeight(size_t members);

    void viewDidLoad() override;

private:
    template <class T>
    std::shared_ptr<T> as()
    {
        return std::shared_ptr<T>(sharedController(), static_cast<T*>(this));
    }
    std::weak_ptr<GroupChatDetailController> weakSelf();
    void loadLayout();
    // Places the rows under the grid at its current height.
    void layoutRows();
    void buildGrid();
    void setOwnerParts();
    void report(const std::string& reason);
    // The member's own group: its owner is the logged-in account.
    bool isOwner() const;
    // Whether the logged-in account is among the fetched group's members.
    bool isMember() const;
    // The group is not the member's: `text` says so, and nothing that needs
    // membership is offered.
    void showNotAMember(const std::string& text);

    std::string groupId_;
    std::shared_ptr<ui::View> contentView_;
    std::shared_ptr<ui::View> segeMentView_;
    uint64_t reloadGeneration_ = 0;
    bool notAMember_ = false;
};
