// Draws the older discover menu's row icons into resources/images/: the user
// search, the recommendations, the circles, the moments and the events, each
// a 22 x 22 picture drawn from shapes on a round coloured ground; the
// magnifier of the search form's text row; and "114", the grey avatar a
// search result shows until its picture loads.
// Usage: make_discover_pictures [OUTPUT_FOLDER]   (default: the source tree's resources/images)

#include <string>

#include "platform/graphics/Canvas.h"
#include "tools/pictures/PictureFiles.h"

using namespace platform;
using pictures::writePng;

namespace {

bool writeIcon(const std::string& folder, const std::string& name, Color ground, const pictures::Drawing& draw)
{
    return writePng(folder, name, Size{22, 22}, [&](Canvas& canvas) {
        canvas.fillRoundedRect(Rect(1, 1, 20, 20), 6, ground);
        draw(canvas);
    });
}

void magnifier(Canvas& c, Rect ring, double width, Color color)
{
    c.strokeEllipse(ring, width, color);
    const double r = ring.width() / 2;
    const Point centre{ring.midX(), ring.midY()};
    c.strokeLine({centre.x + r * 0.72, centre.y + r * 0.72}, {centre.x + r * 1.5, centre.y + r * 1.5}, width + 0.4,
                 color);
}

const Color kWhite = Color::white();

}  // namespace

int main(int argc, char** argv)
{
    const std::string folder = pictures::outputFolder(argc, argv, "resources/images");
    bool ok = true;

    // Finding friends: a magnifier.
    ok &= writeIcon(folder, "pomar_searchfriend", Color::rgb(65, 189, 217),
                    [](Canvas& c) { magnifier(c, Rect(5.5, 5.5, 8, 8), 1.8, kWhite); });
    // Recommendations: a head with a star.
    ok &= writeIcon(folder, "pomar_recommend", Color::rgb(243, 165, 54), [](Canvas& c) {
        c.fillEllipse(Rect(6, 5, 6, 6), kWhite);
        c.fillRoundedRect(Rect(4, 12, 10, 6), 3, kWhite);
        c.fillPath(Path().moveTo({16, 9}).lineTo({17, 11.5}).lineTo({19, 11.5}).lineTo({17.4, 13}).lineTo({18, 15.5})
                       .lineTo({16, 14}).lineTo({14, 15.5}).lineTo({14.6, 13}).lineTo({13, 11.5}).lineTo({15, 11.5})
                       .close(),
                   kWhite);
    });
    // The circles: three rings.
    ok &= writeIcon(folder, "pomar_community", Color::rgb(76, 218, 185), [](Canvas& c) {
        c.strokeEllipse(Rect(5, 5, 7, 7), 1.4, kWhite);
        c.strokeEllipse(Rect(10, 5, 7, 7), 1.4, kWhite);
        c.strokeEllipse(Rect(7.5, 10, 7, 7), 1.4, kWhite);
    });
    // Moments: a camera.
    ok &= writeIcon(folder, "pomar_publish", Color::rgb(240, 110, 130), [](Canvas& c) {
        c.fillRoundedRect(Rect(5, 8, 12, 8.5), 1.5, kWhite);
        c.fillRect(Rect(8.5, 6, 5, 2.5), kWhite);
        c.fillEllipse(Rect(8.5, 9.5, 5, 5), Color::rgb(240, 110, 130));
    });
    // Events: a flag.
    ok &= writeIcon(folder, "pomar_event", Color::rgb(150, 120, 220), [](Canvas& c) {
        c.fillRect(Rect(6.5, 5, 1.5, 12.5), kWhite);
        c.fillPath(Path().moveTo({8, 5.5}).lineTo({16.5, 8}).lineTo({8, 11}).close(), kWhite);
    });
    // The search form's text row: a grey magnifier on nothing.
    ok &= writePng(folder, "pomar_searchfriend_search", Size{22, 22},
                   [](Canvas& c) { magnifier(c, Rect(4, 4, 10, 10), 1.8, Color::rgb(160, 160, 165)); });
    // A result's avatar before its picture: a grey head on light grey.
    ok &= writePng(folder, "114", Size{50, 50}, [](Canvas& c) {
        c.fillRect(Rect(0, 0, 50, 50), Color::rgb(225, 226, 230));
        c.fillEllipse(Rect(17, 10, 16, 16), Color::rgb(175, 178, 186));
        c.fillEllipse(Rect(9, 29, 32, 26), Color::rgb(175, 178, 186));
    });
    return ok ? 0 : 1;
}
