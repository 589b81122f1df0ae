#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

// What a constraint speaks about on a view.
enum class LayoutAttribute { Left, Right, Top, Bottom, Leading, Trailing, Width, Height, CenterX, CenterY };

enum class LayoutRelation { Equal, LessThanOrEqual, GreaterThanOrEqual };

// Constraint priorities: below Required a constraint gives way when it
// cannot be met together with stronger ones.
namespace LayoutPriority {
constexpr double Required = 1000;
constexpr double High = 750;
constexpr double Medium = 500;
constexpr double Low = 250;
}  // namespace LayoutPriority

// One attribute of one view, e.g. the bottom of the avatar.
struct LayoutAnchor {
    std::weak_ptr<View> view;
    LayoutAttribute attribute = LayoutAttribute::Left;
};

// The anchors of a view: anchors(avatar).bottom().
class ViewAnchors {
public:
    explicit ViewAnchors(std::shared_ptr<View> view) : view_(std::move(view)) {}
    LayoutAnchor left() const { return {view_, LayoutAttribute::Left}; }
    LayoutAnchor right() const { return {view_, LayoutAttribute::Right}; }
    LayoutAnchor top() const { return {view_, LayoutAttribute::Top}; }
    LayoutAnchor bottom() const { return {view_, LayoutAttribute::Bottom}; }
    LayoutAnchor leading() const { return {view_, LayoutAttribute::Leading}; }
    LayoutAnchor trailing() const { return {view_, LayoutAttribute::Trailing}; }
    LayoutAnchor width() const { return {view_, LayoutAttribute::Width}; }
    LayoutAnchor height() const { return {view_, LayoutAttribute::Height}; }
    LayoutAnchor centerX() const { return {view_, LayoutAttribute::CenterX}; }
    LayoutAnchor centerY() const { return {view_, LayoutAttribute::CenterY}; }

private:
    std::shared_ptr<View> view_;
};

inline ViewAnchors anchors(const std::shared_ptr<View>& view)
{
    return ViewAnchors(view);
}
inline ViewAnchors anchors(View* view)
{
    return ViewAnchors(view ? view->sharedView() : nullptr);
}

// The other side of a relation: a view (the same attribute), an anchor, a
// number (a size, or a distance from the same edge of the superview), a size
// or a point (for `size()` and `center()`).
struct LayoutTarget {
    std::weak_ptr<View> view;
    std::optional<LayoutAttribute> attribute;
    std::optional<double> value;
    std::optional<Size> size;
    std::optional<Point> point;
    bool isView = false;

    LayoutTarget(const LayoutAnchor& anchor) : view(anchor.view), attribute(anchor.attribute), isView(true) {}
    template <class V, class = std::enable_if_t<std::is_base_of_v<View, V>>>
    LayoutTarget(const std::shared_ptr<V>& v) : view(std::static_pointer_cast<View>(v)), isView(true)
    {
    }
    LayoutTarget(View* v) : view(v ? v->sharedView() : nullptr), isView(true) {}
    LayoutTarget(double number) : value(number) {}
    LayoutTarget(int number) : value(number) {}
    LayoutTarget(Size s) : size(s) {}
    LayoutTarget(Point p) : point(p) {}
};

// One linear relation: first.attribute (relation) second.attribute * multiplier + constant.
struct LayoutConstraint {
    std::weak_ptr<View> firstItem;
    LayoutAttribute firstAttribute = LayoutAttribute::Left;
    LayoutRelation relation = LayoutRelation::Equal;
    std::weak_ptr<View> secondItem;  // expired/empty: a constant
    LayoutAttribute secondAttribute = LayoutAttribute::Left;
    bool hasSecondItem = false;
    double multiplier = 1;
    double constant = 0;
    double priority = LayoutPriority::Required;

    // "Label.left == View.left + 20" for logs.
    std::string describe() const;
};

// A relation being written: make.left().equalTo(superview).offset(20).
// Composite attributes (edges, size, center) spread to their parts.
class ConstraintBuilder {
public:
    // More attributes sharing the same relation: make.left().right().equalTo(...).
    ConstraintBuilder& left() { return add(LayoutAttribute::Left); }
    ConstraintBuilder& right() { return add(LayoutAttribute::Right); }
    ConstraintBuilder& top() { return add(LayoutAttribute::Top); }
    ConstraintBuilder& bottom() { return add(LayoutAttribute::Bottom); }
    ConstraintBuilder& leading() { return add(LayoutAttribute::Leading); }
    ConstraintBuilder& trailing() { return add(LayoutAttribute::Trailing); }
    ConstraintBuilder& width() { return add(LayoutAttribute::Width); }
    ConstraintBuilder& height() { return add(LayoutAttribute::Height); }
    ConstraintBuilder& centerX() { return add(LayoutAttribute::CenterX); }
    ConstraintBuilder& centerY() { return add(LayoutAttribute::CenterY); }

    ConstraintBuilder& equalTo(const LayoutTarget& target) { return relate(LayoutRelation::Equal, target); }
    ConstraintBuilder& lessThanOrEqualTo(const LayoutTarget& target)
    {
        return relate(LayoutRelation::LessThanOrEqual, target);
    }
    ConstraintBuilder& greaterThanOrEqualTo(const LayoutTarget& target)
    {
        return relate(LayoutRelation::GreaterThanOrEqual, target);
    }

