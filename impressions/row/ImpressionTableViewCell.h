#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/routes/ScreenRoutes.h"
#include "impressions/ImpressionApplyStatus.h"
#include "impressions/records/QSFriendInfoModel.h"
#include "news/records/newsDataModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableViewCell.h"

// "社区达人", the last row of the home tab: six tiles of impressions of members
// of the opposite sex together with the member's own place among them, and
// a button that opens the full impression list.
//
// While the member's application is not approved, tile 5 is the own
// application card (the sixth impression waits under it); once approved, the
// own impression is the record at index 0 and tiles 0 to 5 are the first six
// records. Fewer records than tiles show no tiles at all.
//
// The row loads the first page of impressions and the application state when
// it is made, asks for the state again after a submission, and starts afresh
// after a login or a change of the own gender. `isApplySuccess` always says
// whether index 0 holds the own record: a later state 0 to 2 takes that record
// away again, and another state 3 replaces it rather than adding a second one.
class ImpressionTableViewCell : public ui::TableViewCell,
                                public routes::ImpressionTableViewCell,
                                public ui::CollectionViewDataSource,
                                public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kIdentifier = "ImpressionCell";
    static constexpr const char* kTitle = "社区达人";
    static constexpr int kTiles = 6;
    // The tile that holds the own card while the member is not approved.
    static constexpr int kOwnCardItem = 5;
    static constexpr double kStripTop = 53;
    static constexpr double kButtonHeight = 48;

    ImpressionTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    // The row, built, asking for its data and listening for the notifications.
    static std::shared_ptr<ImpressionTableViewCell> initWithStyle(ui::TableViewCellStyle style,
                                                                  const std::string& reuseIdentifier);
    std::string className() const override { return "ImpressionTableViewCell"; }

    // The strip's height and the row's height on a screen `width` points wide.
    static double stripHeight(double width) { return width / 3 * 135 / 125 * 2; }
    static double rowHeight(double width) { return stripHeight(width) + 101; }
    // The button's title for the stored member record.
    static std::string otherButtonTitle(const platform::Json& userInfo);

    void setUI();
    void requestData();
    void loadDate();
    void applyStatus();
    void applySubmitComplete();
    void loginStateChanged(const platform::Notification& notification);
    void genderChange();
    void showOtherButtonTitle();
    newsDataModelPtr toNewsDataModelWithFriendInfoModel(const QSFriendInfoModel& model) const;
    void applyImpression();
    void applySucceedTapClick();
    void setSeeOthersBtn();

    // Data source and delegate of the strip.
    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    ui::Size sizeForItemAtIndexPath(ui::CollectionView& collectionView, ui::CollectionViewFlowLayout& layout,
                                    const ui::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;

    std::shared_ptr<ui::CollectionView> collectionView;
    std::vector<QSFriendInfoModelPtr> dataArray;
    bool isApplySuccess = false;
    int64_t applyState = 0;
    std::shared_ptr<ui::Button> seeOthersBtn;

private:
    std::weak_ptr<ImpressionTableViewCell> weakSelf();
    void observeNotifications();
    void startAfresh();
    void receiveList(const platform::Json& reply);
    void receiveState(const ImpressionApplyStatus& state);
    void hint(const std::string& text);
    void openDetail(size_t index);
    ui::NavigationController* navigation() const;

    platform::ObserverToken submitted_;
    platform::ObserverToken loginState_;
    platform::ObserverToken genderChanged_;
};
