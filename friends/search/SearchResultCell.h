#pragma once

#include <memory>
#include <string>

#include "friends/records/ShowModel.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// A row of the user-search results: the round avatar, the name, the
// signature and an add label that sends the member a friend request.
class SearchResultCell : public ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "SearchResultCell";
    static constexpr const char* kAddText = "+ 加好友";
    static constexpr double kRowHeight = 80;

    explicit SearchResultCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                              const std::string& reuseIdentifier = kIdentifier);
    std::string className() const override { return "SearchResultCell"; }

    // The row as its layout builds it, finished by awakeFromNib.
    static std::shared_ptr<SearchResultCell> loadFromNib();
    void awakeFromNib();

    std::shared_ptr<ui::ImageView> headImageView;
    std::shared_ptr<ui::Label> nickNameLabel;
    std::shared_ptr<ui::Label> intrlLabel;
    std::shared_ptr<ui::Label> addLabel;

    ShowModelPtr model;
    void setModel(const ShowModelPtr& record) { model = record; }

    // The friend request of the row's member (the whole dialogue of the tools).
    void addFriend();
    void addFriendsBtnClick(ui::Control* sender);
};
