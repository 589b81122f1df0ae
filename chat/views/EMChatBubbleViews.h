#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chat/model/MessageModel.h"
#include "platform/graphics/LinkDetector.h"
#include "platform/graphics/TextMeasure.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/View.h"

// The body of one chat message inside its cell. A bubble sizes itself from
// its model (sizeThatFits) and answers the row height from a model alone
// (heightForBubbleWithObject), and reports taps as router events.
class EMChatBaseBubbleView : public ui::View {
public:
    // The pointer of the bubble picture and the content inset.
    static constexpr double kArrowWidth = 5;
    static constexpr double kViewPadding = 8;

    explicit EMChatBaseBubbleView(ui::Rect frame = ui::Rect());
    std::string className() const override { return "EMChatBaseBubbleView"; }

    const MessageModelPtr& model() const { return model_; }
    virtual void setModel(const MessageModelPtr& model);

    ui::Size sizeThatFits(ui::Size size) const override;
    static double heightForBubbleWithObject(const MessageModel& model) { return 30; }
    void layoutSubviews() override;

    virtual void bubbleViewPressed(ui::GestureRecognizer& recognizer);
    void progress(double value);

    std::shared_ptr<ui::ImageView> backImageView;
    std::shared_ptr<ui::ProgressView> progressView;

protected:
    // The bubble less its pointer, inset by the padding.
    ui::Rect contentRect() const;
    void routeWithMessage(const char* name);
    MessageModelPtr model_;
};

class EMChatTextBubbleView : public EMChatBaseBubbleView {
public:
    explicit EMChatTextBubbleView(ui::Rect frame = ui::Rect());
    std::string className() const override { return "EMChatTextBubbleView"; }

    static platform::Font textLabelFont() { return platform::Font::systemFont(14); }
    static double lineSpacing() { return 0; }
    static int textLabelLineBreakModel() { return 1; }
    // The text the label shows: the content less its first card prefix.
    static std::string strippedContent(const std::string& content);
    static platform::Size textSize(const std::string& content);

    void setModel(const MessageModelPtr& model) override;
    ui::Size sizeThatFits(ui::Size size) const override;
    static double heightForBubbleWithObject(const MessageModel& model);
    void layoutSubviews() override;
    void bubbleViewPressed(ui::GestureRecognizer& recognizer) override;

    // Colours every link blue and underlined; the link holding `index` grey.
    void highlightLinksWithIndex(size_t index);
    // The UTF-16 index of the character nearest `point` (label coordinates), or
    // kNotFound.
    size_t characterIndexAtPoint(ui::Point point) const;
    static bool isIndex(size_t index, platform::Utf16Span range);
    static constexpr size_t kNotFound = static_cast<size_t>(-1);

    const std::vector<platform::LinkMatch>& links() const { return links_; }
    std::shared_ptr<ui::Label> textLabel;

private:
    platform::LinkDetector detector_;
    std::vector<platform::LinkMatch> links_;
    std::string shown_;
};

class EMChatImageBubbleView : public EMChatBaseBubbleView {
public:
    explicit EMChatImageBubbleView(ui::Rect frame = ui::Rect());
    std::string className() const override { return "EMChatImageBubbleView"; }
    static ui::Size bubbleSize(platform::Size size);
    void setModel(const MessageModelPtr& model) override;
    ui::Size sizeThatFits(ui::Size size) const override;
    static double heightForBubbleWithObject(const MessageModel& model);
    void layoutSubviews() override;
    void bubbleViewPressed(ui::GestureRecognizer& recognizer) override;

    std::shared_ptr<ui::ImageView> imageView;
};

class EMChatVideoBubbleView : public EMChatImageBubbleView {
public:
    explicit EMChatVideoBubbleView(ui::Rect frame = ui::Rect());
    std::string className() const override { return "EMChatVideoBubbleView"; }
    void setModel(const MessageModelPtr& model) override;
    void layoutSubviews() override;
    void playVideoAction(ui::Control& button);
    // A length as the bubble shows it: minutes and seconds ("0:04").
    static std::string durationText(int64_t seconds);

    std::shared_ptr<ui::Button> videoPlayButton;
    // The video's length in the picture's lower right corner (hidden when unknown).
    std::shared_ptr<ui::Label> durationLabel;
};

class EMChatAudioBubbleView : public EMChatBaseBubbleView {
public:
    explicit EMChatAudioBubbleView(ui::Rect frame = ui::Rect());
    std::string className() const override { return "EMChatAudioBubbleView"; }
    void setModel(const MessageModelPtr& model) override;
    ui::Size sizeThatFits(ui::Size size) const override { return {81, 41}; }
    static double heightForBubbleWithObject(const MessageModel& model) { return 41; }
    void layoutSubviews() override;
    void bubbleViewPressed(ui::GestureRecognizer& recognizer) override;
    void startAudioAnimation();
    void stopAudioAnimation();

    std::shared_ptr<ui::ImageView> animationImageView;
    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<ui::ImageView> isReadView;
    std::vector<platform::ImagePtr> senderAnimationImages;
    std::vector<platform::ImagePtr> recevierAnimationImages;
};

class EMChatLocationBubbleView : public EMChatBaseBubbleView {
public:
    explicit EMChatLocationBubbleView(ui::Rect frame = ui::Rect());
    std::string className() const override { return "EMChatLocationBubbleView"; }
    static platform::Font addressFont() { return platform::Font::systemFont(10); }
    // The address label's height: two lines of its font.
    static double addressHeight();
    // The address's margin inside the picture.
    static constexpr double kAddressInset = 5;
    void setModel(const MessageModelPtr& model) override;
    ui::Size sizeThatFits(ui::Size size) const override;
    static double heightForBubbleWithObject(const MessageModel& model) { return 111; }
    void layoutSubviews() override;
    void bubbleViewPressed(ui::GestureRecognizer& recognizer) override;

    std::shared_ptr<ui::ImageView> locationImageView;
    std::shared_ptr<ui::Label> addressLabel;
};
