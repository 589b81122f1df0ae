#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "circles/compose/QSEmojiChangeView.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

// Told after every face insertion, refused insertion or deletion.
class QSEmojiToolBarDelegate {
public:
    virtual ~QSEmojiToolBarDelegate() = default;
    virtual void qsTextFieldDidChange(ui::View& input) = 0;
};

// The bar above the keyboard of the topic composer's inputs: a face button
// that swaps the keyboard for the emoji panel, and "Done". Faces from the
// panel are appended to the bound input (`textFiled`, a text field or a text
// view), the grid's delete removes its last whole character, and each change
// is reported to the delegate. A zero frame becomes the screen's width by 44.
class QSEmojiToolBar : public ui::View, public QSEmojiChangeViewDelegate {
public:
    static constexpr double kHeight = 44;

    explicit QSEmojiToolBar(ui::Rect frame = ui::Rect());
    std::string className() const override { return "QSEmojiToolBar"; }

    std::shared_ptr<ui::View> emojiToolBar;
    std::shared_ptr<ui::Button> btnEmojiToolBarChange;
    // Limit for faces in whole characters (characterCount); 0: none.
    int32_t maxNumber = 0;

    // The panel, made on first use and kept.
    const std::shared_ptr<QSEmojiChangeView>& emojiChangeView();
    bool hasEmojiChangeView() const { return bool(emojiChangeView_); }

    // Binds the input (held weakly) and slides a panel still on screen away.
    void setTextFiled(const std::shared_ptr<ui::View>& input);
    std::shared_ptr<ui::View> textFiled() const { return textFiled_.lock(); }
    void setDelegate(std::weak_ptr<QSEmojiToolBarDelegate> delegate) { delegate_ = std::move(delegate); }

    // Actions.
    void btnEmojiToolBarChangePressed();
    void keyboardDone();
    // Moves the panel's top to the screen's bottom edge in 0.2 seconds.
    void hidePanel();

    void selectedQSEmojiChangeFaceView(const std::string* face, bool isDelete) override;

    // The text shown by the composer's empty text view.
    static constexpr const char* kPlaceholderText = "这一刻想和你们分享...";

private:
    ui::ViewController* owningScreen() const;

    std::shared_ptr<QSEmojiChangeView> emojiChangeView_;
    std::weak_ptr<ui::View> textFiled_;
    std::weak_ptr<QSEmojiToolBarDelegate> delegate_;
};

// Reading and writing the text of a text field or a text view from code.
namespace text_input {
std::string textOf(const ui::View& input);
void setTextOf(ui::View& input, const std::string& text);
}  // namespace text_input
