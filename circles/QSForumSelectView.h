#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

// What the title selector tells its owner.
class QSForumSelectViewDelegate {
public:
    virtual ~QSForumSelectViewDelegate() = default;
    // A title was tapped: show page `index` (from 0).
    virtual void seletedItemAtIndex(int64_t index) {}
};

// The forum tab's title selector: a row of title buttons with a sliding
// yellow underline under the chosen one.
class QSForumSelectView : public ui::View {
public:
    explicit QSForumSelectView(ui::Rect frame = ui::Rect());
    static std::shared_ptr<QSForumSelectView> initWithItemTitles(const std::vector<std::string>& titles);

    std::string className() const override { return "QSForumSelectView"; }

    std::shared_ptr<ui::View> sliderView;
    std::vector<std::shared_ptr<ui::Button>> btnArray;
    std::weak_ptr<QSForumSelectViewDelegate> delegate;
    int64_t currentTag = 0;
    std::shared_ptr<ui::Button> lastSelectedBtn;

    void setDelegate(std::weak_ptr<QSForumSelectViewDelegate> value) { delegate = std::move(value); }
    void awakeFromNib();
    void setUpUI();
    void addSelectedItemWithTitle(const std::string& title);
    std::shared_ptr<ui::Button> selectItemWithTitle(const std::string& title);
    void btnSelected(ui::Button& button);
    // Follows the pages without telling the delegate.
    void selectToItemAtIndex(int64_t index);
    void selectButtonItem(const std::shared_ptr<ui::Button>& button);

    // Sets the frame; the first time it gets a width the underline goes under the first title.
    void setFrame(const ui::Rect& frame);
    void layoutSubviews() override;

    // The underline's x offset inside a title button.
    double underlineInset() const;

private:
    std::shared_ptr<ui::Button> buttonWithTag(int64_t tag) const;
};
