#pragma once

#include <memory>
#include <string>

#include "friends/records/ShowModel.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// A row of the random recommendations: the round avatar, the name, the
// signature, the member's short intro and an add label that sends the
// member a friend request.
class RecommendCell : public ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "RecommendCell";
    static constexpr const char* kAddText = "+ 加好友";
    static constexpr double kRowHeight = 80;

    explicit RecommendCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                           const std::string& reuseIdentifier = kIdentifier);
    std::string className() const override { return "RecommendCell"; }

    static std::shared_ptr<RecommendCell> loadFromNib();
    void awakeFromNib();

    std::shared_ptr<ui::Label> nickNameLabel;
    std::shared_ptr<ui::ImageView> headImageView;
    std::shared_ptr<ui::Label> introLabel;
    std::shared_ptr<ui::Label> detailLabel;
    std::shared_ptr<ui::Label> addlabel;

    ShowModelPtr model;
    void setModel(const ShowModelPtr& record) { model = record; }

    void addFriend();
    void addFriendBtnClicked(ui::Control* sender);
};
