#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/routes/ScreenRoutes.h"
#include "platform/core/JsonFwd.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"
#include "profile/pickers/LabelButn.h"
#include "profile/records/DataModel.h"

namespace ui {
class AlertView;
}

// Up to three personal labels out of the service's label list, shown in
// pages of 15 chips (three a row) with a strip of the selected ones above.
// Profile mode saves the selection as the own labels ("labelsList" in the
// stored record). Target mode (objc set) hands each tap, or the selection
// on "保存", to the target's backLabel and closes; when the opener passed
// exactly one label, the first selection step works as in profile mode.
// Labels the opener preselected enter the selection when their page is
// laid out. A label without an id cannot be saved or told apart from
// another, so it is left out of the list.
class LabelViewController : public ui::ViewController, public routes::LabelViewController {
public:
    static constexpr const char* kListPath = "label/list";
    static constexpr const char* kSavePath = "home/info/change/label";
    static constexpr const char* kLimitHint = "最多只能选择3个";
    static constexpr int kPageSize = 15;
    static constexpr int kMaxSelected = 3;
    // Chip geometry.
    static constexpr double kChipStepX = 105;
    static constexpr double kChipStepY = 55;
    static constexpr double kChipWidth = 90;
    static constexpr double kChipHeight = 40;
    static constexpr double kCloseDelay = 0.5;
    // The area the chips take: three columns, five rows.
    static constexpr double kAreaWidth = 2 * kChipStepX + kChipWidth;
    static constexpr double kAreaHeight = 4 * kChipStepY + kChipHeight;

    LabelViewController() { setHidesBottomBarWhenPushed(true); }
    std::string className() const override { return "LabelViewController"; }

    // The three label colours; a label takes the one a random number picks (modulo 3).
    static const std::vector<platform::Color>& colours();
    // The number of the last page for `count` labels (-1 for none).
    static int64_t lastPage(int64_t count);
    // How many labels page `page` holds.
    static int labelsOnPage(int64_t page, int64_t count);
    // The selection's ids and names, each joined by "," in selection order.
    static std::pair<std::string, std::string> joined(const std::vector<std::shared_ptr<LabelButn>>& selection);

    void setSelectList(const std::vector<DataModelPtr>& value) override { selectList = value; }
    // The target is held for as long as the picker lives.
    void setObjc(std::weak_ptr<routes::BackLabelTarget> target) override { objc = target.lock(); }

    std::vector<DataModelPtr> modelList;
    std::vector<std::shared_ptr<LabelButn>> selectArr;
    int64_t pageCount = 0;
    std::vector<std::shared_ptr<LabelButn>> list;
    std::shared_ptr<routes::BackLabelTarget> objc;
    // Labels that start out selected; null entries are the marks target mode
    // leaves once its one preselected label took its step.
    std::vector<DataModelPtr> selectList;
    std::weak_ptr<ui::View> HeadView;
    std::weak_ptr<ui::View> midView;
    std::shared_ptr<ui::Button> nextButton;

    void viewDidLoad() override;

    void loadLabelList();
    void LabelBtnClick(const std::shared_ptr<LabelButn>& sender);
    void showSelectLabel();
    void deleteLabel(const std::shared_ptr<LabelButn>& sender);
    void changeLabel();
    void saveBtn();
    void backTo();
    void backToMine();

    // The chips of the page area now, in order.
    std::vector<std::shared_ptr<LabelButn>> pageChips() const;
    // The chips of the selected strip now, in order.
    std::vector<std::shared_ptr<LabelButn>> stripChips() const;

private:
    void buildLayout();
    void labelsArrived(const platform::Json& reply);
    void layoutPage(int64_t page, int count);
    std::shared_ptr<LabelButn> makeChip(ui::Rect frame, const std::optional<std::string>& labelId,
                                        const std::optional<std::string>& labelName, const platform::Color& colour);
    static void drawSelected(LabelButn& chip, bool selected);
    void removeFromSelection(const std::optional<std::string>& labelId);
    void markModels(const std::optional<std::string>& labelId, bool selected);
    void saveReplied(const platform::Json& reply);
    void popSelf();

    std::shared_ptr<ui::AlertView> alert_;
    bool closing_ = false;
};
