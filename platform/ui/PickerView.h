#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

class PickerView;

class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual int numberOfComponents(PickerView& picker) = 0;
    virtual int numberOfRows(PickerView& picker, int component) = 0;
};

// Optional answers and reports of a picker.
class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    virtual std::string titleForRow(PickerView& picker, int row, int component) { return {}; }
    // A view for the row (null: the title is shown).
    virtual std::shared_ptr<View> viewForRow(PickerView& picker, int row, int component,
                                             const std::shared_ptr<View>& reusing)
    {
        return nullptr;
    }
    virtual double widthForComponent(PickerView& picker, int component) { return 0; }
    virtual double rowHeightForComponent(PickerView& picker, int component) { return 0; }
    virtual void didSelectRow(PickerView& picker, int row, int component) {}
};

// Spinning wheels of rows, one per component.
class PickerView : public View {
public:
    explicit PickerView(Rect frame = Rect());
    std::string className() const override { return "PickerView"; }

    void setDataSource(std::weak_ptr<PickerViewDataSource> source);
    void setDelegate(std::weak_ptr<PickerViewDelegate> delegate);
    bool showsSelectionIndicator() const { return showsSelection_; }
    void setShowsSelectionIndicator(bool on) { showsSelection_ = on; }

    int numberOfComponents() const;
    int numberOfRowsInComponent(int component) const;
    // -1 when the component has no rows.
    int selectedRowInComponent(int component) const;
    // Moves a wheel without telling the delegate.
    void selectRow(int row, int component, bool animated = false);
    // Turns a wheel as a user does (tells the delegate).
    void userSelectRow(int row, int component);
    void reloadAllComponents();
    void reloadComponent(int component);
    // The title shown for a row (through the delegate).
    std::string titleForRow(int row, int component) const;

    Size sizeThatFits(Size size) const override { return {bounds().width() > 0 ? bounds().width() : 320, 216}; }
    std::string dumpDetails() const override;
    void draw(platform::Canvas& canvas) override;

private:
    void clampSelection();
    std::weak_ptr<PickerViewDataSource> dataSource_;
    std::weak_ptr<PickerViewDelegate> delegate_;
    std::vector<int> selected_;
    bool showsSelection_ = false;
};

}  // namespace ui
