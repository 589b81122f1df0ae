#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/account/FriendData.h"
#include "foundation/routes/ScreenRoutes.h"
#include "platform/im/ImTypes.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

class EMTextView;

// Creating a chat group: a name, a description, whether the group is public
// and what its members may do; the add-members button opens the contact
// picker, and finishing the picker creates the group with the chosen users
// invited.
class CreateGroupViewController : public ui::ViewController,
                                  public ui::TextFieldDelegate,
                                  public ui::TextViewDelegate,
                                  public EMChooseViewDelegate {
public:
    // The member limit of a new group; a choice of this many users or more is refused.
    static constexpr int kMaxUsersCount = 200;

    CreateGroupViewController() = default;
    std::string className() const override { return "CreateGroupViewController"; }

    // The group-type switch (public) and the member switch.
    bool isPublic = false;
    bool isMemberOn = false;

    const std::shared_ptr<ui::TextField>& textField();
    const std::shared_ptr<EMTextView>& textView();
    const std::shared_ptr<ui::View>& switchView();
    std::shared_ptr<ui::Switch> groupTypeSwitch;
    std::shared_ptr<ui::Label> groupTypeLabel;
    std::shared_ptr<ui::Label> groupMemberTitleLabel;
    std::shared_ptr<ui::Switch> groupMemberSwitch;
    std::shared_ptr<ui::Label> groupMemberLabel;
    ui::BarButtonItemPtr rightItem;

    // The style a new group gets from the two switches.
    static platform::ImGroupStyle styleFor(bool isPublic, bool isMemberOn);

    void addContacts(ui::Control* sender);
    void groupTypeChange(ui::Switch& sender);
    void groupMemberChange(ui::Switch& sender);

    // The picker finished: creates the group; false keeps the picker open.
    bool viewController(ui::ViewController& viewController, const std::vector<FriendDataPtr>& selectedSources) override;

    void viewDidLoad() override;

    bool textFieldShouldReturn(ui::TextField& field) override;
    bool shouldChangeTextInRange(ui::TextView& view, ui::TextRange range, const std::string& replacement) override;

private:
    template <class T>
    std::shared_ptr<T> as()
    {
        return std::shared_ptr<T>(sharedController(), static_cast<T*>(this));
    }
    std::weak_ptr<CreateGroupViewController> weakSelf();

    std::shared_ptr<ui::TextField> textField_;
    std::shared_ptr<EMTextView> textView_;
    std::shared_ptr<ui::View> switchView_;
};
