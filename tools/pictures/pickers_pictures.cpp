// Draws the label picker's picture into resources/images/: the delete mark
// on a selected label ("profile_label_delete"), a grey disc with a white
// cross, drawn here from shapes.
// Usage: make_pickers_pictures [OUTPUT_FOLDER]   (default: the source tree's resources/images)

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/graphics/Canvas.h"

using namespace platform;

int main(int argc, char** argv)
{
#ifdef LUNAVY_SOURCE_DIR
    std::string folder = std::string(LUNAVY_SOURCE_DIR) + "/resources/images";
#else
    std::string folder = "resources/images";
#endif
    if (argc > 1) {
        folder = argv[1];
    }
    std::filesystem::create_directories(folder);
    // 30 x 30 points; the mark sits in the middle 16 points, so that the
    // corner of the label chip it overlaps stays readable.
    Canvas canvas(Size(30, 30), 2);
    canvas.fillEllipse(Rect(7, 7, 16, 16), Color::rgb(120, 120, 120, 0.85));
    canvas.strokeEllipse(Rect(7, 7, 16, 16), 1, Color::white());
    canvas.strokeLine({11.5, 11.5}, {18.5, 18.5}, 1.6, Color::white());
    canvas.strokeLine({18.5, 11.5}, {11.5, 18.5}, 1.6, Color::white());
    const std::string path = folder + "/profile_label_delete@2x.png";
    if (!canvas.writePng(path)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("%s\n", path.c_str());
    return 0;
}
