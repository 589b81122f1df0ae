#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/ui/Responder.h"

namespace platform {
class Canvas;
}

namespace ui {

using platform::Color;

class GestureRecognizer;
class ViewController;
struct LayerAnimation;

// Edges and sizes that follow the superview when its size changes.
enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    FlexibleLeftMargin = 1 << 0,
    FlexibleWidth = 1 << 1,
    FlexibleRightMargin = 1 << 2,
    FlexibleTopMargin = 1 << 3,
    FlexibleHeight = 1 << 4,
    FlexibleBottomMargin = 1 << 5,
};

// The drawing properties of a view that the platform keeps on its layer, and
// the animations added to it by key (recorded; headless they do not move).
struct Layer {
    double cornerRadius = 0;
    double borderWidth = 0;
    Color borderColor = Color::black();
    Color shadowColor = Color::black();
    double shadowOpacity = 0;
    Size shadowOffset{0, -3};
    double shadowRadius = 3;
    bool masksToBounds = false;
    double zPosition = 0;

    void addAnimation(std::shared_ptr<LayerAnimation> animation, const std::string& key);
    std::shared_ptr<LayerAnimation> animationForKey(const std::string& key) const;
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    std::vector<std::string> animationKeys() const;

private:
    std::map<std::string, std::shared_ptr<LayerAnimation>> animations_;
    std::vector<std::string> order_;
};

// A rectangle of the retained view tree. Views are held by std::shared_ptr
// (create them with std::make_shared); a parent owns its subviews and each
// subview points back to its superview without owning it.
class View : public Responder {
public:
    explicit View(Rect frame = Rect());
    ~View() override;

    View(const View&) = delete;
    View& operator=(const View&) = delete;

    std::shared_ptr<View> sharedView();
    std::shared_ptr<const View> sharedView() const;

    // --- Geometry -----------------------------------------------------------
    // The frame is the bounding box of the transformed bounds around the center,
    // in the superview's coordinates.
    Rect frame() const;
    void setFrame(const Rect& frame);
    const Rect& bounds() const { return bounds_; }
    void setBounds(const Rect& bounds);
    Point center() const { return center_; }
    void setCenter(Point center);
    const AffineTransform& transform() const { return transform_; }
    void setTransform(const AffineTransform& transform);

