// Draws the label picker's picture into resources/images/: the delete mark
// on a selected label ("profile_label_delete"), a grey disc with a white
// cross, drawn here from shapes.
// Usage: make_pickers_pictures [OUTPUT_FOLDER]   (default: the source tree's resources/images)

#include <string>

#include "platform/graphics/Canvas.h"
#include "tools/pictures/PictureFiles.h"

using namespace platform;

int main(int argc, char** argv)
{
    const std::string folder = pictures::outputFolder(argc, argv, "resources/images");
    // 30 x 30 points; the mark sits in the middle 16 points, so that the
    // corner of the label chip it overlaps stays readable.
    const bool ok = pictures::writePng(folder, "profile_label_delete", Size{30, 30}, [](Canvas& canvas) {
        canvas.fillEllipse(Rect(7, 7, 16, 16), Color::rgb(120, 120, 120, 0.85));
        canvas.strokeEllipse(Rect(7, 7, 16, 16), 1, Color::white());
        canvas.strokeLine({11.5, 11.5}, {18.5, 18.5}, 1.6, Color::white());
        canvas.strokeLine({18.5, 11.5}, {11.5, 18.5}, 1.6, Color::white());
    });
    return ok ? 0 : 1;
}
