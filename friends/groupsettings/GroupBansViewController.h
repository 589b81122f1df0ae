#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/screens/BaseViewController.h"
#include "platform/im/ImTypes.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ScrollView.h"

class ContactView;

// The accounts banned from a group as a grid of tiles, five to a row; a long
// press enters a deletion mode in which each ban can be lifted, a tap ends
// it. Leaving after any attempt to lift a ban posts "GroupBansChanged".
class GroupBansViewController : public BaseViewController {
public:
    static constexpr const char* kBansChanged = "GroupBansChanged";
    static constexpr double kTileSize = 60;
    static constexpr int kTilesPerRow = 5;

    explicit GroupBansViewController(platform::ImGroupPtr group);
    std::string className() const override { return "GroupBansViewController"; }

    const platform::ImGroupPtr& group() const { return group_; }
    const std::shared_ptr<ui::ScrollView>& scrollView();
    const std::shared_ptr<ui::LongPressGestureRecognizer>& longPress() const { return longPress_; }
    bool isEditing() const { return isEditing_; }
    bool isUpdate() const { return isUpdate_; }

    // Rows of the grid for `bans` bans: room for one tile more than there are.
    static int rowCount(size_t bans);
    // The tiles now in the grid, in ban order.
    std::vector<std::shared_ptr<ContactView>> tiles() const;

    void fetchBans();
    void reloadGrid();
    void setEditing(bool on);
    void removeBan(int64_t index);
    void back();

    void loadView() override;
    void viewDidLoad() override;

private:
    std::weak_ptr<GroupBansViewController> weakSelf();

    platform::ImGroupPtr group_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::LongPressGestureRecognizer> longPress_;
    std::shared_ptr<ui::TapGestureRecognizer> tap_;
    bool isEditing_ = false;
    bool isUpdate_ = false;
};
