#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "circles/list/ForumTopicCardCell.h"
#include "circles/list/QvForumListCell.h"

// One topic of a section's list or of a member's list: the forum's topic
// card with the posting device beside the time (no section tag). A picture
// opens the viewer over the owning screen's navigation container. The host
// sizes the row from the record.
class ForumListCodeCell : public ForumTopicCardCell {
public:
    ForumListCodeCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    std::string className() const override { return "ForumListCodeCell"; }

    std::shared_ptr<ui::Label> modelLabel;

    // Not retained: the hosting screen.
    void setDelegate(std::weak_ptr<forumListCellDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<forumListCellDelegate> delegate() const { return delegate_.lock(); }
    void setModel(const ForumListDataModelPtr& record);

    void setupView();
    void gotoFloorDetail() override;
    void tapToPhotoBroswerView(ui::GestureRecognizer& tap) override;

protected:
    void layoutBottomLeft(double cardWidth, double cardHeight) override;

private:
    std::weak_ptr<forumListCellDelegate> delegate_;
};
