#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "circles/records/PostPhoto.h"
#include "platform/ui/Button.h"
#include "platform/ui/ExpandingTextView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// What the topic page needs of its reply bar: the text typed, the photo
// button's state, giving up the keyboard, and clearing after a published
// reply. The bar reports its chosen photos and its two buttons through the
// callbacks the page sets; the page moves it, uploads and publishes.
class ReplyComposer {
public:
    virtual ~ReplyComposer() = default;

    virtual std::shared_ptr<ui::View> composerView() = 0;
    virtual std::string replyText() const = 0;
    virtual void setReplyText(const std::string& text) = 0;
    virtual void giveUpKeyboard() = 0;
    virtual bool isPhotoButtonSelected() const = 0;
    virtual void setPhotoButtonSelected(bool selected) = 0;
    // Drops every chosen photo (reporting the empty list).
    virtual void clearChooseImage() = 0;

    std::function<void(const std::vector<PostPhotoPtr>& photos)> photosCountBlock;
    // The photo button was tapped; its selected state tells whether the strip should be open.
    std::function<void(bool photoButtonSelected)> didClickImageButton;
    std::function<void()> didClickPostButton;
};

// The plain reply bar: a 55-point bar (photo button, growing text input,
// "发送") above a 150-point strip with the limit of three photos. It collects
// no photos itself: a composer with a photo strip takes its place.
class DetailReplyBar : public ui::View, public ReplyComposer {
public:
    static constexpr double kBarHeight = 55;

    explicit DetailReplyBar(ui::Rect frame);
    std::string className() const override { return "DetailReplyBar"; }

    std::shared_ptr<ui::View> containerView;
    std::shared_ptr<ui::Button> imageChooseBtn;
    std::shared_ptr<ui::ExpandingTextView> textView;
    std::shared_ptr<ui::Button> doneBtn;
    std::shared_ptr<ui::Label> photoCountLabel;

    std::shared_ptr<ui::View> composerView() override { return sharedView(); }
    std::string replyText() const override { return textView->text(); }
    void setReplyText(const std::string& text) override { textView->setText(text); }
    void giveUpKeyboard() override { textView->resignFirstResponder(); }
    bool isPhotoButtonSelected() const override { return imageChooseBtn->isSelected(); }
    void setPhotoButtonSelected(bool selected) override { imageChooseBtn->setSelected(selected); }
    void clearChooseImage() override;

    void addImageForReply();
    void resignTextView();
};
