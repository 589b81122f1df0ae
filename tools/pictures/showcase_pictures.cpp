// Draws the pictures of the impression showcase's header and card into
// resources/images/: the header's theme picture (the card's buttons are the
// neighbour list's, drawn by make_impression_pictures). Everything is drawn
// here from shapes and gradients.
// Usage: make_showcase_pictures [OUTPUT_FOLDER]   (default: the source tree's resources/images)

#include <string>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"
#include "tools/pictures/PictureFiles.h"

using namespace platform;
using pictures::writePng;

int main(int argc, char** argv)
{
    const std::string images = pictures::outputFolder(argc, argv, "resources/images");
    bool ok = true;
    // The header's theme: an evening sky over roofs with lit windows.
    ok &= writePng(images, "home_bg", {375, 205}, [](Canvas& c) {
        c.fillLinearGradient(Rect(0, 0, 375, 205), {0, 0}, Color::rgb(46, 64, 122), {0, 205}, Color::rgb(240, 160, 130));
        c.fillEllipse(Rect(290, 30, 44, 44), Color::rgb(255, 240, 200, 0.9));
        const double roofs[][4] = {{0, 130, 70, 75}, {60, 110, 60, 95}, {115, 140, 80, 65},
                                   {190, 100, 55, 105}, {240, 125, 70, 80}, {305, 115, 70, 90}};
        for (const auto& r : roofs) {
            c.fillRect(Rect(r[0], r[1], r[2], r[3]), Color::rgb(40, 40, 70));
            for (double y = r[1] + 10; y < 195; y += 18) {
                for (double x = r[0] + 8; x < r[0] + r[2] - 8; x += 16) {
                    if (int(x + y) % 3 != 0) {
                        c.fillRect(Rect(x, y, 6, 8), Color::rgb(255, 214, 120, 0.85));
                    }
                }
            }
        }
    });
    return ok ? 0 : 1;
}
