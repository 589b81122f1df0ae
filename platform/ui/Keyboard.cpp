#include "platform/ui/Keyboard.h"

#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

platform::Json rectJson(const Rect& r)
{
    return platform::Json{{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}};
}

}  // namespace

// Reads what rectJson writes. A missing key or a non-object value gives an empty rect, and each
// missing or non-numeric field reads 0, so {"x":5,"width":"a"} yields Rect(5, 0, 0, 0).
Rect keyboardFrameFromInfo(const platform::Json& info, const std::string& key)
{
    if (!info.is_object() || !info.contains(key) || !info[key].is_object()) {
        return {};
    }
    const auto& r = info[key];
    auto num = [&r](const char* k) { return r.contains(k) && r[k].is_number() ? r[k].get<double>() : 0.0; };
    return Rect(num("x"), num("y"), num("width"), num("height"));
}

Keyboard& Keyboard::shared()
{
    // Never freed: what goes at exit may still reach it.
    static auto* keyboard = new Keyboard;
    return *keyboard;
}

double Keyboard::height() const
{
    // Languages starting with "zh" (such as "zh-Hans") get 252 points and all others 216, plus the
    // accessory: "en-US" with a 44-point accessory is 260.
    return (language_.rfind("zh", 0) == 0 ? 252.0 : 216.0) + accessoryHeight_;
}

Rect Keyboard::shownFrame() const
{
    Rect s = Screen::bounds();
    // The shown frame ends at the screen's bottom, and the hidden one starts just below it at the
    // same height, so they differ only in y.
    return Rect(0, s.height() - height(), s.width(), height());
}

Rect Keyboard::hiddenFrame() const
{
    Rect s = Screen::bounds();
    return Rect(0, s.height(), s.width(), height());
}

Rect Keyboard::frame() const
{
    return visible_ ? shownFrame() : hiddenFrame();
}

Rect Keyboard::keysFrame() const
{
    const Rect whole = frame();
    // The keys fill the frame less the accessory band at its top.
    return Rect(whole.x(), whole.y() + accessoryHeight_, whole.width(), whole.height() - accessoryHeight_);
}

void Keyboard::setInputLanguage(const std::string& language)
{
    if (language == language_) {
        return;
    }
    // The old frame is captured first, so the notification begins at the old height and ends at
    // the new one. A hidden keyboard posts only the input-mode change.
    Rect before = frame();
    language_ = language;
    platform::NotificationCenter::defaultCenter().post(kTextInputCurrentInputModeDidChangeNotification);
    if (visible_) {
        post(kKeyboardWillShowNotification, kKeyboardDidShowNotification, before, shownFrame());
    }
}

void Keyboard::setAccessoryView(std::shared_ptr<View> view)
{
    // The old accessory is removed only while it still sits in the keyboard's window, so a view
    // moved elsewhere is left alone. Its height is read once, here.
    if (accessoryView_ && accessoryView_ != view && accessoryView_->superview() == accessoryWindow_.get()) {
        accessoryView_->removeFromSuperview();
    }
    accessoryView_ = std::move(view);
    accessoryHeight_ = accessoryView_ ? accessoryView_->height() : 0;
}

void Keyboard::show()
{
    // When already visible, begin equals end, so showing again still posts a notification, with an
    // unchanged frame.
    Rect begin = visible_ ? shownFrame() : hiddenFrame();
    visible_ = true;
    if (accessoryView_) {
        const Rect shown = shownFrame();
        const Rect band(0, shown.y(), shown.width(), accessoryHeight_);
        // The window is made on the first show with an accessory and kept until reset.
        if (!accessoryWindow_) {
            accessoryWindow_ = std::make_shared<Window>(band);
            accessoryWindow_->setWindowLevel(WindowLevelStatusBar - 1);
        }
        accessoryWindow_->setFrame(band);
        accessoryView_->setFrame(Rect(0, 0, band.width(), band.height()));
        if (accessoryView_->superview() != accessoryWindow_.get()) {
            accessoryWindow_->addSubview(accessoryView_);
        }
        accessoryWindow_->setVisible(true);
    } else if (accessoryWindow_) {
        accessoryWindow_->setVisible(false);
    }
    post(kKeyboardWillShowNotification, kKeyboardDidShowNotification, begin, shownFrame());
}

void Keyboard::hide()
{
    // While handOver_ is above zero, hide does nothing and the keyboard stays shown.
    if (!visible_ || handOver_ > 0) {
        return;
    }
    visible_ = false;
    if (accessoryWindow_) {
        accessoryWindow_->setVisible(false);
    }
    post(kKeyboardWillHideNotification, kKeyboardDidHideNotification, shownFrame(), hiddenFrame());
}

void Keyboard::reset()
{
    // Returns to the defaults (hidden, no accessory, letter keys, "en-US") without posting any
    // notification.
    visible_ = false;
    accessoryHeight_ = 0;
    if (accessoryWindow_) {
        accessoryWindow_->setVisible(false);
        accessoryWindow_->removeAllSubviews();
    }
    accessoryWindow_.reset();
    accessoryView_.reset();
    numberPad_ = false;
    language_ = "en-US";
    handOver_ = 0;
    inFlight_.reset();
}

