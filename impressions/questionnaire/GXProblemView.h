#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "foundation/controls/QSSelectView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

// The question step of the questionnaire: the occupation (step 4) and the
// five personality questions (steps 8 to 12). A step shows its picture, a
// question, for most steps a grid of tags, and the answer box. Tags write
// their titles into the answer; the member may also type. The answer holds
// at most 180 whole characters however it grows: a tag whose title does not
// fit any more is refused with the same hint as typing. Steps 9 to 12 have several variants and a change button that moves
// to the next one.
class GXProblemView : public ui::View, public ui::TextViewDelegate, public QSSelectViewDelegate {
public:
    // An entry of a step's list: a question, or the tags of the question before it.
    using ProblemItem = std::variant<std::string, std::vector<std::string>>;
    using ProblemList = std::vector<ProblemItem>;

    static constexpr size_t kMaxLength = 180;
    static constexpr int kMaxTags = 5;
    static constexpr double kSelectHeight = 115;
    static constexpr double kTextHeight = 150;
    static constexpr double kTextHeightWithoutTags = 190;
    static constexpr const char* kTooLongHint = "字数超过限制";

    // The step's view with the given frame and a clear background.
    static std::shared_ptr<GXProblemView> initWithFrame(ui::Rect frame);

    explicit GXProblemView(ui::Rect frame);
    std::string className() const override { return "GXProblemView"; }

    // The question table, keyed by the step number as text.
    static std::map<std::string, ProblemList> problemDic();
    // The question texts of a list (the entries that are questions), in order.
    static std::string questionAt(const ProblemList& list, int64_t index);
    static std::vector<std::string> tagsAt(const ProblemList& list, int64_t index);

    // Shows the step ("4", "8" … "12") with the saved variant and answer set before.
    void setCurrnIndex(const std::string& index);
    const std::string& currnIndex() const { return currnIndex_; }
    int64_t problemIndex() const { return problemIndex_; }
    void setProblemIndex(int64_t index) { problemIndex_ = index; }
    int saveIndex() const { return saveIndex_; }
    void setSaveIndex(int index) { saveIndex_ = index; }
    const std::string& saveAnswer() const { return saveAnswer_; }
    void setSaveAnswer(const std::string& answer) { saveAnswer_ = answer; }

    // The change button: the next variant of the step.
    void changeBtnClick(ui::Button& sender);
    // Sets the step picture ("home_edit_expression1.png" … "5" for steps 8 to 12).
    void changeImage(int64_t index);

    void qsSelectViewDidSelectButton(QSSelectView& view, ui::Button& button) override;
    bool qsSelectViewShouldSelectButton(QSSelectView& view, ui::Button& button) override;
    bool shouldChangeTextInRange(ui::TextView& view, ui::TextRange range, const std::string& replacement) override;
    void textViewDidChange(ui::TextView& view) override;

    // The tag grid, made on first use.
    const std::shared_ptr<QSSelectView>& qsSelectView();

    // Outlets of the layout.
    const std::shared_ptr<ui::ImageView>& image() const { return image_; }
    const std::shared_ptr<ui::Label>& problem() const { return problem_; }
    const std::shared_ptr<ui::Button>& changeBtn() const { return changeBtn_; }
    const std::shared_ptr<ui::TextView>& textView() const { return textView_; }
    const std::shared_ptr<ui::Label>& lblPlaceHolder() const { return lblPlaceHolder_; }
    const std::shared_ptr<ui::View>& selectView() const { return selectView_; }
    const std::shared_ptr<ui::Label>& countLabel() const { return countLabel_; }
    const std::shared_ptr<ui::View>& bgView() const { return bgView_; }
    // The two height constraints: of the tag area and of the answer box.
    double layoutSelectViewHieght() const { return layoutSelectViewHieght_; }
    double layoutTextViewHeight() const { return layoutTextViewHeight_; }
    const ProblemList& pArr() const { return pArr_; }

private:
    void loadLayout();
    void applyHeights();
    void refreshPlaceholder();
    void refreshCount();
    std::weak_ptr<GXProblemView> weakSelf();

    std::string currnIndex_;
    int64_t problemIndex_ = 0;
    int saveIndex_ = 0;
    std::string saveAnswer_;
    ProblemList pArr_;
    double layoutSelectViewHieght_ = kSelectHeight;
    double layoutTextViewHeight_ = kTextHeight;

    std::shared_ptr<QSSelectView> qsSelectView_;
    std::shared_ptr<ui::ImageView> image_;
    std::shared_ptr<ui::Label> problem_;
    std::shared_ptr<ui::Button> changeBtn_;
    std::shared_ptr<ui::TextView> textView_;
    std::shared_ptr<ui::Label> lblPlaceHolder_;
    std::shared_ptr<ui::View> selectView_;
    std::shared_ptr<ui::Label> countLabel_;
    std::shared_ptr<ui::View> bgView_;
};
