/*
 * Keeps a member's name within a given width in one of two ways. For a label of its own, it sizes
 * a one-line label that cuts its tail. For a name inside other text, it builds a shortened string
 * itself, using a binary search over heads made of whole characters.
 */
#include "foundation/controls/NameLabel.h"

#include <algorithm>
#include <vector>

#include "platform/graphics/ComposedCharacters.h"
#include "platform/graphics/TextMeasure.h"

double placeNameLabel(ui::Label& label, ui::Point origin, double height, double room)
{
    label.setNumberOfLines(1);
    label.setLineBreakMode(platform::LineBreakMode::TruncateTail);
    const double natural = label.sizeThatFits({0, height}).width;
    // Negative room counts as zero, so the width stays between 0 and the room. A name 200 points
    // wide with 120 points of room gets 120, and the label cuts the rest.
    const double width = std::clamp(natural, 0.0, std::max(0.0, room));
    label.setFrame(ui::Rect(origin.x, origin.y, width, height));
    return width;
}

namespace {

double lineWidth(const std::string& text, const platform::Font& font)
{
    return platform::sizeThatFits(text, font, {0, 0}, 1).width;
}

}  // namespace

std::string nameFittingWidth(const std::string& name, const platform::Font& font, double room)
{
    if (name.empty() || lineWidth(name, font) <= room) {
        return name;
    }
    static const std::string kEllipsis = "…";
    // The byte ends of the name's whole characters, shortest head first.
    std::vector<std::string> heads;
    // Each step drops one composed character, so no head splits a multi-byte character. The full
    // name is included as a head; the empty string is not.
    for (std::string rest = name; !rest.empty(); rest = platform::dropLastComposedCharacter(rest)) {
        heads.push_back(rest);
    }
    std::reverse(heads.begin(), heads.end());
    // The longest head that fits with the ellipsis (widths grow with the head).
    size_t low = 0, high = heads.size();
    while (low < high) {
        const size_t mid = (low + high) / 2;
        if (lineWidth(heads[mid] + kEllipsis, font) <= room) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    // `low` counts the heads that fit. A `low` of 0 means even the one-character head plus "…" is
    // too wide, so only the ellipsis is returned.
    return low == 0 ? kEllipsis : heads[low - 1] + kEllipsis;
}
