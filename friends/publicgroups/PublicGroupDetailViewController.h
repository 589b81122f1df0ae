#pragma once

#include <memory>
#include <string>

#include "platform/im/ImTypes.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewController.h"

// One public group (picture, name, owner by her name, description) with its
// join button, laid out at the width of the screen it is on:
// a group open to everyone is joined at once, one that needs the owner's
// approval gets an application with a message.
class PublicGroupDetailViewController : public ui::TableViewController, public ui::AlertViewDelegate {
public:
    static constexpr double kRowHeight = 50;
    static constexpr double kDescriptionWidth = 220;
    static constexpr const char* kHeaderPicture = "groupPublicHeader";

    explicit PublicGroupDetailViewController(std::string groupId);
    std::string className() const override { return "PublicGroupDetailViewController"; }

    const std::string& groupId() const { return groupId_; }
    // The group as fetched; nothing until the fetch completes or after a failed one.
    platform::ImGroupPtr group;
    // The owner's name once her profile is found, "" until then or when it cannot be.
    std::string ownerName;

    const std::shared_ptr<ui::View>& headerView();
    const std::shared_ptr<ui::View>& footerView();
    const std::shared_ptr<ui::Button>& footerButton();
    const std::shared_ptr<ui::Label>& nameLabel();

    // The height of the description row for `description`.
    static double descriptionRowHeight(const std::string& description);

    void fetchGroupInfo();
    // Looks up the fetched group's owner and shows her name.
    void lookUpOwner();
    void reloadSubviewsInfo();
    // Whether the account's group list holds `group` (same id and public flag).
    bool isJoined(const platform::ImGroupPtr& group) const;
    void joinAction();
    void joinGroup(const std::string& groupId);
    void showMessageAlertView();
    void applyJoinGroup(const std::string& groupId, const std::string& groupName, const std::string& message);

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView&, int) override { return 2; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;

private:
    std::weak_ptr<PublicGroupDetailViewController> weakSelf();
    // The width of the page: the view's once loaded, else the screen's.
    double pageWidth() const;

    std::string groupId_;
    std::shared_ptr<ui::View> headerView_;
    std::shared_ptr<ui::View> footerView_;
    std::shared_ptr<ui::Button> footerButton_;
    std::shared_ptr<ui::Label> nameLabel_;
};
