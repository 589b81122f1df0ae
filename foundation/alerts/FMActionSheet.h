#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AlertPlacement.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

class FMActionSheet;
namespace ui {
class FloatingTie;
}

// Every operation is optional: the appearance answers default to none.
class FMActionSheetDelegate {
public:
    virtual ~FMActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(FMActionSheet& sheet, int index) {}
    virtual std::optional<platform::Font> buttonTextFontAtIndex(FMActionSheet& sheet, int index) { return {}; }
    virtual std::optional<platform::Color> buttonTextColorAtIndex(FMActionSheet& sheet, int index) { return {}; }
    virtual std::optional<platform::Color> buttonBackgroundColorAtIndex(FMActionSheet& sheet, int index) { return {}; }
};

// An action sheet sliding up from the bottom in a window of its own above the
// status bar: a dimming mask (a tap closes without telling anyone), an
// optional title row, one button per title, a cancel button (index = number
// of titles) and 1-point lines between the rows. With the keyboard up the
// rows stand above the keyboard and its bar (see ui::AlertPlacement).
class FMActionSheet : public ui::View {
public:
    static constexpr double kAnimationDuration = 0.3;

    FMActionSheet(const std::string& title, const std::vector<std::string>& buttonTitles,
                  const std::string& cancelButtonTitle, std::weak_ptr<FMActionSheetDelegate> delegate);
    // Builds the sheet below the screen in its window; does not show it.
    static std::shared_ptr<FMActionSheet> create(const std::string& title, const std::vector<std::string>& buttonTitles,
                                                 const std::string& cancelButtonTitle,
                                                 std::weak_ptr<FMActionSheetDelegate> delegate);
    ~FMActionSheet() override;

    std::string className() const override { return "FMActionSheet"; }

    void show();
    void dismiss();
    void didClickBtn(ui::Button& button);
    bool isShow() const { return isShow_; }

    // Appearance; takes effect at the next show.
    platform::Color maskBackgroundColor = platform::Color::black();
    double maskAlpha = 0.5;
    platform::Font titleFont = platform::Font::systemFont(20);
    platform::Color titleColor = platform::Color::black();
    platform::Color titleBackgroundColor = platform::Color::white();
    platform::Color lineColor = platform::Color::lightGray();
    double buttonHeight = 49;
    double titleHeight = 49;

    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::vector<std::shared_ptr<ui::Button>>& buttons() const { return buttons_; }
    const std::vector<std::shared_ptr<ui::ImageView>>& lines() const { return lines_; }
    const std::shared_ptr<ui::View>& maskView() const { return maskView_; }
    const std::shared_ptr<ui::View>& bottomView() const { return bottomView_; }
    const std::shared_ptr<ui::Button>& cancelButton() const { return cancelButton_; }
    const std::shared_ptr<ui::Window>& actionWindow() const { return actionWindow_; }

    void layoutSubviews() override;

private:
    void build(const std::string& title, const std::vector<std::string>& buttonTitles,
               const std::string& cancelButtonTitle);
    void prepareUI();
    void layoutRows();

    std::weak_ptr<FMActionSheetDelegate> delegate_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::vector<std::shared_ptr<ui::Button>> buttons_;
    std::vector<std::shared_ptr<ui::ImageView>> lines_;
    std::shared_ptr<ui::View> maskView_;
    std::shared_ptr<ui::View> bottomView_;
    std::shared_ptr<ui::Button> cancelButton_;
    std::shared_ptr<ui::Window> actionWindow_;
    // To the screen it is shown for (its delegate's, else the one in front):
    // it goes with that screen, and a button tapped after that runs nothing.
    std::shared_ptr<ui::FloatingTie> tie_;
    bool isShow_ = false;
    bool closing_ = false;
    std::string title_;
    std::vector<std::string> titles_;
    std::string cancelTitle_;
    ui::AlertPlacement placement_;
};
