#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/routes/ScreenRoutes.h"
#include "impressions/records/QSFriendInfoModel.h"
#include "news/records/newsDataModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PullRefreshControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/ViewController.h"

// An impression home: a carousel of impressions, the member's own
// application state with the entry to the questionnaire, and a strip of cards
// of members who applied, with "更多" opening the whole neighbour list. The
// title switch shows the discover feed instead ("社区") and back ("印象");
// both pages keep their state while the other shows.
//
// Every pull-down stops the carousel's paging and sends the strip, carousel
// and state requests together; each reply is applied when it comes.
class QSImpressionViewController : public ui::ViewController,
                                   public ui::CollectionViewDataSource,
                                   public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr double kCarouselHeight = 216;
    static constexpr double kTopHeight = 300;
    static constexpr double kBottomHeight = 233;
    static constexpr double kContentHeight = 657;
    static constexpr const char* kIntroduceText = "建立最独特的个人简历,让更多的人了解你";
    static constexpr const char* kInReviewText = "小编正在加速审核中，请耐心等待哦";
    static constexpr const char* kRefusedText = "Oops,申请失败，要认真回答问题哦";

    std::string className() const override { return "QSImpressionViewController"; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void setUpUI();
    void JumpToNearInterface();
    void loadData();
    // The application state of a "status" (0 to 3; any other only hides the approved row).
    void applyStatus(int64_t status, const platform::Json& data);

    void btnApplyPressed();
    void btnMorePressed();
    void applySucceedTapClick();
    newsDataModelPtr toNewsDataModelWithFriendInfoModel(const QSFriendInfoModel& model) const;

    // Views, each made on first use.
    const std::shared_ptr<ui::SegmentedControl>& segmentedControl();
    const routes::Opening<routes::neighbourViewController>& neighourVC();
    const std::shared_ptr<ui::ScrollView>& impressionView();
    const std::shared_ptr<ui::View>& viewTop();
    const std::shared_ptr<ui::View>& viewSucceed();
    const routes::Opening<routes::ForumReusableView>& headerView();
    const std::shared_ptr<ui::Label>& lblIntroduce();
    const std::shared_ptr<ui::Button>& btnApply();
    const std::shared_ptr<ui::View>& viewBottom();
    const std::shared_ptr<ui::Label>& lblTitle();
    const std::shared_ptr<ui::Button>& btnMore();
    const std::shared_ptr<ui::CollectionView>& collectionView();

    // Collection.
    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    ui::Size sizeForItemAtIndexPath(ui::CollectionView& collectionView, ui::CollectionViewFlowLayout& layout,
                                    const ui::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;

    std::shared_ptr<ui::ImageView> imgSucceedView;
    std::shared_ptr<ui::Label> lblSucceed;
    std::string urlSuccedStr;
    std::vector<QSFriendInfoModelPtr> headDataSourceArr;
    // Absent until the first strip reply.
    std::optional<std::vector<QSFriendInfoModelPtr>> friendInfoDataArray;
    std::shared_ptr<ui::PullRefreshControl> refreshHeader;

private:
    std::shared_ptr<QSImpressionViewController> self();
    void endRefresh();
    void requestFailed();

    std::shared_ptr<ui::SegmentedControl> segmentedControl_;
    routes::Opening<routes::neighbourViewController> neighourVC_;
    bool neighourVCMade_ = false;
    std::shared_ptr<ui::ScrollView> impressionView_;
    std::shared_ptr<ui::View> viewTop_;
    std::shared_ptr<ui::View> viewSucceed_;
    routes::Opening<routes::ForumReusableView> headerView_;
    bool headerViewMade_ = false;
    std::shared_ptr<ui::Label> lblIntroduce_;
    std::shared_ptr<ui::Button> btnApply_;
    std::shared_ptr<ui::View> viewBottom_;
    std::shared_ptr<ui::Label> lblTitle_;
    std::shared_ptr<ui::Button> btnMore_;
    std::shared_ptr<ui::CollectionView> collectionView_;
};
