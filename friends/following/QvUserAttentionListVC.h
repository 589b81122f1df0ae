#pragma once
#include <memory>
#include <string>
#include <vector>

#include "foundation/account/FriendData.h"
#include "foundation/routes/ScreenRoutes.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

// "Ta的关注": the members another member follows, straight from the
// service, once per opening; a tap opens that member's profile.
class QvUserAttentionListVC : public ui::ViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate,
                              public routes::QvUserAttentionListVC {
public:
    static constexpr const char* kListPath = "attention/list";

    std::string className() const override { return "QvUserAttentionListVC"; }

    // The member whose followed users are shown.
    const std::string& pomar() const { return pomar_; }
    void setPomar(const std::string& pomar) override { pomar_ = pomar; }
    std::shared_ptr<ui::TableView> tableView;
    // The followed users in the order of the reply.
    std::vector<FriendDataPtr> dataSourceArr;

    void viewDidLoad() override;
    void loadData();

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    std::string pomar_;
};
