// Draws the forum notices' pictures into resources/images/: the stretchable
// quote background behind the text a notice replied to (a light rounded box
// with a small tip on its top edge).
// Usage: make_notice_pictures [SOURCE_FOLDER]   (default: the source tree)

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/graphics/Canvas.h"

using namespace platform;

int main(int argc, char** argv)
{
#ifdef LUNAVY_SOURCE_DIR
    std::string source = LUNAVY_SOURCE_DIR;
#else
    std::string source = ".";
#endif
    if (argc > 1) {
        source = argv[1];
    }
    const std::string images = source + "/resources/images/";
    std::filesystem::create_directories(images);

    // 60 × 60 points: the 25-point caps keep the corners and the tip at x 14..24.
    Canvas c({60, 60}, 2);
    const Color fill = Color::rgb(244, 244, 244);
    const Color edge = Color::rgb(224, 224, 224);
    Path tip;
    tip.moveTo({14, 7}).lineTo({19, 1}).lineTo({24, 7}).close();
    c.fillRoundedRect(Rect(1, 6, 58, 53), 4, fill);
    c.strokeRoundedRect(Rect(1, 6, 58, 53), 4, 1, edge);
    c.fillPath(tip, fill);
    c.strokeLine({14, 6.5}, {19, 1}, 1, edge);
    c.strokeLine({19, 1}, {24, 6.5}, 1, edge);
    const std::string path = images + "pomar_recomment_notice_bg@2x.png";
    if (!c.writePng(path)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("%s\n", path.c_str());
    return 0;
}
