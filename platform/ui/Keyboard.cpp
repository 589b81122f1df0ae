#include "platform/ui/Keyboard.h"

#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

platform::Json rectJson(const Rect& r)
{
    return platform::Json{{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}};
}

}  // namespace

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
    static Keyboard keyboard;
    return keyboard;
}

double Keyboard::height() const
{
    return (language_.rfind("zh", 0) == 0 ? 252.0 : 216.0) + accessoryHeight_;
}

Rect Keyboard::shownFrame() const
{
    Rect s = Screen::bounds();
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

void Keyboard::setInputLanguage(const std::string& language)
{
    if (language == language_) {
        return;
    }
    Rect before = frame();
    language_ = language;
    platform::NotificationCenter::defaultCenter().post(kTextInputCurrentInputModeDidChangeNotification);
    if (visible_) {
        post(kKeyboardWillShowNotification, kKeyboardDidShowNotification, before, shownFrame());
    }
}

void Keyboard::show()
{
    Rect begin = visible_ ? shownFrame() : hiddenFrame();
    visible_ = true;
    post(kKeyboardWillShowNotification, kKeyboardDidShowNotification, begin, shownFrame());
}

void Keyboard::hide()
{
    if (!visible_ || handOver_ > 0) {
        return;
    }
    visible_ = false;
    post(kKeyboardWillHideNotification, kKeyboardDidHideNotification, shownFrame(), hiddenFrame());
}

void Keyboard::reset()
{
    visible_ = false;
    accessoryHeight_ = 0;
    language_ = "en-US";
    handOver_ = 0;
    inFlight_.reset();
}

void Keyboard::post(const std::string& willName, const std::string& didName, Rect begin, Rect end)
{
    auto info = std::make_shared<platform::Json>(platform::Json::object());
    (*info)[kKeyboardFrameBeginUserInfoKey] = rectJson(begin);
    (*info)[kKeyboardFrameEndUserInfoKey] = rectJson(end);
    (*info)[kKeyboardAnimationDurationUserInfoKey] = kAnimationDuration;
    (*info)[kKeyboardAnimationCurveUserInfoKey] = kAnimationCurve;
    auto& center = platform::NotificationCenter::defaultCenter();
    center.post(kKeyboardWillChangeFrameNotification, {}, info);
    center.post(willName, {}, info);
    auto token = beginInFlight(platform::RunLoop::main().now() + kAnimationDuration);
    platform::RunLoop::main().postDelayed(kAnimationDuration, [info, didName, token] {
        auto& center = platform::NotificationCenter::defaultCenter();
        center.post(kKeyboardDidChangeFrameNotification, {}, info);
        center.post(didName, {}, info);
    });
}

}  // namespace ui