void Keyboard::post(const std::string& willName, const std::string& didName, Rect begin, Rect end)
{
    // The same info object goes to the will posts and, through the delayed closure, to the did
    // posts, so both carry the same frames and timing.
    auto info = std::make_shared<platform::Json>(platform::Json::object());
    (*info)[kKeyboardFrameBeginUserInfoKey] = rectJson(begin);
    (*info)[kKeyboardFrameEndUserInfoKey] = rectJson(end);
    (*info)[kKeyboardAnimationDurationUserInfoKey] = kAnimationDuration;
    (*info)[kKeyboardAnimationCurveUserInfoKey] = kAnimationCurve;
    auto& center = platform::NotificationCenter::defaultCenter();
    center.post(kKeyboardWillChangeFrameNotification, {}, info);
    center.post(willName, {}, info);
    // The token from beginInFlight is captured by the delayed closure and held until the
    // did-notifications are posted.
    auto token = beginInFlight(platform::RunLoop::main().now() + kAnimationDuration);
    platform::RunLoop::main().postDelayed(kAnimationDuration, [info, didName, token] {
        auto& center = platform::NotificationCenter::defaultCenter();
        center.post(kKeyboardDidChangeFrameNotification, {}, info);
        center.post(didName, {}, info);
    });
}

void Keyboard::draw(platform::Canvas& canvas) const
{
    if (!visible_) {
        return;
    }
    const Rect keys = keysFrame();
    const Color ground = Color::rgb(209, 212, 217);
    const Color cap = Color::white();
    const Color darkCap = Color::rgb(172, 179, 188);
    const Color shadow = Color::rgb(136, 138, 142);
    const Color ink = Color::black();
    canvas.fillRect(keys, ground);
    if (numberPad_) {
        // Four rows of three flush keys parted by thin lines.
        const char* const labels[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "", "0", "⌫"};
        // Three keys parted by two 0.5 lines across the width. On a width of 375, each key is (375
        // − 1) / 3 ≈ 124.67. Each of the four rows has a line above it.
        const double line = 0.5;
        const double keyWidth = (keys.width() - 2 * line) / 3;
        const double keyHeight = (keys.height() - 4 * line) / 4;
        for (int i = 0; i < 12; ++i) {
            int row = i / 3, column = i % 3;
            Rect r(keys.x() + column * (keyWidth + line), keys.y() + line + row * (keyHeight + line), keyWidth,
                   keyHeight);
            // Positions 9 and 11 are painted in the ground colour, so the empty key and the delete
            // key show no cap.
            bool blank = i == 9 || i == 11;
            canvas.fillRect(r, blank ? ground : cap);
            platform::Font font = platform::Font::systemFont(i == 11 ? 22 : 26);
            double lineHeight = font.lineHeight();
            canvas.drawText(labels[i], Rect(r.x(), r.midY() - lineHeight / 2, r.width(), lineHeight), font, ink,
                            platform::TextAlignment::Center);
        }
        return;
    }
    double top = keys.y();
    const bool chinese = language_.rfind("zh", 0) == 0;
    if (chinese) {
        // The candidate strip above the keys.
        canvas.fillRect(Rect(keys.x(), top, keys.width(), 36), Color::rgb(235, 237, 240));
        canvas.fillRect(Rect(keys.x(), top + 35.5, keys.width(), 0.5), Color::rgb(190, 192, 196));
        top += 36;
    }
    const double w = keys.width();
    const double gap = 6;
    // Ten keys and eleven gaps span the width: on 375, (375 − 66) / 10 = 30.9.
    const double keyWidth = (w - gap * 11) / 10;
    const double rowHeight = 54;
    const double keyHeight = 42;
    auto key = [&](const Rect& r, const std::string& label, bool dark, double fontSize) {
        canvas.fillRoundedRect(Rect(r.x(), r.y() + 1, r.width(), r.height()), 5, shadow);
        canvas.fillRoundedRect(r, 5, dark ? darkCap : cap);
        if (!label.empty()) {
            platform::Font font = platform::Font::systemFont(fontSize);
            double lineHeight = font.lineHeight();
            canvas.drawText(label, Rect(r.x(), r.midY() - lineHeight / 2, r.width(), lineHeight), font, ink,
                            platform::TextAlignment::Center);
        }
    };
    const char* const rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    for (int row = 0; row < 3; ++row) {
        std::string letters = rows[row];
        double y = top + 11 + row * rowHeight;
        // Shorter rows are centred. Nine keys on 375 span 9 × 30.9 + 8 × 6 = 326.1, leaving 24.45
        // on each side.
        double rowWidth = letters.size() * keyWidth + (letters.size() - 1) * gap;
        double x = keys.x() + (w - rowWidth) / 2;
        for (char letter : letters) {
            key(Rect(x, y, keyWidth, keyHeight), std::string(1, letter), false, 22);
            x += keyWidth + gap;
        }
        if (row == 2) {
            // Shift and delete fill the third row's side margin less two gaps. Seven keys span
            // 252.3, so the margin is 61.35 and each side key is 49.35.
            double side = (w - rowWidth) / 2 - gap * 2;
            key(Rect(keys.x() + gap / 2 + 2, y, side, keyHeight), "⇧", true, 18);
            key(Rect(keys.maxX() - gap / 2 - 2 - side, y, side, keyHeight), "⌫", true, 18);
        }
    }
    double y = top + 11 + 3 * rowHeight;
    double small = keyWidth * 1.3;
    double returnWidth = keyWidth * 2.5;
    double x = keys.x() + gap / 2;
    key(Rect(x, y, small, keyHeight), "123", true, 15);
    x += small + gap;
    key(Rect(x, y, small, keyHeight), chinese ? "英" : "🌐", true, 15);
    x += small + gap;
    // Space takes what is left between the second small key and the return key, one gap from each.
    double spaceWidth = keys.maxX() - gap / 2 - returnWidth - gap - x;
    key(Rect(x, y, spaceWidth, keyHeight), chinese ? "空格" : "space", false, 15);
    key(Rect(keys.maxX() - gap / 2 - returnWidth, y, returnWidth, keyHeight), chinese ? "换行" : "return", true, 15);
}

}  // namespace ui
