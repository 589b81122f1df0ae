#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"

namespace ui {

// Segments with titles (or pictures); a tap selects one and sends
// value-changed. The segments' labels are subviews, so they can be found by
// their text; touches land on the control itself.
class SegmentedControl : public Control {
public:
    static constexpr int kNoSegment = -1;

    explicit SegmentedControl(std::vector<std::string> titles = {});
    std::string className() const override { return "SegmentedControl"; }

    size_t numberOfSegments() const { return segments_.size(); }
    void insertSegment(const std::string& title, size_t index, bool animated = false);
    void insertSegment(platform::ImagePtr image, size_t index, bool animated = false);
    void removeSegment(size_t index, bool animated = false);
    void removeAllSegments();
    void setTitle(const std::string& title, size_t segment);
    std::string titleForSegment(size_t segment) const;
    void setImage(platform::ImagePtr image, size_t segment);
    void setEnabled(bool enabled, size_t segment);
    bool isEnabledForSegment(size_t segment) const;

    int selectedSegmentIndex() const { return selected_; }
    void setSelectedSegmentIndex(int index);
    bool isMomentary() const { return momentary_; }
    void setMomentary(bool on) { momentary_ = on; }
    void setTitleTextAttributes(const TextAttributes& attributes, ControlState state);

    // Selects as a user tap does (sends value-changed).
    void userSelectSegment(int index);

    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    std::string dumpDetails() const override;
    void draw(platform::Canvas& canvas) override;

protected:
    void tappedInside(Point location) override;

private:
    struct Segment {
        std::string title;
        platform::ImagePtr image;
        bool enabled = true;
        std::shared_ptr<Label> label;
    };
    void refresh();
    std::vector<Segment> segments_;
    int selected_ = kNoSegment;
    bool momentary_ = false;
    std::map<unsigned, TextAttributes> attributes_;
};

}  // namespace ui
