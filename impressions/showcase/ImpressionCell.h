#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "friends/records/ShowModel.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ViewController.h"

// The card of one showcase item in the showcase grid. The host sets, for every
// shown item and in this order: superObjc (itself), fucn (its reloadModel:index:),
// index (the item's row), then data. After a successful like the card calls
// fucn with its item and its index as decimal text.
class ImpressionCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "ImpressionCell";

    explicit ImpressionCell(ui::Rect frame = ui::Rect(0, 0, 50, 50));
    std::string className() const override { return "ImpressionCell"; }

    ShowModelPtr data;
    std::weak_ptr<ui::ViewController> superObjc;
    int64_t index = 0;
    std::function<void(const ShowModelPtr& model, const std::string& index)> fucn;

    void setSuperObjc(std::weak_ptr<ui::ViewController> host) { superObjc = std::move(host); }
    void setFucn(std::function<void(const ShowModelPtr&, const std::string&)> operation) { fucn = std::move(operation); }
    void setIndex(int64_t value) { index = value; }
    // A non-null item is kept and shown; null keeps the earlier one.
    virtual void setData(const ShowModelPtr& model);
};

using ImpressionCellPtr = std::shared_ptr<ImpressionCell>;
