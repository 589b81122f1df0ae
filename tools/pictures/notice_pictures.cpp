// Draws the forum notices' pictures into resources/images/: the stretchable
// quote background behind the text a notice replied to (a light rounded box
// with a small tip on its top edge).
// Usage: make_notice_pictures [SOURCE_FOLDER]   (default: the source tree)

#include <string>

#include "platform/graphics/Canvas.h"
#include "tools/pictures/PictureFiles.h"

using namespace platform;

int main(int argc, char** argv)
{
    const std::string images = pictures::outputFolder(argc, argv) + "/resources/images";
    // 60 × 60 points: the 25-point caps keep the corners and the tip at x 14..24.
    const bool ok = pictures::writePng(images, "pomar_recomment_notice_bg", {60, 60}, [](Canvas& c) {
        const Color fill = Color::rgb(244, 244, 244);
        const Color edge = Color::rgb(224, 224, 224);
        Path tip;
        tip.moveTo({14, 7}).lineTo({19, 1}).lineTo({24, 7}).close();
        c.fillRoundedRect(Rect(1, 6, 58, 53), 4, fill);
        c.strokeRoundedRect(Rect(1, 6, 58, 53), 4, 1, edge);
        c.fillPath(tip, fill);
        c.strokeLine({14, 6.5}, {19, 1}, 1, edge);
        c.strokeLine({19, 1}, {24, 6.5}, 1, edge);
    });
    return ok ? 0 : 1;
}
