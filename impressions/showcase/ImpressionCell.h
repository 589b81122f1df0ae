#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "friends/records/ShowModel.h"
#include "platform/core/JsonFwd.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

// The card of one showcase item in the showcase grid: picture, introduction,
// like with its count, add-friend (its picture tells a buddy) and the comment
// count that opens the item's comments. The host sets, for every shown item
// and in this order: superObjc (itself), fucn (its reloadModel:index:), index
// (the item's row), then data. Every tap on like sends a like; after a
// successful one the card raises the count and calls fucn with its item and
// its index as decimal text.
class ImpressionCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "ImpressionCell";

    explicit ImpressionCell(ui::Rect frame = ui::Rect(0, 0, 151, 202));
    std::string className() const override { return "ImpressionCell"; }

    std::shared_ptr<ui::ImageView> userImageView;
    std::shared_ptr<ui::Label> introLabel;
    std::shared_ptr<ui::Button> praiseBtn;
    std::shared_ptr<ui::Button> addOrContactBtn;
    std::shared_ptr<ui::Button> commentBtn;

    ShowModelPtr data;
    std::weak_ptr<ui::ViewController> superObjc;
    int64_t index = 0;
    std::function<void(const ShowModelPtr& model, const std::string& index)> fucn;

    void setSuperObjc(std::weak_ptr<ui::ViewController> host) { superObjc = std::move(host); }
    void setFucn(std::function<void(const ShowModelPtr&, const std::string&)> operation) { fucn = std::move(operation); }
    void setIndex(int64_t value) { index = value; }
    // A non-null item is kept and shown; null keeps the earlier one.
    virtual void setData(const ShowModelPtr& model);

    void awakeFromNib();
    void layoutSubviews() override;
    void showData();
    void praiseBtnClicked();
    void addOrContactBtnClicked();
    void commentBtnClicked();

    // The like count after one more like: "%d" of the count's integer value plus 1.
    static std::string raisedCount(const std::optional<std::string>& star);

private:
    void buildControls();
    void likeAnswered(const ShowModelPtr& item, int64_t row, const platform::Json& reply);
};

using ImpressionCellPtr = std::shared_ptr<ImpressionCell>;
