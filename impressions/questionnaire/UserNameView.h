#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

// The questionnaire's first step: the name to appear in the impression,
// typed on a card under a decorative picture. The view only presents the
// field; the questionnaire reads, checks and restores its text.
class UserNameView : public ui::View {
public:
    static constexpr double kLeftInset = 15;

    // The step with the given frame and a clear background: its card with a
    // shadow, one of the ten pictures "0.jpg" … "9.jpg" picked anew at random,
    // and the name field whose text starts 15 points inside it.
    static std::shared_ptr<UserNameView> initWithFrame(ui::Rect frame);

    explicit UserNameView(ui::Rect frame);
    std::string className() const override { return "UserNameView"; }

    // The picture name of a random number: "%d.jpg" of the number modulo 10.
    static std::string pictureNameForNumber(uint32_t number);

    const std::shared_ptr<ui::ImageView>& showIamge() const { return showIamge_; }
    const std::shared_ptr<ui::TextField>& userNameText() const { return userNameText_; }
    const std::shared_ptr<ui::View>& bgView() const { return bgView_; }
    void setShowIamge(std::shared_ptr<ui::ImageView> view) { showIamge_ = std::move(view); }
    void setUserNameText(std::shared_ptr<ui::TextField> field) { userNameText_ = std::move(field); }
    void setBgView(std::shared_ptr<ui::View> view) { bgView_ = std::move(view); }

private:
    // The layout its resource gives the step: the card, the picture and the field.
    void loadLayout();

    std::shared_ptr<ui::ImageView> showIamge_;
    std::shared_ptr<ui::TextField> userNameText_;
    std::shared_ptr<ui::View> bgView_;
};
