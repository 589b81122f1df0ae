#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// A capsule progress bar whose caption changes colour exactly at the edge of
// the filled part: the unfilled part carries the caption in the progress
// colour, the filled part (clipping) the same caption in the other colour.
class ZDProgressView : public ui::View {
public:
    explicit ZDProgressView(ui::Rect frame = ui::Rect());
    std::string className() const override { return "ZDProgressView"; }

    void setFrame(const ui::Rect& frame);
    // Not clamped.
    void setProgress(double progress);
    double progress() const { return progress_; }
    void setText(const std::string& text);
    const std::string& text() const { return text_; }
    void setTextFont(const platform::Font& font);
    void setNoColor(const platform::Color& color);
    void setPrsColor(const platform::Color& color);
    void setBorderWidth(int width);
    // Stored only: the rounding is always half the height.
    void setCornerRadius(int radius) { cornerRadius_ = radius; }

    const std::shared_ptr<ui::View>& oneView() const { return oneView_; }
    const std::shared_ptr<ui::Label>& oneLabel() const { return oneLabel_; }
    const std::shared_ptr<ui::View>& twoView() const { return twoView_; }
    const std::shared_ptr<ui::Label>& twoLabel() const { return twoLabel_; }

private:
    void zdInit();
    void zdFrame(const ui::Rect& frame);

    std::shared_ptr<ui::View> oneView_;
    std::shared_ptr<ui::Label> oneLabel_;
    std::shared_ptr<ui::View> twoView_;
    std::shared_ptr<ui::Label> twoLabel_;
    std::string text_;
    double progress_ = 0;
    int cornerRadius_ = 0;
};
