#pragma once

#include <memory>
#include <string>
#include <vector>

#include "friends/records/ShowModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/ViewController.h"

// The impression showcase: a grid of two cards a row under a 261-point
// header, from "impressApi/show2" by gender; a card opens its item in the
// detail page as a news item titled "简历". The title switch lays the
// discover feed over the grid ("社区") and takes it away ("印象").
//
// A load empties the list and the grid at once, so the grid never asks for
// an item the list no longer holds.
class ImpressionViewController : public ui::ViewController,
                                 public ui::CollectionViewDataSource,
                                 public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr double kHeaderHeight = 261;

    std::string className() const override { return "ImpressionViewController"; }

    void viewDidLoad() override;
    void setsegmentedControl();
    void JumpToNearInterface();
    void setCollectionView();
    void loadData();
    // The header's gender choice: 0 men, 1 women, 2 any; other indexes keep the gender.
    void chooseGender(int64_t index);
    // Puts the record at the index (decimal text) of the list; an index outside it changes nothing.
    void reloadModel(const ShowModelPtr& model, const std::string& index);
    void openItem(const ShowModel& item);

    // The size of a card on a screen of the given width.
    static ui::Size itemSize(double screenWidth);

    // Grid.
    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::CollectionReusableView> viewForSupplementaryElementOfKind(
        ui::CollectionView& collectionView, const std::string& kind, const ui::IndexPath& indexPath) override;
    ui::Size sizeForItemAtIndexPath(ui::CollectionView& collectionView, ui::CollectionViewFlowLayout& layout,
                                    const ui::IndexPath& indexPath) override;
    ui::Size referenceSizeForHeaderInSection(ui::CollectionView& collectionView, ui::CollectionViewFlowLayout& layout,
                                             int section) override;
    void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;

    std::string gender = "0";
    std::vector<ShowModelPtr> showList;
    std::shared_ptr<ui::SegmentedControl> segmentedControl;
    std::shared_ptr<ui::View> neighbourView;
    std::shared_ptr<ui::CollectionView> ImpressCollectionView;

private:
    std::shared_ptr<ImpressionViewController> self();
    void receive(const platform::Json& reply);

    // Counts the loads; only the reply to the latest one is taken.
    uint64_t loadGeneration_ = 0;
};
