#pragma once

#include <functional>
#include <memory>

#include "platform/graphics/RichTextContainer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace ui {

class RichTextLabel;
using platform::RichTextContainer;
using platform::RichTextRun;

// Told of taps on the link and image runs of a rich text label.
class RichTextLabelDelegate {
public:
    virtual ~RichTextLabelDelegate() = default;
    virtual void richTextLabelDidTapRun(RichTextLabel& label, const RichTextRun& run) {}
};

// Draws a rich text container. A tap on a link or image run goes to the
// delegate; a tap anywhere else on the label runs the tap action.
class RichTextLabel : public View {
public:
    explicit RichTextLabel(Rect frame = Rect());

    std::string className() const override { return "RichTextLabel"; }
    std::string accessibilityText() const override;
    std::string dumpDetails() const override;

    const std::shared_ptr<RichTextContainer>& textContainer() const { return container_; }
    void setTextContainer(std::shared_ptr<RichTextContainer> container);

    void setDelegate(std::weak_ptr<RichTextLabelDelegate> delegate) { delegate_.set(std::move(delegate)); }
    void setDelegate(RichTextLabelDelegate* delegate) { delegate_.set(delegate); }

    // Taps outside the runs (tap-enabled labels only).
    using TapAction = std::function<void(RichTextLabel&)>;
    void setTapAction(TapAction action) { tapAction_ = std::move(action); }
    bool isTapEnabled() const { return tapEnabled_; }
    void setTapEnabled(bool enabled) { tapEnabled_ = enabled; }

    // What a tap at a point of the label does (the touch path calls it).
    void tapAt(Point point);

    // The container's text height at the label's width.
    Size sizeThatFits(Size size) const override;
    void draw(platform::Canvas& canvas) override;
    void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;

private:
    std::shared_ptr<RichTextContainer> container_;
    DelegateRef<RichTextLabelDelegate> delegate_;
    TapAction tapAction_;
    bool tapEnabled_ = true;
};

using RichTextLabelPtr = std::shared_ptr<RichTextLabel>;

}  // namespace ui
