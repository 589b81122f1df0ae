/*
 * Runs the label picker. The label list is fetched, each entry becomes a DataModel with a random
 * colour, and layoutPage draws one page of LabelButn chips into midView. A tap goes through
 * LabelBtnClick, which keeps selectArr and the models' selectStatus in step and redraws the strip
 * in HeadView. selectArr holds the selected chips, matched by label id because each layout makes
 * new chips. deleteLabel, reached from the strip, undoes a selection. Saving either hands the
 * joined ids and names to the target, or posts them and stores the labels in the user record
 * before closing.
 */
#include "profile/pickers/LabelViewController.h"

#include <algorithm>

#include "foundation/requests/TvHttpTool.h"
#include "foundation/requests/TvReply.h"
#include "foundation/alerts/ViewControllerHUD.h"
#include "platform/core/Json.h"
#include "platform/core/Random.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "profile/editors/StoredUserInfo.h"

namespace {

// The fill of the next-page button.
const platform::Color kThemeYellow = platform::Color::rgb(248, 215, 28);
const platform::Color kCaptionGrey = platform::Color::rgb(151, 151, 151);

// Builds the grey 14-point captions over the strip and over the page area.
std::shared_ptr<ui::Label> caption(const std::string& text, ui::Rect frame)
{
    auto label = std::make_shared<ui::Label>(frame);
    label->setText(text);
    label->setFont(platform::Font::systemFont(14));
    label->setTextColor(kCaptionGrey);
    return label;
}

}  // namespace

// Built once, on the first call. labelsArrived indexes it with a random number modulo 3, so the
// table must keep at least three entries.
const std::vector<platform::Color>& LabelViewController::colours()
{
    static const std::vector<platform::Color> table = {platform::Color::rgb(246, 201, 126),
                                                       platform::Color::rgb(184, 233, 134),
                                                       platform::Color::rgb(110, 216, 250)};
    return table;
}

int64_t LabelViewController::lastPage(int64_t count)
{
    // An exact multiple fills its last page, hence the minus one. 30 labels give pages 0 and 1, so
    // 1; 31 labels need a third page, so 2; 0 labels give -1, so the pre-layout loop in
    // labelsArrived runs no times.
    return count % kPageSize == 0 ? count / kPageSize - 1 : count / kPageSize;
}

int LabelViewController::labelsOnPage(int64_t page, int64_t count)
{
    // Clamped to zero and to the page size: with 31 labels page 2 holds 31 - 30 = 1, page 0 holds
    // 15, and a page past the end holds 0.
    const int64_t left = count - page * kPageSize;
    return int(std::clamp<int64_t>(left, 0, kPageSize));
}

std::pair<std::string, std::string> LabelViewController::joined(const std::vector<std::shared_ptr<LabelButn>>& selection)
{
    std::string ids;
    std::string names;
    // A missing id or name adds an empty field, so both strings keep one field per selected chip;
    // chips with ids 4 and 9 give "4,9".
    for (size_t i = 0; i < selection.size(); ++i) {
        if (i > 0) {
            ids += ",";
            names += ",";
        }
        ids += selection[i]->labelId.value_or("");
        names += selection[i]->labelName.value_or("");
    }
    return {ids, names};
}

// --- The layout -------------------------------------------------------------

void LabelViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // The layout comes first because layoutPage and showSelectLabel draw into midView and
    // HeadView, which buildLayout creates, and both do nothing without them.
    buildLayout();
    loadLabelList();
    // The bar item and the callbacks below hold the controller weakly, so they do not keep a
    // closed picker alive and do nothing once it is gone.
    std::weak_ptr<ui::ViewController> weak = sharedController();
    auto item = ui::BarButtonItem::withTitle("保存", [weak](ui::BarButtonItem&) {
        if (auto self = std::static_pointer_cast<LabelViewController>(weak.lock())) {
            self->saveBtn();
        }
    });
    item->setTintColor(platform::Color::black());
    navigationItem().setRightBarButtonItem(item);
}