    // Frame accessors used throughout layout code.
    double x() const { return frame().x(); }
    double y() const { return frame().y(); }
    double left() const { return frame().minX(); }
    double top() const { return frame().minY(); }
    double right() const { return frame().maxX(); }
    double bottom() const { return frame().maxY(); }
    double width() const { return frame().width(); }
    double height() const { return frame().height(); }
    Size size() const { return frame().size; }
    Point origin() const { return frame().origin; }
    double centerX() const { return center_.x; }
    double centerY() const { return center_.y; }
    void setX(double x);
    void setY(double y);
    void setWidth(double width);
    void setHeight(double height);
    void setSize(Size size);
    void setOrigin(Point origin);
    void setCenterX(double x) { setCenter({x, center_.y}); }
    void setCenterY(double y) { setCenter({center_.x, y}); }

    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }

    // --- Appearance ---------------------------------------------------------
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    const Color& backgroundColor() const { return backgroundColor_; }
    virtual void setBackgroundColor(const Color& color) { backgroundColor_ = color; }
    const Color& tintColor() const { return tintColor_; }
    void setTintColor(const Color& color) { tintColor_ = color; }
    bool clipsToBounds() const { return layer_.masksToBounds; }
    void setClipsToBounds(bool clips) { layer_.masksToBounds = clips; }
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }

    Layer& layer() { return layer_; }
    const Layer& layer() const { return layer_; }
    // Shortcuts to the layer.
    double cornerRadius() const { return layer_.cornerRadius; }
    void setCornerRadius(double radius) { layer_.cornerRadius = radius; }
    void setBorder(double width, const Color& color);
    void setShadow(const Color& color, double opacity, Size offset, double radius);

    // --- Identity -----------------------------------------------------------
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // This view or the first descendant (depth first) with the tag.
    View* viewWithTag(int tag);
    std::shared_ptr<View> viewWithTagShared(int tag);

    // The name shown in tree dumps.
    virtual std::string className() const { return "View"; }
    // The text a user reads on this view (label text, button title, field text
    // or placeholder); an explicit accessibility label wins.
    virtual std::string accessibilityText() const { return accessibilityLabel_; }
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(const std::string& label) { accessibilityLabel_ = label; }
    // Extra fields for tree dumps: picture names, states.
    virtual std::string dumpDetails() const { return {}; }

    // --- Hierarchy ----------------------------------------------------------
    View* superview() const { return superview_; }
    std::shared_ptr<View> superviewShared() const;
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    // The window this view is shown in, or null.
    Window* window() const;

    void addSubview(std::shared_ptr<View> view);
    void insertSubview(std::shared_ptr<View> view, size_t index);
    void insertSubviewBelow(std::shared_ptr<View> view, const View* sibling);
    void insertSubviewAbove(std::shared_ptr<View> view, const View* sibling);
    void removeFromSuperview();
    void removeAllSubviews();
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    void exchangeSubviews(size_t a, size_t b);
    bool isDescendantOf(const View* view) const;
    std::ptrdiff_t indexOfSubview(const View* view) const;

    // Hooks around moves; subclasses call the base.
    virtual void willMoveToSuperview(View* newSuperview) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window* newWindow) {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View* subview) {}
    virtual void willRemoveSubview(View* subview) {}

    // --- Layout -------------------------------------------------------------
    virtual void layoutSubviews() {}
    // Marks the view; a layout pass runs on the next turn of the main loop (or
    // at layoutIfNeeded).
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Lays out this view and its subtree now where marked.
    void layoutIfNeeded();
    virtual Size sizeThatFits(Size size) const { return bounds_.size; }
    void sizeToFit();
    void setNeedsDisplay() {}
    // Called in the layout pass right after a view's layoutSubviews (before
    // its screen's viewDidLayoutSubviews); the constraint layout places the
    // view's subviews here. One hook per process; null removes it.
    using LayoutPassHook = void (*)(View& view);
    static void setLayoutPassHook(LayoutPassHook hook);

    // --- Events -------------------------------------------------------------
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool exclusive) { exclusiveTouch_ = exclusive; }

    // The deepest visible, interactive view containing `point` (in this view's
    // coordinates), or null. Hidden views, views with alpha below 0.01 and
    // views not accepting interaction take no touches; a point outside a view's
    // bounds reaches none of its subviews.
    virtual View* hitTest(Point point, const Event* event = nullptr);
    // Asked before a gesture on this view begins.
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) { return true; }
    // Whether a touch that lands on this view keeps `recognizer` (attached to
    // an ancestor) out of the sequence; controls keep single taps to themselves.
    virtual bool blocksAncestorGesture(const GestureRecognizer& recognizer) const { return false; }
    virtual bool pointInside(Point point, const Event* event = nullptr) const;

    // Converts between this view's coordinates and another view's (null: the
    // window's, i.e. the root of this view's tree).
    Point convertPointToView(Point point, const View* view) const;
    Point convertPointFromView(Point point, const View* view) const;
    Rect convertRectToView(const Rect& rect, const View* view) const;
    Rect convertRectFromView(const Rect& rect, const View* view) const;

    // The screen whose root view this is, else the superview.
    Responder* nextResponder() const override;
    // The screen whose root view this is (not searched upward).
    ViewController* viewDelegate() const { return viewController_; }
    // The nearest screen up the tree.
    ViewController* enclosingViewController() const;

    // Asks the first responder inside this view to resign.
    bool endEditing(bool force);

    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestures_; }

    // --- Drawing ------------------------------------------------------------
    // Draws this view's own content in its bounds coordinates; background,
    // border, corners, shadow, clipping, alpha and subviews are drawn around it.
    virtual void draw(platform::Canvas& canvas) {}
    // Draws this view and its subtree with the canvas placed at this view's
    // superview coordinates.
    void render(platform::Canvas& canvas);

private:
    friend class ViewController;

    void attach(std::shared_ptr<View> view, size_t index);
    void detachAt(size_t index);
    void notifyWillMoveToWindow(Window* window);
    void notifyDidMoveToWindow();
    void boundsSizeChanged(Size oldSize);
    AffineTransform transformToSuperview() const;
    AffineTransform transformToAncestor(const View* ancestor) const;

    Point center_;
    Rect bounds_;
    AffineTransform transform_;
    double alpha_ = 1;
    bool hidden_ = false;
    bool opaque_ = true;
    Color backgroundColor_ = Color::clear();
    Color tintColor_ = Color::rgb(0, 122, 255);
    Layer layer_;
    int tag_ = 0;
    std::string accessibilityLabel_;
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    bool exclusiveTouch_ = false;
    unsigned autoresizingMask_ = AutoresizingNone;
    bool autoresizesSubviews_ = true;
    bool needsLayout_ = true;
    View* superview_ = nullptr;
    ViewController* viewController_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<std::shared_ptr<GestureRecognizer>> gestures_;
};

using ViewPtr = std::shared_ptr<View>;

}  // namespace ui
