/*
 * Shows the placeholder as the view's own text in the placeholder colour. finishEditing puts it in
 * when the view is empty, and startEditing takes it out; the platform's begin- and end-editing
 * notes for this view drive both. Whether the placeholder shows is judged by both text and colour,
 * so text() returns an empty string rather than the placeholder. contentColor_ keeps the colour to
 * bring back once the placeholder goes.
 */
#include "foundation/input/EMTextView.h"

EMTextView::EMTextView(ui::Rect frame) : TextView(frame)
{
    TextView::setTextColor(contentColor_);
    auto& center = platform::NotificationCenter::defaultCenter();
    // The center posts notes for every text view, so this filter keeps only notes whose object, a
    // ui::View* held in a std::any, is this view.
    auto mine = [this](const platform::Notification& note) {
        const auto* sender = std::any_cast<ui::View*>(&note.object);
        return sender && *sender == static_cast<ui::View*>(this);
    };
    beginToken_ = center.observe(this, ui::kTextViewTextDidBeginEditingNotification,
                                 [this, mine](const platform::Notification& note) {
                                     if (mine(note)) {
                                         startEditing();
                                     }
                                 });
    endToken_ = center.observe(this, ui::kTextViewTextDidEndEditingNotification,
                               [this, mine](const platform::Notification& note) {
                                   if (mine(note)) {
                                       finishEditing();
                                   }
                               });
}

bool EMTextView::isShowingPlaceholder() const
{
    // Both must match, so a member who types the placeholder's words in the content colour still
    // has real text.
    return TextView::text() == placeholder_ && textColor() == placeholderColor_;
}

std::string EMTextView::text() const
{
    return isShowingPlaceholder() ? std::string() : TextView::text();
}

void EMTextView::setText(const std::string& text)
{
    if (text.empty()) {
        return;
    }
    // The placeholder colour may still be on, so the content colour goes back first.
    TextView::setTextColor(contentColor_);
    TextView::setText(text);
}

void EMTextView::setTextColor(const platform::Color& color)
{
    TextView::setTextColor(color);
    // Kept so that startEditing and finishEditing can bring it back after the placeholder colour.
    contentColor_ = color;
}

void EMTextView::setPlaceholder(const std::string& placeholder)
{
    placeholder_ = placeholder;
    // An empty view shows the new placeholder at once; a view with text only gets its content
    // colour back.
    finishEditing();
}

void EMTextView::startEditing()
{
    editing_ = true;
    if (isShowingPlaceholder()) {
        TextView::setTextColor(contentColor_);
        TextView::setText("");
    }
}

void EMTextView::finishEditing()
{
    editing_ = false;
    if (!TextView::text().empty()) {
        TextView::setTextColor(contentColor_);
    } else {
        TextView::setTextColor(placeholderColor_);
        TextView::setText(placeholder_);
    }
}
