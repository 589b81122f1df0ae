#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "circles/records/ForumListDataModel.h"
#include "foundation/ScreenRoutes.h"
#include "platform/ui/ViewController.h"

// The page of one topic with its replies. Openers create it, set the title
// ("主题帖"), the topic and its section and, from a list row, the row and
// the refresh callback, then push it. After the user deleted the topic the
// screen calls the refresh callback once with the row.
class ForumDetailViewController : public ui::ViewController, public routes::ForumDetailViewController {
public:
    using RefreshBlock = std::function<void(int64_t row)>;

    std::string className() const override { return "ForumDetailViewController"; }

    ForumListDataModelPtr model;
    int64_t forumType = 0;
    int64_t row = 0;
    RefreshBlock refreshBlock;

    void setModel(const ForumListDataModelPtr& value) override { model = value; }
    void setForumType(int64_t value) override { forumType = value; }
    void setRow(int64_t value) override { row = value; }
    void setRefreshBlock(RefreshBlock block) override { refreshBlock = std::move(block); }

    void viewDidLoad() override;
};
