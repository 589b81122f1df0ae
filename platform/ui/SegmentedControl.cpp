/*
 * Keeps a vector of segments, each with a title, optional image, enabled flag and a Label subview,
 * plus the selected index, which is kNoSegment when none is selected. Inserting, removing,
 * retitling and selecting adjust the vector and index and then call refresh, which sets each
 * label's text, font and colour from the per-state attributes and adds the labels as subviews.
 * Layout, drawing and taps all split the bounds into equal-width columns, one per segment. A tap
 * maps its x position to a column and goes through userSelectSegment, which ignores disabled
 * segments, sends value-changed and, when momentary, clears the selection again.
 */
#include "platform/ui/SegmentedControl.h"

#include <algorithm>

#include "platform/graphics/Canvas.h"

namespace ui {

SegmentedControl::SegmentedControl(std::vector<std::string> titles) : Control(Rect())
{
    for (auto& t : titles) {
        Segment s;
        s.title = t;
        s.label = std::make_shared<Label>();
        s.label->setTextAlignment(TextAlignment::Center);
        s.label->setFont(platform::Font::systemFont(13));
        segments_.push_back(std::move(s));
    }
    // The constructor does not call refresh, so the labels carry no text yet when measured;
    // layoutSubviews later attaches them and sets their text.
    Size fit = sizeThatFits({});
    setFrame(Rect({0, 0}, fit));
}

void SegmentedControl::insertSegment(const std::string& title, size_t index, bool animated)
{
    Segment s;
    s.title = title;
    s.label = std::make_shared<Label>();
    s.label->setTextAlignment(TextAlignment::Center);
    s.label->setFont(platform::Font::systemFont(13));
    // An index past the end appends.
    index = std::min(index, segments_.size());
    segments_.insert(segments_.begin() + std::ptrdiff_t(index), std::move(s));
    // A selection at or after the insertion point moves right with its segment. Example: selected
    // 2, insert at 1, selected becomes 3; kNoSegment stays -1.
    if (selected_ >= int(index)) {
        ++selected_;
    }
    refresh();
}

void SegmentedControl::insertSegment(platform::ImagePtr image, size_t index, bool animated)
{
    insertSegment(std::string(), index, animated);
    // The same clamp as in the title overload finds the new segment; the vector is non-empty after
    // insertion, so size() - 1 cannot wrap.
    segments_[std::min(index, segments_.size() - 1)].image = std::move(image);
}

void SegmentedControl::removeSegment(size_t index, bool animated)
{
    if (index >= segments_.size()) {
        return;
    }
    // The label leaves the view before its segment is erased, so no label is left behind.
    segments_[index].label->removeFromSuperview();
    segments_.erase(segments_.begin() + std::ptrdiff_t(index));
    // Removing the selected segment clears the selection; removing an earlier one shifts it down.
    // Example: selected 3, remove 1, selected becomes 2.
    if (selected_ == int(index)) {
        selected_ = kNoSegment;
    } else if (selected_ > int(index)) {
        --selected_;
    }
    refresh();
}

void SegmentedControl::removeAllSegments()
{
    for (auto& s : segments_) {
        s.label->removeFromSuperview();
    }
    segments_.clear();
    selected_ = kNoSegment;
}

void SegmentedControl::setTitle(const std::string& title, size_t segment)
{
    if (segment < segments_.size()) {
        segments_[segment].title = title;
        refresh();
    }
}

std::string SegmentedControl::titleForSegment(size_t segment) const
{
    return segment < segments_.size() ? segments_[segment].title : std::string();
}

void SegmentedControl::setImage(platform::ImagePtr image, size_t segment)
{
    if (segment < segments_.size()) {
        segments_[segment].image = std::move(image);
    }
}

void SegmentedControl::setEnabled(bool enabled, size_t segment)
{
    if (segment < segments_.size()) {
        segments_[segment].enabled = enabled;
    }
}

bool SegmentedControl::isEnabledForSegment(size_t segment) const
{
    return segment < segments_.size() && segments_[segment].enabled;
}

void SegmentedControl::setSelectedSegmentIndex(int index)
{
    // Any index out of range, negatives included, clears the selection instead of being kept.
    selected_ = index >= 0 && size_t(index) < segments_.size() ? index : kNoSegment;
    refresh();
}

void SegmentedControl::setTitleTextAttributes(const TextAttributes& attributes, ControlState state)
{
    attributes_[state] = attributes;
    refresh();
}

void SegmentedControl::userSelectSegment(int index)
{
    // Out-of-range or disabled segments are ignored and no event is sent.
    if (index < 0 || size_t(index) >= segments_.size() || !segments_[size_t(index)].enabled) {
        return;
    }
    selected_ = index;
    refresh();
    sendActionsForControlEvents(ControlEventValueChanged);
    // Targets run while the tapped segment is still selected, so they can read its index; only
    // then is it cleared.
    if (momentary_) {
        selected_ = kNoSegment;
        refresh();
    }
}

void SegmentedControl::tappedInside(Point location)
{
    if (segments_.empty()) {
        return;
    }
    double w = bounds().width() / double(segments_.size());
    // Example: width 300 with 3 segments gives w = 100, and a tap at x = 250 selects 2. Taps left
    // or right of the bounds clamp to the first or last segment; max(1, w) avoids dividing by zero
    // on a zero width.
    int index = std::clamp(int(location.x / std::max(1.0, w)), 0, int(segments_.size()) - 1);
    userSelectSegment(index);
}

void SegmentedControl::refresh()
{
    // Labels are added as subviews only when sharedView returns a pointer; otherwise
    // layoutSubviews attaches them later.
    auto self = sharedView();
    for (size_t i = 0; i < segments_.size(); ++i) {
        auto& s = segments_[i];
        bool selected = int(i) == selected_;
        unsigned state = selected ? ControlStateSelected : ControlStateNormal;
        TextAttributes a;
        // Normal attributes apply first and the state's attributes then override font and colour
        // separately; for an unselected segment the same entry is simply applied twice.
        for (unsigned st : {unsigned(ControlStateNormal), state}) {
            if (auto it = attributes_.find(st); it != attributes_.end()) {
                if (it->second.font) {
                    a.font = it->second.font;
                }
                if (it->second.color) {
                    a.color = it->second.color;
                }
            }
        }
        s.label->setText(s.title);
        if (a.font) {
            s.label->setFont(*a.font);
        }
        // Without a set colour, a selected label is white over the tint fill that draw paints, and
        // other labels use the tint.
        s.label->setTextColor(a.color.value_or(selected ? Color::white() : tintColor()));
        if (self && s.label->superview() != this) {
            addSubview(s.label);
        }
    }
    setNeedsLayout();
}

Size SegmentedControl::sizeThatFits(Size size) const
{
    double w = 0;
    for (const auto& s : segments_) {
        // Each segment gets the widest label plus 20, at least 44. Example: labels 30 and 60 wide
        // with 3 segments gives w = 80 and a size of 240x29.
        w = std::max(w, s.label->sizeThatFits({0, 0}).width + 20);
    }
    return {std::max(w, 44.0) * double(segments_.size()), 29};
}

void SegmentedControl::layoutSubviews()
{

    // Labels that are not subviews yet, such as those built in the constructor, are attached and
    // given their text by refresh before their frames are set.
    if (!segments_.empty() && segments_.front().label->superview() != this) {
        refresh();
    }
    double w = segments_.empty() ? 0 : bounds().width() / double(segments_.size());
    for (size_t i = 0; i < segments_.size(); ++i) {
        segments_[i].label->setFrame(Rect(w * double(i), 0, w, bounds().height()));
    }
}

std::string SegmentedControl::dumpDetails() const
{
    std::string d = Control::dumpDetails();
    // The space is added only when the base details are non-empty.
    return d + (d.empty() ? "" : " ") + "selected=" + std::to_string(selected_);
}

void SegmentedControl::draw(platform::Canvas& canvas)
{
    Rect b = bounds();
    Color tint = tintColor();
    canvas.strokeRoundedRect(b, 4, 1, tint);
    if (segments_.empty()) {
        return;
    }
    // Dividers go at the left edge of every segment but the first, so the outline supplies the
    // outer edges.
    double w = b.width() / double(segments_.size());
    for (size_t i = 0; i < segments_.size(); ++i) {
        if (int(i) == selected_) {
            canvas.fillRect(Rect(w * double(i), 0, w, b.height()), tint);
        }
        if (i > 0) {
            canvas.strokeLine({w * double(i), 0}, {w * double(i), b.height()}, 1, tint);
        }
    }
}

}  // namespace ui
