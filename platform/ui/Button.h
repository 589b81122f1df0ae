/*
 * Declares a control that stores a title, title color, picture, background picture and attributed
 * title per control state, in a map keyed by the state value. It shows them through a label and an
 * image view that it owns. Each setter takes a state that defaults to the normal state, and the
 * current* accessors answer for the state the control is in now. Insets for the content, title and
 * image, and two highlight flags, are kept alongside for sizing, layout and drawing.
 */
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui {

enum class ButtonType { Custom, System, DetailDisclosure, InfoLight, InfoDark, ContactAdd };

// A button with a title, a picture and a background picture per state
// (a state without its own value shows the normal state's).
class Button : public Control {
public:
    explicit Button(ButtonType type = ButtonType::Custom, Rect frame = Rect());
    // Builds the button behind a shared_ptr, the form that ButtonPtr names.
    static std::shared_ptr<Button> create(ButtonType type = ButtonType::Custom, Rect frame = Rect());

    std::string className() const override { return "Button"; }
    ButtonType buttonType() const { return type_; }

    void setTitle(const std::string& title, unsigned state = ControlStateNormal);
    // Returns an optional so that a state with no title set can be told apart from one set to an
    // empty title.
    std::optional<std::string> titleForState(unsigned state) const;
    void setTitleColor(const Color& color, unsigned state = ControlStateNormal);
    std::optional<Color> titleColorForState(unsigned state) const;
    void setImage(ImagePtr image, unsigned state = ControlStateNormal);
    ImagePtr imageForState(unsigned state) const;
    void setBackgroundImage(ImagePtr image, unsigned state = ControlStateNormal);
    ImagePtr backgroundImageForState(unsigned state) const;
    void setAttributedTitle(std::optional<AttributedString> title, unsigned state = ControlStateNormal);

    // Values for the current state.
    std::string currentTitle() const;
    Color currentTitleColor() const;
    ImagePtr currentImage() const;
    ImagePtr currentBackgroundImage() const;

    const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

    EdgeInsets contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(EdgeInsets insets);
    EdgeInsets titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(EdgeInsets insets);
    EdgeInsets imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(EdgeInsets insets);
    bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool on) { adjustsImageWhenHighlighted_ = on; }
    bool showsTouchWhenHighlighted() const { return showsTouch_; }
    void setShowsTouchWhenHighlighted(bool on) { showsTouch_ = on; }

    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    std::string accessibilityText() const override;
    std::string dumpDetails() const override;
    void draw(platform::Canvas& canvas) override;

protected:
    void stateChanged() override;

private:
    // Everything one state may set; the optional members stay empty until a setter fills them.
    struct StateContent {
        std::optional<std::string> title;
        std::optional<Color> titleColor;
        ImagePtr image;
        ImagePtr background;
        std::optional<AttributedString> attributedTitle;
    };
    // Reads one field from a state's StateContent through the getter get. The return type is
    // whatever get returns, so this one helper serves every field.
    template <class F>
    auto lookup(unsigned state, F get) const -> decltype(get(std::declval<const StateContent&>()));
    void updateContent();

    ButtonType type_;
    // Holds one entry per state value that has had anything set; keys are the state values passed
    // to the setters.
    std::map<unsigned, StateContent> content_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
    EdgeInsets contentInsets_;
    EdgeInsets titleInsets_;
    EdgeInsets imageInsets_;
    bool adjustsImageWhenHighlighted_ = true;
    bool showsTouch_ = false;
};

using ButtonPtr = std::shared_ptr<Button>;

}  // namespace ui