void LabelViewController::buildLayout()
{
    // The screen's own arrangement: the selected strip, the page area and
    // the next-page control, one column in the middle of the screen.
    const double width = ui::Screen::bounds().width();
    // The column is 2 × 105 + 90 = 300 points wide. On a 375-point screen it starts at 37.5, and a
    // screen narrower than the column puts it at the left edge instead of at a negative x.
    const double x = std::max(0.0, (width - kAreaWidth) / 2);
    view()->setBackgroundColor(platform::Color::white());
    view()->addSubview(caption("已选标签（最多3个）", ui::Rect(x, 15, kAreaWidth, 20)));
    auto head = std::make_shared<ui::View>(ui::Rect(x, 45, kAreaWidth, kChipHeight));
    view()->addSubview(head);
    // Held weakly: the view hierarchy owns the strip and the page area.
    HeadView = head;
    auto rule = std::make_shared<ui::View>(ui::Rect(0, 100, width, 0.5));
    rule->setBackgroundColor(platform::Color::rgb(221, 221, 221));
    view()->addSubview(rule);
    view()->addSubview(caption("选择标签", ui::Rect(x, 115, kAreaWidth, 20)));
    auto mid = std::make_shared<ui::View>(ui::Rect(x, 145, kAreaWidth, kAreaHeight));
    view()->addSubview(mid);
    midView = mid;
    // The page area is 4 × 55 + 40 = 260 points high, so the button sits 20 points below it, at y
    // 425.
    nextButton = ui::Button::create(ui::ButtonType::Custom, ui::Rect(x, 145 + kAreaHeight + 20, kAreaWidth, 40));
    nextButton->setTitle("换一批");
    nextButton->setTitleColor(platform::Color::white());
    nextButton->titleLabel()->setFont(platform::Font::systemFont(15));
    nextButton->setBackgroundColor(kThemeYellow);
    nextButton->setCornerRadius(20);
    std::weak_ptr<ui::ViewController> weak = sharedController();
    nextButton->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto self = std::static_pointer_cast<LabelViewController>(weak.lock())) {
            self->changeLabel();
        }
    });
    view()->addSubview(nextButton);
}

std::shared_ptr<LabelButn> LabelViewController::makeChip(ui::Rect frame, const std::optional<std::string>& labelId,
                                                         const std::optional<std::string>& labelName,
                                                         const platform::Color& colour)
{
    auto chip = std::make_shared<LabelButn>(frame);
    chip->labelId = labelId;
    chip->labelName = labelName;
    // bgColor keeps the label's colour for drawSelected, which fills the chip with it only while
    // selected; the border shows the colour either way.
    chip->bgColor = colour;
    chip->setTitle(labelName.value_or(""));
    chip->titleLabel()->setFont(platform::Font::systemFont(14));
    chip->setCornerRadius(20);
    chip->setBorder(0.5, colour);
    return chip;
}

void LabelViewController::drawSelected(LabelButn& chip, bool selected)
{
    chip.setBackgroundColor(selected ? chip.bgColor : platform::Color::white());
    chip.setTitleColor(selected ? platform::Color::white() : platform::Color::black());
}

std::vector<std::shared_ptr<LabelButn>> LabelViewController::pageChips() const
{
    std::vector<std::shared_ptr<LabelButn>> chips;
    if (auto area = midView.lock()) {
        for (const auto& view : area->subviews()) {
            if (auto chip = std::dynamic_pointer_cast<LabelButn>(view)) {
                chips.push_back(chip);
            }
        }
    }
    return chips;
}

std::vector<std::shared_ptr<LabelButn>> LabelViewController::stripChips() const
{
    std::vector<std::shared_ptr<LabelButn>> chips;
    if (auto strip = HeadView.lock()) {
        for (const auto& view : strip->subviews()) {
            // Only LabelButn subviews count. The delete buttons are subviews of the strip chips,
            // not of the strip, so only the chips are returned.
            if (auto chip = std::dynamic_pointer_cast<LabelButn>(view)) {
                chips.push_back(chip);
            }
        }
    }
    return chips;
}

// --- The list ---------------------------------------------------------------

void LabelViewController::loadLabelList()
{
    // Both are cleared before the request, so a reload starts with nothing selected; labels from
    // selectList are marked again when the reply arrives.
    modelList.clear();
    selectArr.clear();
    std::weak_ptr<ui::ViewController> weak = sharedController();
    TvHttpTool::requestPOSTWithURL(
        kListPath, platform::Json::object(),
        [weak](const platform::Json& reply) {
            if (auto self = std::static_pointer_cast<LabelViewController>(weak.lock())) {
                self->labelsArrived(reply);
            }
        },
        [weak](const platform::HttpError&) {
            if (auto self = std::static_pointer_cast<LabelViewController>(weak.lock())) {
                showHint(*self, "网络错误");
            }
        });
}

