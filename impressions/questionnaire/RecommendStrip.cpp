/*
 * Fills a horizontal scroll strip with one avatar per recommended member. Each avatar has a tagged
 * button over it. It also maps a tapped button's tag back to that member's number. The caller
 * keeps the member list: layout only draws it, and pomarForTag must be given the same list to read
 * a tag.
 */
#include "impressions/questionnaire/RecommendStrip.h"

#include "foundation/controls/ImageViewRemote.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

namespace recommend_strip {

void layout(ui::ScrollView& strip, const std::vector<RecommendModelPtr>& members,
            const std::function<void(ui::Control& button)>& tapped)
{
    // Clearing first lets a second call replace the strip instead of adding to it.
    strip.removeAllSubviews();
    const auto placeholder = platform::Image::named(kPlaceholder);
    for (size_t i = 0; i < members.size(); ++i) {
        const ui::Rect frame(kPitch * double(i), 0, kAvatarSize, kAvatarSize);
        auto avatar = std::make_shared<ui::ImageView>(frame);
        // A null member gets an empty address, and the placeholder image is passed either way.
        image_view_remote::TvSetImageWithUrl(avatar, members[i] ? members[i]->userImg : std::string(), placeholder);
        avatar->setCornerRadius(kCornerRadius);
        avatar->setClipsToBounds(true);
        strip.addSubview(avatar);

        auto button = ui::Button::create(ui::ButtonType::Custom, frame);
        button->setBackgroundColor(platform::Color::rgb(81, 39, 2, 0.4));
        // Tags start at 1, so the third avatar's button carries 3 and pomarForTag reads
        // members[2].
        button->setTag(int(i) + 1);
        button->setCornerRadius(kCornerRadius);
        button->setClipsToBounds(true);
        // With an empty callback the buttons are drawn but react to nothing.
        if (tapped) {
            button->addTarget(tapped, ui::ControlEventTouchUpInside);
        }
        strip.addSubview(button);
    }
    // Four members give a content 300 points wide, one pitch each, so the last avatar ends 10
    // points before the content edge.
    strip.setContentSize(ui::Size{kPitch * double(members.size()), strip.frame().height()});
}

std::optional<std::string> pomarForTag(const std::vector<RecommendModelPtr>& members, int tag)
{
    // Rejects tags below 1, tags past the list, and slots holding a null member.
    if (tag < 1 || size_t(tag) > members.size() || !members[size_t(tag - 1)]) {
        return std::nullopt;
    }
    const std::string& pomar = members[size_t(tag - 1)]->pomar;
    // An empty member number counts as none, so callers never open a profile with an empty number.
    if (pomar.empty()) {
        return std::nullopt;
    }
    return pomar;
}

}  // namespace recommend_strip
