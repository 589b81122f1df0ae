/*
 * Declares the padded text field. The constructor takes every setting, and each layout pass reads
 * back the stored inset and separator flag.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"

// A white text field with a left inset, an optional bottom separator line
// and optionally rounded corners.
class JTTextField : public ui::TextField {
public:
    JTTextField(ui::Rect frame, std::weak_ptr<ui::TextFieldDelegate> delegate, const std::string& placeholder,
                double leftInset, bool separator, double corner, const platform::Color& separatorColor);
    std::string className() const override { return "JTTextField"; }

    const std::shared_ptr<ui::View>& leftV() const { return leftV_; }
    const std::shared_ptr<ui::ImageView>& separatorView() const { return separatorView_; }
    double leftInset() const { return leftInset_; }
    bool separator() const { return separator_; }
    unsigned corners = 0;

    void layoutSubviews() override;

private:
    // Null until the constructor creates it, which layoutSubviews checks for.
    std::shared_ptr<ui::View> leftV_;
    std::shared_ptr<ui::ImageView> separatorView_;
    double leftInset_ = 0;
    bool separator_ = false;
};