void LabelViewController::labelsArrived(const platform::Json& reply)
{
    // Any success value other than 1 ends here, showing the reply's message as a hint when it has
    // one and leaving the page area empty.
    if (TvReply::intValue(reply, "success") != 1) {
        const auto message = TvReply::text(reply, "message");
        if (message && !message->empty()) {
            showHint(*this, *message);
        }
        return;
    }
    const platform::Json* data = reply.is_object() && reply.contains("data") ? &reply.at("data") : nullptr;
    if (data && data->is_array()) {
        for (const auto& entry : *data) {
            auto model = DataModel::fromJson(entry);
            // Entries that do not map, or that have no id, are dropped. The random colour is
            // picked once here, so a label keeps it across page changes.
            if (!model || !model->labelId) {
                continue;
            }
            model->bgColor = colours()[platform::arc4random() % 3];
            // Null entries in selectList are skipped; a model that matches any passed label starts
            // selected.
            for (const auto& chosen : selectList) {
                if (chosen && chosen->sameLabel(*model)) {
                    model->selectStatus = true;
                }
            }
            modelList.push_back(std::move(model));
        }
    }
    // Every page but the last is laid out once, so that the labels the opener
    // preselected on them enter the selection; then page 0 stays.
    const int64_t count = int64_t(modelList.size());
    // With 40 labels lastPage is 2, so pages 0 and 1 are laid out here, and preselected labels on
    // page 2 wait until changeLabel reaches it; with 15 or fewer labels the loop does not run.
    for (int64_t page = 0; page < lastPage(count); ++page) {
        layoutPage(page, kPageSize);
    }
    pageCount = 0;
    // Page 0 is laid out again, now with the models' marks set, so its selected labels are drawn
    // selected but not added a second time; labelsOnPage gives fewer than 15, or none, for a short
    // list.
    layoutPage(0, labelsOnPage(0, count));
}

void LabelViewController::layoutPage(int64_t page, int count)
{
    // Without the page area nothing is drawn, and list keeps its old content.
    auto area = midView.lock();
    if (!area) {
        return;
    }
    // A tap below may close the screen; it stays for this layout.
    auto keep = sharedController();
    // Each layout replaces every chip, so the selection survives only as chips in selectArr
    // matched by id.
    area->removeAllSubviews();
    list.clear();
    std::weak_ptr<ui::ViewController> weak = sharedController();
    for (int k = 0; k < count; ++k) {
        // Chip k sits at column k % 3 and row k / 3: on page 1, k = 7 is label 22, drawn at (105,
        // 110).
        const size_t index = size_t(page * kPageSize + k);
        // A count that runs past the end of the list stops early.
        if (index >= modelList.size()) {
            break;
        }
        const DataModel& model = *modelList[index];
        auto chip = makeChip(ui::Rect((k % 3) * kChipStepX, (k / 3) * kChipStepY, kChipWidth, kChipHeight),
                             model.labelId, model.labelName, model.bgColor);
        chip->selectStatus = model.selectStatus;
        drawSelected(*chip, model.selectStatus);
        if (model.selectStatus) {
            // A label marked selected but not yet in selectArr is one the opener passed; it is
            // queued in list for the step below instead of being added directly.
            const bool inSelection = std::any_of(selectArr.begin(), selectArr.end(),
                                                 [&](const auto& chosen) { return chosen->sameLabel(model.labelId); });
            if (!inSelection) {
                list.push_back(chip);
            }
        }
        // The chip is captured weakly so that its own action does not hold it.
        std::weak_ptr<LabelButn> weakChip = chip;
        chip->addAction(ui::ControlEventTouchUpInside, [weak, weakChip](ui::Control&) {
            auto self = std::static_pointer_cast<LabelViewController>(weak.lock());
            if (auto tapped = weakChip.lock(); self && tapped) {
                self->LabelBtnClick(tapped);
            }
        });
        area->addSubview(chip);
    }
    // The preselected labels of this page take their selection step.
    const auto waiting = list;
    // Clearing the flag makes LabelBtnClick toggle each queued chip to selected, which pushes it
    // into selectArr and the strip. Once three are selected, any further one gets the limit hint
    // and its model loses its mark. The loop walks a copy of list.
    for (const auto& chip : waiting) {
        chip->selectStatus = false;
        LabelBtnClick(chip);
    }
}

// --- Selecting --------------------------------------------------------------

