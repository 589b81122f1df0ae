#pragma once

#include <memory>
#include <string>
#include <vector>

#include "circles/PostBtnHiddenTool.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"

// One section of the index: a white card with the section's icon, name and
// post count, and an arrow.
class WJForumTableViewCell : public ui::TableViewCell {
public:
    WJForumTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "WJForumTableViewCell"; }

    std::shared_ptr<ui::ImageView> forumIcon;
    std::shared_ptr<ui::Label> titleLab;
    std::shared_ptr<ui::Label> subtitleLab;

    // What the card shows: "icon" (the picture), "name" and "subtitle".
    struct ForumName {
        platform::ImagePtr icon;
        std::string name;
        std::string subtitle;
    };
    ForumName forumName;
    void setForumName(ForumName value);

    void layoutSubviews() override;

private:
    std::shared_ptr<ui::View> card_;
    std::shared_ptr<ui::ImageView> arrow_;
};

// The forum tab's third page: the five current sections as cards with their
// post counts ("forum/counts", asked for when the page is built and each
// time it appears); a card opens the section's topic list.
class QvForumCateViewController : public ui::ViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
public:
    // The number of cards, and the section of the first.
    static constexpr int kRows = 5;
    static constexpr int64_t kFirstSection = 10;
    // How a count shows: "%@ 条帖子", capped at "9999+" beyond four characters.
    static std::string countText(const std::string& count);

    std::string className() const override { return "QvForumCateViewController"; }

    std::shared_ptr<ui::TableView> tableview;
    std::vector<platform::ImagePtr> iconArray;
    std::vector<std::string> describArray;
    std::vector<std::string> typeArray;
    std::vector<std::string> replyTimesArr;

    QvForumCateViewController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void loadCountsData();
    void setUpNavigation();
    void postTopic();

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    // The post button's stored drag start, shared by every instance of the page.
    static PostButtonPlacement& placement();

private:
    std::shared_ptr<QvForumCateViewController> self();
    void receiveCounts(const platform::Json& reply);
};
