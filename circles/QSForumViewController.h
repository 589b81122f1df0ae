#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "circles/PostBtnHiddenTool.h"
#include "circles/QSForumSelectView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

// The forum tab's root screen: the hand-picked topics, all topics and the
// section index side by side in a paging scroll view, a title selector in
// the navigation bar that follows the paging, and the floating post button
// that opens the topic composer.
class QSForumViewController : public ui::ViewController,
                              public ui::ScrollViewDelegate,
                              public QSForumSelectViewDelegate {
public:
    std::string className() const override { return "QSForumViewController"; }

    std::shared_ptr<ui::ScrollView> backScrollView;
    std::shared_ptr<QSForumSelectView> forumSelectView;
    std::shared_ptr<PostBtnHiddenTool> post;
    std::vector<std::string> menuTitleArr;

    void viewDidLoad() override;
    void setUpUI();
    void getDate();
    void postTopic();

    // Built on first use.
    const std::shared_ptr<ui::ScrollView>& getBackScrollView();
    const std::shared_ptr<QSForumSelectView>& getForumSelectView();

    void seletedItemAtIndex(int64_t index) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

private:
    std::shared_ptr<QSForumViewController> self();
    void addPage(const std::shared_ptr<ui::ViewController>& page, int index);
};
