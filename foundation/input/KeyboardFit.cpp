#include "foundation/input/KeyboardFit.h"

#include <algorithm>

#include "platform/core/RunLoop.h"
#include "platform/ui/Control.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyboardAvoider.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"

namespace {

// A view's frame in screen points.
ui::Rect onScreen(const ui::View& view)
{
    const ui::Rect r = view.convertRectToView(view.bounds(), nullptr);
    const ui::Rect w = view.window() ? view.window()->frame() : ui::Rect();
    return r.offsetBy(w.x(), w.y());
}

bool isInside(const ui::View* view, const ui::View& ancestor)
{
    for (; view; view = view->superview()) {
        if (view == &ancestor) {
            return true;
        }
    }
    return false;
}

// What of `input` must stay in view at the form's top: a one-line input
// whole; of a text of several lines, the line typed in, its text's last line
// as far as it lies within the box.
ui::Rect typedPart(const ui::View& input)
{
    const ui::Rect whole = onScreen(input);
    const auto* text = dynamic_cast<const ui::TextView*>(&input);
    if (!text) {
        return whole;
    }
    const double line = text->font().lineHeight();
    const double height = text->bounds().height();
    const double end = text->sizeThatFits({text->bounds().width(), 0}).height - text->textContainerInset().bottom -
                       text->contentOffset().y;
    const double bottom = std::clamp(end, std::min(line, height), height);
    const double top = std::max(0.0, bottom - line);
    return ui::Rect(whole.x(), whole.y() + top, whole.width(), bottom - top);
}

// How far down the form reaches in its content: its content's end, or a
// control laid on it below its rows (such as the button that sends it).
double formFoot(const ui::ScrollView& form)
{
    double foot = form.contentSize().height;
    for (const auto& part : form.subviews()) {
        if (dynamic_cast<const ui::Control*>(part.get()) && !part->isHidden()) {
            foot = std::max(foot, part->frame().maxY());
        }
    }
    return foot;
}

}  // namespace

void KeyboardFit::attach(ui::ViewController& screen, const std::shared_ptr<ui::ScrollView>& form, Target target)
{
    form_ = form;
    target_ = std::move(target);
    ui::KeyboardAvoider::shared().disableDistanceHandling(screen.className());
    auto& center = platform::NotificationCenter::defaultCenter();
    // As the keyboard starts to come, once every observer has answered (the
    // bar shows by then): the form is in place with the keyboard. Again once
    // it is up, and as a text grows line by line.
    showingObserver_ =
        center.observe(this, ui::kKeyboardWillShowNotification, [this](const platform::Notification&) {
            platform::RunLoop::main().post(std::weak_ptr<int>(lifetime_), [this] { fit(); });
        });
    shownObserver_ =
        center.observe(this, ui::kKeyboardDidShowNotification, [this](const platform::Notification&) { fit(); });
    typedObserver_ = center.observe(this, ui::kTextViewTextDidChangeNotification,
                                    [this](const platform::Notification&) { fit(); });
    goneObserver_ =
        center.observe(this, ui::kKeyboardWillHideNotification, [this](const platform::Notification&) { gone(); });
}

void KeyboardFit::fit()
{
    auto form = form_.lock();
    auto* input = dynamic_cast<ui::View*>(ui::Responder::currentFirstResponder());
    if (!form || !form->window() || !input || !isInside(input, *form) || !ui::Keyboard::shared().isVisible()) {
        return;
    }
    restore();
    // The top of what covers the page: the keyboard, or the bar on it.
    const double coverTop = ui::KeyboardAvoider::shared().coveredFrom();
    // The form ends where the bar begins: nothing of it shows through the bar.
    const ui::Rect table = onScreen(*form);
    const double covered = std::max(0.0, table.maxY() - coverTop);
    if (covered > 0) {
        cut_ = covered;
        ui::Rect frame = form->frame();
        frame.size.height -= covered;
        form->setFrame(frame);
    }
    const double visibleBottom = std::min(table.maxY(), coverTop);
    double lowest = onScreen(*input).maxY();
    if (ui::View* next = target_ ? target_(*input) : nullptr; next && next->window() && !next->isHidden()) {
        lowest = std::max(lowest, onScreen(*next).maxY());
    }
    double shift = lowest + kAboveTheBar - visibleBottom;
    // Never so far that what is typed in goes above the form's top.
    shift = std::min(shift, typedPart(*input).minY() - table.minY());
    ui::Point offset = form->contentOffset();
    offset.y += std::max(0.0, shift);
    // Room to scroll that far, however short the form's content, and to
    // scroll its foot above the bar: all of it stays in the member's reach.
    ui::EdgeInsets inset = form->contentInset();
    const double reach = std::max(offset.y + form->frame().height(), formFoot(*form) + kAboveTheBar);
    inset_ = std::max(0.0, reach - form->contentSize().height - inset.bottom);
    inset.bottom += inset_;
    form->setContentInset(inset);
    form->setContentOffset(form->clampedContentOffset(offset), false);
}

void KeyboardFit::gone()
{
    auto form = form_.lock();
    if (!form) {
        return;
    }
    restore();
    form->setContentOffset(form->clampedContentOffset(form->contentOffset()), false);
}

void KeyboardFit::restore()
{
    auto form = form_.lock();
    if (!form) {
        return;
    }
    if (inset_ > 0) {
        ui::EdgeInsets inset = form->contentInset();
        inset.bottom -= inset_;
        inset_ = 0;
        form->setContentInset(inset);
    }
    if (cut_ > 0) {
        ui::Rect frame = form->frame();
        frame.size.height += cut_;
        cut_ = 0;
        form->setFrame(frame);
    }
}