    // Adds to every constant (the same sign on every edge).
    ConstraintBuilder& offset(double amount);
    // Moves edges inwards: left and top by +inset, right and bottom by -inset.
    ConstraintBuilder& insets(const EdgeInsets& insets);
    ConstraintBuilder& inset(double amount) { return insets(EdgeInsets{amount, amount, amount, amount}); }
    ConstraintBuilder& sizeOffset(Size amount);
    ConstraintBuilder& centerOffset(Point amount);
    ConstraintBuilder& multipliedBy(double factor);
    ConstraintBuilder& dividedBy(double divisor) { return multipliedBy(divisor != 0 ? 1.0 / divisor : 1.0); }
    ConstraintBuilder& priority(double value);
    ConstraintBuilder& priorityLow() { return priority(LayoutPriority::Low); }
    ConstraintBuilder& priorityMedium() { return priority(LayoutPriority::Medium); }
    ConstraintBuilder& priorityHigh() { return priority(LayoutPriority::High); }

private:
    friend class ConstraintMaker;
    explicit ConstraintBuilder(std::weak_ptr<View> view) : view_(std::move(view)) {}
    ConstraintBuilder& add(LayoutAttribute attribute);
    ConstraintBuilder& relate(LayoutRelation relation, const LayoutTarget& target);
    std::vector<LayoutConstraint> build() const;

    std::weak_ptr<View> view_;
    std::vector<LayoutAttribute> attributes_;
    LayoutRelation relation_ = LayoutRelation::Equal;
    std::optional<LayoutTarget> target_;
    double multiplier_ = 1;
    double offset_ = 0;
    EdgeInsets insets_{};
    Size sizeOffset_{};
    Point centerOffset_{};
    double priority_ = LayoutPriority::Required;
};

// Hands out one builder per relation written in a make block.
class ConstraintMaker {
public:
    explicit ConstraintMaker(std::weak_ptr<View> view) : view_(std::move(view)) {}

    ConstraintBuilder& left() { return start({LayoutAttribute::Left}); }
    ConstraintBuilder& right() { return start({LayoutAttribute::Right}); }
    ConstraintBuilder& top() { return start({LayoutAttribute::Top}); }
    ConstraintBuilder& bottom() { return start({LayoutAttribute::Bottom}); }
    ConstraintBuilder& leading() { return start({LayoutAttribute::Leading}); }
    ConstraintBuilder& trailing() { return start({LayoutAttribute::Trailing}); }
    ConstraintBuilder& width() { return start({LayoutAttribute::Width}); }
    ConstraintBuilder& height() { return start({LayoutAttribute::Height}); }
    ConstraintBuilder& centerX() { return start({LayoutAttribute::CenterX}); }
    ConstraintBuilder& centerY() { return start({LayoutAttribute::CenterY}); }
    // top, left, bottom, right
    ConstraintBuilder& edges();
    // width, height
    ConstraintBuilder& size() { return start({LayoutAttribute::Width, LayoutAttribute::Height}); }
    // centerX, centerY
    ConstraintBuilder& center() { return start({LayoutAttribute::CenterX, LayoutAttribute::CenterY}); }

    // The constraints written so far.
    std::vector<LayoutConstraint> constraints() const;

private:
    ConstraintBuilder& start(std::vector<LayoutAttribute> attributes);

    std::weak_ptr<View> view_;
    std::vector<std::unique_ptr<ConstraintBuilder>> builders_;
};

// Places views by constraints. The constraints of a view are kept for it
// and resolved into its frame whenever its superview is laid out (the
// layout pass of the run loop, or layoutIfNeeded). Relations may refer to
// the superview, to siblings or to any view of the same window (through its
// current frame). A view with too few constraints on an axis keeps its
// content size (sizeThatFits: labels and buttons size to their text) and
// its current position. Conflicting required constraints are logged and
// the later one is dropped; weaker ones give way silently.
class LayoutBuilder {
public:
    using MakeBlock = std::function<void(ConstraintMaker& make)>;

    // Adds constraints to the view.
    static void makeConstraints(const std::shared_ptr<View>& view, const MakeBlock& block);
    // Changes the constants (and priorities) of constraints that match a
    // new one (same attribute, relation, other item, multiplier); adds the rest.
    static void updateConstraints(const std::shared_ptr<View>& view, const MakeBlock& block);
    // Replaces every constraint of the view.
    static void remakeConstraints(const std::shared_ptr<View>& view, const MakeBlock& block);
    static void removeConstraints(const View& view);

    // The constraints installed on the view.
    static std::vector<LayoutConstraint> constraintsOf(const View& view);

    // The size the view's content wants changed (a label's text or font): a
    // view whose frame comes from constraints has them resolved again at the
    // next layout pass, so that it takes the new content's size.
    static void contentSizeChanged(View& view);

    // Resolves the constraints of the view's subviews into their frames now
    // (the layout pass does this after the view's layoutSubviews).
    static void layoutSubviewsOf(View& view);

    // Descriptions of the conflicts met since the last call (also logged).
    static std::vector<std::string> takeConflicts();
};

}  // namespace ui
