#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"

class QSSelectView;

class QSSelectViewDelegate {
public:
    virtual ~QSSelectViewDelegate() = default;
    // A tap that was not refused; the button's title and state tell what changed.
    virtual void qsSelectViewDidSelectButton(QSSelectView& view, ui::Button& button) = 0;
    // Asked before a tag turns selected; false refuses the tap (the delegate says why).
    virtual bool qsSelectViewShouldSelectButton(QSSelectView& view, ui::Button& button) { return true; }
};

// Short texts as a flowing grid of rounded tags in a vertically growing
// scroll area. One tag at a time, or several up to `maxNumber` (a tap beyond
// the maximum is refused with a hint); the delegate may refuse a tag too.
// Tags named in the pre-selection text start selected: a chosen tag writes
// its title as a word of its own (see chosenTagRange), so a title that only
// shows inside other text ("爬山" in "还有爬山") is not a choice.
class QSSelectView : public ui::ScrollView {
public:
    static constexpr double kTagHeight = 31;
    static constexpr double kRowStep = 41;
    static constexpr double kGap = 10;
    static platform::Color tagColor() { return platform::Color::rgb(35, 177, 209); }
    static platform::Font tagFont() { return platform::Font::named("STKaiti-SC-Bold", 17); }

    explicit QSSelectView(ui::Rect frame = ui::Rect());
    std::string className() const override { return "QSSelectView"; }

    bool isMultipleSelect() const { return isMultipleSelect_; }
    void setIsMultipleSelect(bool multiple) { isMultipleSelect_ = multiple; }
    int64_t maxNumber() const { return maxNumber_; }
    void setMaxNumber(int64_t max) { maxNumber_ = max; }
    const std::vector<std::string>& dataArray() const { return dataArray_; }
    // Rebuilds the tags when the list is not empty.
    void setDataArray(std::vector<std::string> titles);
    const std::string& selectStr() const { return selectStr_; }
    // Rebuilds the tags when the text is not empty and there are titles.
    void setSelectStr(const std::string& text);
    void setQsDelegate(std::weak_ptr<QSSelectViewDelegate> delegate) { delegate_ = std::move(delegate); }

    const std::vector<std::shared_ptr<ui::Button>>& selectArray() const { return selectArray_; }
    const std::shared_ptr<ui::Button>& btnOldSelected() const { return btnOldSelected_; }
    std::vector<std::shared_ptr<ui::Button>> tagButtons() const;

    void addAllButtonWithDataArray(const std::vector<std::string>& titles, const std::string& selectStr);

    // Where a chosen tag's title stands in an answer text: as a word of its
    // own, at the start or after a space or line break, and followed by its
    // separating space or by the end of the text. The range takes the title
    // with its separators: the space after it and, when it is the last word of
    // the text, the space before it (what appending it after typed text
    // added); nullopt when the title is not there as a word (only inside other
    // text, or not at all).
    static std::optional<std::pair<size_t, size_t>> chosenTagRange(const std::string& text, const std::string& title);
    void btnClick(ui::Button& button);

private:
    bool isMultipleSelect_ = false;
    int64_t maxNumber_ = 0;
    std::vector<std::string> dataArray_;
    std::string selectStr_;
    std::weak_ptr<QSSelectViewDelegate> delegate_;
    std::vector<std::shared_ptr<ui::Button>> selectArray_;
    std::shared_ptr<ui::Button> btnOldSelected_;
};
