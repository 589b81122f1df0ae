// Draws the pictures of the forum's composers into resources/images/: the
// add tile of the photo strips, the reply bar's photo button, the preview's
// delete button and the pressed keyboard key of the emoji panel. Every
// picture is drawn here from shapes.
// Usage: make_compose_pictures [SOURCE_FOLDER]   (default: the source tree)

#include <string>

#include "platform/graphics/Canvas.h"
#include "tools/pictures/PictureFiles.h"

using namespace platform;
using pictures::writePng;

int main(int argc, char** argv)
{
    const std::string images = pictures::outputFolder(argc, argv) + "/resources/images";
    const Color grey = Color::rgb(155, 155, 155);
    const Color pressed = Color::rgb(200, 200, 200);
    bool ok = true;

    // The add tile: a light square with a grey frame and a plus.
    ok &= writePng(images, "status_btn_add_normal", {80, 80}, [&](Canvas& c) {
        c.fillRect(Rect(0, 0, 80, 80), Color::rgb(246, 246, 246));
        c.strokeRect(Rect(1, 1, 78, 78), 1.5, Color::rgb(210, 210, 210));
        c.strokeLine({40, 24}, {40, 56}, 2.5, grey);
        c.strokeLine({24, 40}, {56, 40}, 2.5, grey);
    });

    // The reply bar's photo button: a framed landscape.
    auto photo = [](Canvas& c, Color ink) {
        c.strokeRoundedRect(Rect(7, 10, 26, 20), 2.5, 1.6, ink);
        Path hill;
        hill.moveTo({9, 28}).lineTo({17, 19}).lineTo({22, 24}).lineTo({25, 21}).lineTo({31, 28}).close();
        c.fillPath(hill, ink);
        c.fillEllipse(Rect(24, 13, 4, 4), ink);
    };
    ok &= writePng(images, "community_detail_comment_pic", {40, 40}, [&](Canvas& c) { photo(c, grey); });
    ok &= writePng(images, "community_detail_comment_pic_pressed", {40, 40}, [&](Canvas& c) { photo(c, pressed); });

    // The preview's delete button: a dustbin.
    auto bin = [](Canvas& c, Color ink) {
        c.strokeLine({3, 6}, {19, 6}, 1.8, ink);
        c.strokeRect(Rect(8.5, 2.5, 5, 3.5), 1.4, ink);
        Path body;
        body.moveTo({5, 7}).lineTo({6.5, 20}).lineTo({15.5, 20}).lineTo({17, 7});
        c.strokePath(body, 1.8, ink);
        c.strokeLine({9.5, 10}, {9.5, 17}, 1.4, ink);
        c.strokeLine({12.5, 10}, {12.5, 17}, 1.4, ink);
    };
    ok &= writePng(images, "pomar_community_detail_delete", {22, 22},
                   [&](Canvas& c) { bin(c, Color::rgb(33, 33, 33)); });
    ok &= writePng(images, "pomar_community_detail_delete_pressed", {22, 22}, [&](Canvas& c) { bin(c, grey); });

    // The emoji panel's keyboard key while pressed: the keyboard key in the chosen yellow.
    const Color yellow = Color::rgb(248, 215, 28);
    ok &= writePng(images, "chatBar_keyboardSelected", {34, 34}, [&](Canvas& c) {
        c.strokeEllipse(Rect(1, 1, 32, 32), 1.2, yellow);
        c.strokeRoundedRect(Rect(8, 11, 18, 12), 2, 1.4, yellow);
        for (int row = 0; row < 2; ++row) {
            for (int col = 0; col < 4; ++col) {
                c.fillRect(Rect(10.5 + col * 3.6, 13.5 + row * 3.4, 2, 2), yellow);
            }
        }
        c.fillRect(Rect(12, 20.3, 10, 1.4), yellow);
    });
    return ok ? 0 : 1;
}
