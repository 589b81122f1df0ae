#pragma once

#include <memory>
#include <string>
#include <vector>

#include "circles/screening/QSCommunitySortModel.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

// Hears which sort order the user chose.
class QSCommunitySortViewDelegate {
public:
    virtual ~QSCommunitySortViewDelegate() = default;
    virtual void didSelectTheRowWithModel(const QSCommunitySortModelPtr& model) {}
};

// The sort pop-up: a dimmed overlay whose four-row list drops down from its
// top edge. The host gives it its frame and places it; closed, it is fully
// transparent and lets touches through.
class QSCommunitySortView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr double kRowHeight = 44.5;
    static constexpr double kOpenHeight = 4 * kRowHeight;
    static constexpr double kAnimation = 0.4;
    // The close that follows a choice waits this long.
    static constexpr double kCloseDelay = 0.1;

    explicit QSCommunitySortView(ui::Rect frame = ui::Rect());

    std::string className() const override { return "QSCommunitySortView"; }

    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    std::vector<QSCommunitySortModelPtr> dataArray;
    QSCommunitySortModelPtr oldModel;
    // Stored by showWithTop / dismissWithTop; it positions nothing.
    double currentTop = 0;

    void setDelegate(std::weak_ptr<QSCommunitySortViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<QSCommunitySortViewDelegate> delegate() const { return delegate_.lock(); }

    void loadData();
    void show();
    void dismiss();
    void showWithTop(double top);
    void dismissWithTop(double top);
    void dismissNoAnimation();

    // Table.
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void touchesBegan(const std::vector<ui::Touch>& touches, const ui::Event& event) override;

private:
    std::shared_ptr<ui::TableView> tableView_;
    std::weak_ptr<QSCommunitySortViewDelegate> delegate_;
};