void LabelViewController::LabelBtnClick(const std::shared_ptr<LabelButn>& sender)
{
    if (!sender) {
        return;
    }
    // Keeps the controller alive to the end of the tap, since backLabel or the pop may release it.
    auto keep = sharedController();
    // Target mode: a tap normally hands this chip's id and name to the target and closes, without
    // touching the selection.
    if (objc) {
        const platform::Json choice{{"ids", sender->labelId.value_or("")}, {"labels", sender->labelName.value_or("")}};
        // Exactly one passed label with a non-empty id lets one step fall through to the selection
        // logic. The null entry pushed below makes the size 2, so every later tap takes the return
        // path.
        const bool onePreselected =
            selectList.size() == 1 && selectList[0] && selectList[0]->labelId && !selectList[0]->labelId->empty();
        if (onePreselected) {
            // The one label the opener passed: this step works as in profile mode, the next ones return.
            selectList.push_back(nullptr);
        } else {
            objc->backLabel(choice);
            popSelf();
            return;
        }
    }
    // At three selected, only deselecting works: an unselected chip gets the hint and stays white,
    // while a selected one leaves selectArr by id, leaving two.
    if (int(selectArr.size()) >= kMaxSelected) {
        if (!sender->selectStatus) {
            showHint(*this, kLimitHint);
            drawSelected(*sender, false);
        } else {
            removeFromSelection(sender->labelId);
            sender->selectStatus = false;
            showSelectLabel();
            drawSelected(*sender, false);
        }
    } else {
        // Below the limit a tap toggles. Selecting appends the chip, so selectArr keeps tap order,
        // and joined and the strip follow that order.
        sender->selectStatus = !sender->selectStatus;
        if (sender->selectStatus) {
            drawSelected(*sender, true);
            selectArr.push_back(sender);
            showSelectLabel();
        } else {
            removeFromSelection(sender->labelId);
            showSelectLabel();
            drawSelected(*sender, false);
        }
    }
    // The models follow the chip, so a later layoutPage draws the label in this state.
    markModels(sender->labelId, sender->selectStatus);
}

void LabelViewController::removeFromSelection(const std::optional<std::string>& labelId)
{
    // Matches by label id, since the selected chip may come from an earlier layout. Only the first
    // match is removed, and an absent id matches nothing.
    auto found = std::find_if(selectArr.begin(), selectArr.end(),
                              [&](const auto& chosen) { return chosen->sameLabel(labelId); });
    if (found != selectArr.end()) {
        selectArr.erase(found);
    }
}

void LabelViewController::markModels(const std::optional<std::string>& labelId, bool selected)
{
    for (const auto& model : modelList) {
        // Every model with that id is set; an absent id changes none.
        if (model->labelId && labelId && *model->labelId == *labelId) {
            model->selectStatus = selected;
        }
    }
}

void LabelViewController::showSelectLabel()
{
    auto strip = HeadView.lock();
    if (!strip) {
        return;
    }
    // The strip is rebuilt from selectArr on each call, so its chips follow selection order.
    strip->removeAllSubviews();
    std::weak_ptr<ui::ViewController> weak = sharedController();
    auto onTap = [weak](const std::shared_ptr<LabelButn>& button) {
        std::weak_ptr<LabelButn> weakButton = button;
        button->addAction(ui::ControlEventTouchUpInside, [weak, weakButton](ui::Control&) {
            auto self = std::static_pointer_cast<LabelViewController>(weak.lock());
            if (auto tapped = weakButton.lock(); self && tapped) {
                self->deleteLabel(tapped);
            }
        });
    };
    for (size_t i = 0; i < selectArr.size(); ++i) {
        const LabelButn& chosen = *selectArr[i];
        // Strip chips use the same 105-point step, so three fill the 300-point strip at x 0, 105
        // and 210.
        auto chip = makeChip(ui::Rect(double(i) * kChipStepX, 0, kChipWidth, kChipHeight), chosen.labelId,
                             chosen.labelName, chosen.bgColor);
        chip->selectStatus = true;
        drawSelected(*chip, true);
        onTap(chip);
        // The delete button sits at x = 90 - 18 = 72, so it overhangs the chip by 12 points; y =
        // (40 - 30) / 2 = 5 centres it.
        auto remove = std::make_shared<LabelButn>(ui::Rect(kChipWidth - 18, (kChipHeight - 30) / 2, 30, 30));
        // It carries the label's fields, so deleteLabel finds the label by id whether the chip or
        // this button was tapped.
        remove->labelId = chosen.labelId;
        remove->labelName = chosen.labelName;
        remove->bgColor = chosen.bgColor;
        remove->setBackgroundImage(platform::Image::named("profile_label_delete"));
        onTap(remove);
        chip->addSubview(remove);
        strip->addSubview(chip);
    }
}

