// Draws the news lists' pictures into resources/images/: the tag pictures of
// the headline kinds (a rounded badge with one character) and the quote mark
// of the article cards. Every picture is drawn here.
// Usage: make_columns_pictures [SOURCE_FOLDER]   (default: the source tree)

#include <string>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "tools/pictures/PictureFiles.h"

using namespace platform;
using pictures::writePng;

namespace {

struct Tag {
    const char* name;
    const char* mark;
    Color color;
};

const Tag kTags[] = {
    {"Local_News", "本", Color::rgb(86, 208, 235)},     {"Social_News", "社", Color::rgb(98, 186, 120)},
    {"gossip_News", "趣", Color::rgb(245, 166, 35)},    {"BuildKnown_News", "知", Color::rgb(150, 120, 220)},
    {"Hot_News", "热", Color::rgb(240, 80, 90)},
};

}  // namespace

int main(int argc, char** argv)
{
    const std::string images = pictures::outputFolder(argc, argv) + "/resources/images";
    bool ok = true;
    for (const auto& tag : kTags) {
        ok &= writePng(images, tag.name, {20, 20}, [&](Canvas& c) {
            c.fillRoundedRect(Rect(0, 0, 20, 20), 4, tag.color);
            c.drawText(tag.mark, Rect(0, 2, 20, 16), Font::boldSystemFont(12), Color::white(), TextAlignment::Center);
        });
    }
    // The quote mark: two filled commas.
    ok &= writePng(images, "community_quote", {20, 20}, [&](Canvas& c) {
        const Color mark = Color::rgb(248, 215, 28);
        for (double x : {3.0, 11.0}) {
            c.fillEllipse(Rect(x, 4, 7, 7), mark);
            Path tail;
            tail.moveTo({x + 7, 7.5}).lineTo({x + 5, 15}).lineTo({x + 1.5, 10});
            c.fillPath(tail, mark);
        }
    });
    return ok ? 0 : 1;
}
