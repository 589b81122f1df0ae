// Draws the member profile page's pictures into resources/images/: the
// follow and message icons of the bottom bar (normal and pressed) and the
// sample picture of the dormant member header cell. Every picture is drawn
// here from shapes.
// Usage: make_member_pictures [OUTPUT_FOLDER]   (default: the source tree's resources/images)

#include <string>

#include "platform/graphics/Canvas.h"
#include "tools/pictures/PictureFiles.h"

using namespace platform;
using pictures::writePng;

namespace {

// A person with a plus beside it, 20 x 20.
void followIcon(Canvas& c, Color color)
{
    c.fillEllipse(Rect(3, 2, 8, 8), color);
    c.fillPath(Path().moveTo({0, 19}).lineTo({1.5, 13}).lineTo({12.5, 13}).lineTo({14, 19}).close(), color);
    c.strokeLine({16, 6}, {16, 14}, 2, color);
    c.strokeLine({12, 10}, {20, 10}, 2, color);
}

// A speech bubble with three dots, 20 x 20.
void messageIcon(Canvas& c, Color color)
{
    c.fillRoundedRect(Rect(1, 2, 18, 13), 4, color);
    c.fillPath(Path().moveTo({5, 14}).lineTo({5, 19}).lineTo({10, 14}).close(), color);
    for (int i = 0; i < 3; ++i) {
        c.fillEllipse(Rect(5 + i * 4, 7.5, 2.5, 2.5), Color::white());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string folder = pictures::outputFolder(argc, argv, "resources/images");
    const Color yellow = Color::rgb(248, 200, 28);
    const Color pressed = Color::rgb(200, 150, 10);
    bool ok = true;
    ok &= writePng(folder, "profile_others_add", {20, 20}, [&](Canvas& c) { followIcon(c, yellow); });
    ok &= writePng(folder, "profile_others_add_pressed", {20, 20}, [&](Canvas& c) { followIcon(c, pressed); });
    ok &= writePng(folder, "profile_others_msg", {20, 20}, [&](Canvas& c) { messageIcon(c, yellow); });
    // The pressed picture's name has three s.
    ok &= writePng(folder, "profile_others_msg_presssed", {20, 20}, [&](Canvas& c) { messageIcon(c, pressed); });
    // The header cell's sample picture: a flame on a warm ground, 70 x 70.
    ok &= writePng(folder, "huo", {70, 70}, [](Canvas& c) {
        c.fillRect(Rect(0, 0, 70, 70), Color::rgb(255, 236, 200));
        Path flame;
        flame.moveTo({35, 10}).lineTo({50, 34}).lineTo({48, 52}).lineTo({35, 60}).lineTo({22, 52}).lineTo({20, 34}).close();
        c.fillPath(flame, Color::rgb(245, 120, 40));
        c.fillEllipse(Rect(28, 38, 14, 18), Color::rgb(255, 210, 80));
    });
    return ok ? 0 : 1;
}