void LabelViewController::deleteLabel(const std::shared_ptr<LabelButn>& sender)
{
    if (!sender) {
        return;
    }
    // The entry in selectArr is the chip tapped on a page, which may no longer be shown; it is
    // cleared and redrawn before it is dropped.
    auto found = std::find_if(selectArr.begin(), selectArr.end(),
                              [&](const auto& chosen) { return chosen->sameLabel(sender->labelId); });
    if (found != selectArr.end()) {
        (*found)->selectStatus = false;
        drawSelected(**found, false);
        selectArr.erase(found);
    }
    showSelectLabel();
    // Unmarking the models and laying out the current page again draws the page chip unselected
    // when it is on screen.
    markModels(sender->labelId, false);
    layoutPage(pageCount, labelsOnPage(pageCount, int64_t(modelList.size())));
}

void LabelViewController::changeLabel()
{
    // Advances, and wraps after the last page: with 31 labels pageCount runs 0, 1, 2, 0; with no
    // labels lastPage is -1, so it returns to 0 and an empty page is drawn.
    ++pageCount;
    if (pageCount > lastPage(int64_t(modelList.size()))) {
        pageCount = 0;
    }
    layoutPage(pageCount, labelsOnPage(pageCount, int64_t(modelList.size())));
}

// --- Saving -----------------------------------------------------------------

void LabelViewController::saveBtn()
{
    auto keep = sharedController();
    // Both strings are empty when nothing is selected, and that empty selection is still handed
    // back or sent.
    const auto [ids, names] = joined(selectArr);
    // Target mode hands the joined selection back and closes, with no request.
    if (objc) {
        objc->backLabel(platform::Json{{"ids", ids}, {"labels", names}});
        popSelf();
        return;
    }
    showHudInView(*this, *view(), "正在保存");
    std::weak_ptr<ui::ViewController> weak = sharedController();
    TvHttpTool::requestPOSTWithURL(
        kSavePath, platform::Json{{"label", ids}},
        [weak](const platform::Json& reply) {
            if (auto self = std::static_pointer_cast<LabelViewController>(weak.lock())) {
                self->saveReplied(reply);
            }
        },
        [weak](const platform::HttpError&) {
            if (auto self = std::static_pointer_cast<LabelViewController>(weak.lock())) {
                hideHud(*self);
                showHint(*self, "网络错误");
            }
        });
}

void LabelViewController::saveReplied(const platform::Json& reply)
{
    hideHud(*this);
    if (TvReply::intValue(reply, "success") != 1) {
        // A failure shows the message in an alert with one button instead of a hint, and the
        // picker stays open.
        alert_ = ui::AlertView::create("提示", TvReply::text(reply, "message").value_or(""), {}, std::string("确定"));
        alert_->show();
        return;
    }
    showHint(*this, "保存成功");
    platform::Json labels = platform::Json::array();
    // Only the id and name of each selected label are stored, in selection order, as the list
    // under "labelsList".
    for (const auto& chosen : selectArr) {
        DataModel record;
        record.labelId = chosen->labelId;
        record.labelName = chosen->labelName;
        labels.push_back(record.toJson());
    }
    stored_user_info::setKeys(platform::Json{{"labelsList", labels}});
    std::weak_ptr<ui::ViewController> weak = sharedController();
    // The close comes kCloseDelay seconds after the success hint.
    platform::RunLoop::main().postDelayed(kCloseDelay, [weak] {
        if (auto self = std::static_pointer_cast<LabelViewController>(weak.lock())) {
            self->backToMine();
        }
    });
}

// Both close paths go through popSelf and its guard.
void LabelViewController::backTo()
{
    popSelf();
}

void LabelViewController::backToMine()
{
    popSelf();
}

void LabelViewController::popSelf()
{
    // Once, and only while shown: a late close never takes the opener away.
    auto* nav = navigationController();
    // closing_ is set here and nothing here clears it, so this picker pops at most once; without a
    // navigation controller or a window the call does nothing.
    if (nav && !closing_ && view()->window()) {
        closing_ = true;
        nav->popViewController(true);
    }
}
