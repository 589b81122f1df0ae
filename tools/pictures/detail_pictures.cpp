// Draws the topic page's pictures into resources/images/: the menu button
// and its row icons, the head's delete and message buttons, the like button
// in its three states with the heart of the burst, and the anonymous avatar.
// Every picture is drawn here from shapes.
// Usage: make_detail_pictures [SOURCE_FOLDER]   (default: the source tree)

#include <cmath>
#include <string>

#include "platform/graphics/Canvas.h"
#include "tools/pictures/PictureFiles.h"

using namespace platform;

namespace {

const Color kYellow = Color::rgb(248, 215, 28);
const Color kGrey = Color::rgb(131, 131, 131);
const Color kDark = Color::rgb(74, 74, 74);

// A heart filling the square of side `s` at (x, y).
Path heart(double x, double y, double s)
{
    Path path;
    path.moveTo({x + s * 0.5, y + s * 0.92});
    for (int i = 0; i <= 60; ++i) {
        const double t = M_PI * 2 * i / 60.0;
        const double hx = 16 * std::pow(std::sin(t), 3);
        const double hy = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
        path.lineTo({x + s * 0.5 + hx * s / 34, y + s * 0.45 - hy * s / 34});
    }
    path.close();
    return path;
}

// The three menu dots, and the three row icons (order arrows, person, flag).
void menuButton(Canvas& c, Color color)
{
    for (int i = 0; i < 3; ++i) {
        c.fillEllipse(Rect(5 + i * 6.5, 10, 4, 4), color);
    }
}

void orderIcon(Canvas& c, Color color)
{
    c.strokeLine({6, 4}, {6, 16}, 1.6, color);
    c.strokeLine({6, 16}, {3, 12.5}, 1.6, color);
    c.strokeLine({6, 16}, {9, 12.5}, 1.6, color);
    c.strokeLine({14, 16}, {14, 4}, 1.6, color);
    c.strokeLine({14, 4}, {11, 7.5}, 1.6, color);
    c.strokeLine({14, 4}, {17, 7.5}, 1.6, color);
}

void ownerIcon(Canvas& c, Color color)
{
    c.strokeEllipse(Rect(6.5, 3, 7, 7), 1.6, color);
    Path body;
    body.moveTo({3.5, 17.5}).lineTo({4.5, 14}).lineTo({15.5, 14}).lineTo({16.5, 17.5});
    c.strokePath(body, 1.6, color);
}

void reportIcon(Canvas& c, Color color)
{
    c.strokeLine({5, 3}, {5, 18}, 1.6, color);
    Path flag;
    flag.moveTo({5, 4}).lineTo({16, 6.5}).lineTo({5, 10.5}).close();
    c.fillPath(flag, color);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string images = pictures::outputFolder(argc, argv) + "/resources/images";
    bool ok = true;
    auto draw = [&](const std::string& name, Size size, const pictures::Drawing& paint) {
        ok &= pictures::writePng(images, name, size, paint);
    };

    draw("pomar_community_detail_navbar_menu", {24, 24}, [](Canvas& c) { menuButton(c, kDark); });
    draw("pomar_community_detail_navbar_menu_pressed", {24, 24}, [](Canvas& c) { menuButton(c, kGrey); });
    draw("pomar_community_detail_navbar_drop_icon1", {20, 20}, [](Canvas& c) { orderIcon(c, kGrey); });
    draw("pomar_community_detail_navbar_drop_icon1_selected", {20, 20}, [](Canvas& c) { orderIcon(c, kYellow); });
    draw("pomar_community_detail_navbar_drop_icon2", {20, 20}, [](Canvas& c) { ownerIcon(c, kGrey); });
    draw("pomar_community_detail_navbar_drop_icon2_selected", {20, 20}, [](Canvas& c) { ownerIcon(c, kYellow); });
    draw("pomar_community_detail_navbar_drop_icon3", {20, 20}, [](Canvas& c) { reportIcon(c, kGrey); });

    // The head's top-right buttons: a bin, and a speech bubble.
    auto bin = [](Canvas& c, Color color) {
        c.strokeLine({8, 9}, {22, 9}, 1.8, color);
        c.strokeLine({12.5, 9}, {13, 6.5}, 1.8, color);
        c.strokeLine({13, 6.5}, {17, 6.5}, 1.8, color);
        c.strokeLine({17, 6.5}, {17.5, 9}, 1.8, color);
        c.strokeRoundedRect(Rect(9.5, 10, 11, 14), 1.5, 1.8, color);
        c.strokeLine({13, 13}, {13, 21}, 1.4, color);
        c.strokeLine({17, 13}, {17, 21}, 1.4, color);
    };
    draw("community_detail_delete", {30, 30}, [&](Canvas& c) { bin(c, kGrey); });
    draw("community_detail_delete_pressed", {30, 30}, [&](Canvas& c) { bin(c, kDark); });
    // "community_detail_sendmsg" is drawn with the item page's toolbar buttons.

    // The like button: an outlined heart, darker while pressed, filled once liked.
    draw("pomar_community_detail_like", {46, 46}, [](Canvas& c) { c.strokePath(heart(8, 9, 30), 2.2, kGrey); });
    draw("pomar_community_detail_like_pressed", {46, 46}, [](Canvas& c) { c.strokePath(heart(8, 9, 30), 2.2, kDark); });
    draw("pomar_community_detail_like_selected", {46, 46},
         [](Canvas& c) { c.fillPath(heart(8, 9, 30), Color::rgb(240, 90, 110)); });
    // The particle of the burst: a soft white heart the emitter tints.
    draw("praiseImg4", {40, 40}, [](Canvas& c) { c.fillPath(heart(2, 3, 36), Color::white()); });

    // The anonymous author: a grey figure on a light disc.
    draw("AvatarPlaceHolder", {50, 50}, [](Canvas& c) {
        c.fillEllipse(Rect(0, 0, 50, 50), Color::rgb(225, 225, 225));
        c.fillEllipse(Rect(17, 9, 16, 16), Color::rgb(170, 170, 170));
        c.fillEllipse(Rect(9, 28, 32, 28), Color::rgb(170, 170, 170));
    });
    return ok ? 0 : 1;
}
