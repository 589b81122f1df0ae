#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundation/input/DXFaceView.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

// What the emoji panel passes on; both optional.
class QSEmojiChangeViewDelegate {
public:
    virtual ~QSEmojiChangeViewDelegate() = default;
    // A face of the grid (isDelete false), or the grid's delete cell (no face, isDelete true).
    virtual void selectedQSEmojiChangeFaceView(const std::string* face, bool isDelete) {}
    virtual void didEmojiButtonSelected(bool selected) {}
};

// The emoji panel of the topic composer: a 44-point bar (keyboard button,
// "Done") above the 200-point face grid. A zero frame becomes the screen's
// width by 244.
class QSEmojiChangeView : public ui::View, public DXFaceDelegate {
public:
    static constexpr double kHeight = 244;
    static constexpr double kGridHeight = 200;

    explicit QSEmojiChangeView(ui::Rect frame = ui::Rect());
    // Creates the panel with its grid reporting to it.
    static std::shared_ptr<QSEmojiChangeView> create(ui::Rect frame = ui::Rect());
    std::string className() const override { return "QSEmojiChangeView"; }

    std::shared_ptr<ui::View> toolBar;
    std::shared_ptr<ui::Button> btnEmojiChange;
    std::shared_ptr<DXFaceView> faceView;

    void setDelegate(std::weak_ptr<QSEmojiChangeViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<QSEmojiChangeViewDelegate> delegate() const { return delegate_.lock(); }

    // Actions of the panel's bar.
    void btnEmojiChangePressed();
    void faceKeyboardDone();

    void selectedFacialView(const std::string* face, bool isDelete) override;
    // The grid's send button does nothing here.
    void sendFace() override {}

private:
    std::weak_ptr<QSEmojiChangeViewDelegate> delegate_;
};

// The 44-point bar of both emoji views: background, top line and "Done".
std::shared_ptr<ui::View> emojiBarView(const std::function<void()>& done);
