// Draws the impression screens' pictures into resources/images/: the gender
// menu's arrow, the applicant tile's shades, placeholder and sample picture,
// the application panel's background, the name step's pictures and the
// birth-date step's arrow, the own application card's ground, the older
// apply icon, the older impression screens' like, friend and filter buttons
// (the showcase card shows the same ones) and the coming-soon page's ground.
// Every picture is drawn here from shapes and gradients.
// Usage: make_impression_pictures [OUTPUT_FOLDER]   (default: the source tree's resources/images)

#include <string>
#include <utility>

#include "platform/graphics/Canvas.h"
#include "tools/pictures/PictureFiles.h"

using namespace platform;
using pictures::writeJpeg;
using pictures::writePng;

namespace {

// A head and shoulders in `color` over the rectangle.
void figure(Canvas& c, const Rect& r, Color color)
{
    const double w = r.width();
    const double h = r.height();
    c.fillEllipse(Rect(r.x() + w * 0.36, r.y() + h * 0.22, w * 0.28, w * 0.28), color);
    c.fillEllipse(Rect(r.x() + w * 0.2, r.y() + h * 0.22 + w * 0.32, w * 0.6, w * 0.5), color);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string images = pictures::outputFolder(argc, argv, "resources/images");
    bool ok = true;
    // The gender menu's arrow: a small grey triangle pointing down.
    ok &= writePng(images, "impression_dropdown", {16, 16}, [](Canvas& c) {
        c.fillPath(Path().moveTo({3, 5.5}).lineTo({13, 5.5}).lineTo({8, 11.5}).close(), Color::rgb(140, 140, 140));
    });
    // The tile's light shade over the whole picture.
    ok &= writePng(images, "home_user_mask", {125, 135}, [](Canvas& c) {
        c.fillLinearGradient(Rect(0, 0, 125, 135), {0, 0}, Color::rgb(0, 0, 0, 0), {0, 135}, Color::rgb(0, 0, 0, 0.2));
    });
    // The darker shade over the lower half, under the name and age.
    ok &= writePng(images, "home_user_mask2", {125, 68}, [](Canvas& c) {
        c.fillLinearGradient(Rect(0, 0, 125, 68), {0, 0}, Color::rgb(0, 0, 0, 0), {0, 68}, Color::rgb(0, 0, 0, 0.6));
    });
    // The tile's picture while it loads: a grey ground with a light figure.
    ok &= writePng(images, "home_user_placeholder", {125, 135}, [](Canvas& c) {
        c.fillRect(Rect(0, 0, 125, 135), Color::rgb(215, 215, 215));
        figure(c, Rect(20, 10, 85, 100), Color::rgb(235, 235, 235));
    });
    // The tile's sample picture before its first update: a warm portrait ground.
    ok &= writeJpeg(images, "6", {125, 135}, 0.85, [](Canvas& c) {
        c.fillLinearGradient(Rect(0, 0, 125, 135), {0, 0}, Color::rgb(250, 214, 190), {0, 135},
                             Color::rgb(236, 160, 150));
        figure(c, Rect(20, 10, 85, 100), Color::rgb(255, 240, 230));
    });
    // The application panel's ground: a deep blue band with soft circles.
    ok &= writePng(images, "impression_apply_bg", {375, 170}, [](Canvas& c) {
        c.fillLinearGradient(Rect(0, 0, 375, 170), {0, 0}, Color::rgb(40, 60, 110), {375, 170}, Color::rgb(70, 110, 170));
        c.fillEllipse(Rect(-40, 90, 160, 160), Color::rgb(255, 255, 255, 0.06));
        c.fillEllipse(Rect(280, -50, 140, 140), Color::rgb(255, 255, 255, 0.08));
        c.fillEllipse(Rect(36, 18, 28, 28), Color::rgb(248, 215, 28, 0.25));
    });
    // The name step's pictures that no other generator draws ("1", "4", "5",
    // "6" and "8" are drawn with the home, broadcast and tile pictures): quiet
    // scenes under gradient skies.
    struct Scene {
        const char* stem;
        Color skyTop, skyBottom, sun, far, near;
    };
    const Scene scenes[] = {
        {"0", Color::rgb(120, 180, 230), Color::rgb(220, 238, 250), Color::rgb(255, 236, 160), Color::rgb(130, 170, 150),
         Color::rgb(80, 130, 100)},
        {"2", Color::rgb(250, 170, 120), Color::rgb(255, 226, 190), Color::rgb(255, 250, 220), Color::rgb(190, 120, 110),
         Color::rgb(120, 80, 90)},
        {"3", Color::rgb(40, 50, 100), Color::rgb(110, 100, 160), Color::rgb(250, 250, 235), Color::rgb(60, 70, 120),
         Color::rgb(30, 35, 70)},
        {"7", Color::rgb(150, 210, 200), Color::rgb(230, 248, 240), Color::rgb(255, 255, 255), Color::rgb(110, 180, 160),
         Color::rgb(60, 140, 120)},
        {"9", Color::rgb(230, 140, 170), Color::rgb(250, 215, 225), Color::rgb(255, 245, 200), Color::rgb(200, 120, 150),
         Color::rgb(150, 80, 120)},
    };
    for (const auto& scene : scenes) {
        ok &= writeJpeg(images, scene.stem, {310, 190}, 0.85, [&scene](Canvas& c) {
            c.fillLinearGradient(Rect(0, 0, 310, 190), {0, 0}, scene.skyTop, {0, 190}, scene.skyBottom);
            c.fillEllipse(Rect(214, 28, 46, 46), scene.sun);
            c.fillPath(Path()
                           .moveTo({0, 130})
                           .curveTo({70, 80}, {130, 90}, {180, 120})
                           .curveTo({230, 100}, {280, 95}, {310, 115})
                           .lineTo({310, 190})
                           .lineTo({0, 190})
                           .close(),
                       scene.far);
            c.fillPath(Path()
                           .moveTo({0, 165})
                           .curveTo({90, 135}, {200, 150}, {310, 140})
                           .lineTo({310, 190})
                           .lineTo({0, 190})
                           .close(),
                       scene.near);
        });
    }
    // The birth-date and constellation buttons' arrow: a grey triangle pointing down.
    ok &= writePng(images, "home_edit_select_dropdown", {16, 16}, [](Canvas& c) {
        c.fillPath(Path().moveTo({3, 5}).lineTo({13, 5}).lineTo({8, 11}).close(), Color::rgb(120, 120, 120));
    });
    // The own application card's ground on the home strip: a pale warm card
    // with a soft figure, light enough for the dark state text.
    ok &= writePng(images, "home_user_bg", {125, 135}, [](Canvas& c) {
        c.fillLinearGradient(Rect(0, 0, 125, 135), {0, 0}, Color::rgb(255, 246, 214), {0, 135},
                             Color::rgb(252, 226, 150));
        c.fillEllipse(Rect(-30, 85, 90, 90), Color::rgb(255, 255, 255, 0.35));
        c.fillEllipse(Rect(80, -25, 70, 70), Color::rgb(248, 215, 28, 0.25));
        figure(c, Rect(37, 6, 51, 52), Color::rgb(255, 255, 255, 0.7));
    });
    // The older apply face's icon: a white ring with a plus.
    ok &= writePng(images, "home_apply", {62, 62}, [](Canvas& c) {
        c.fillEllipse(Rect(0, 0, 62, 62), Color::rgb(255, 255, 255, 0.9));
        c.fillEllipse(Rect(4, 4, 54, 54), Color::rgb(248, 215, 28));
        c.fillRect(Rect(29, 16, 4, 30), Color::rgb(255, 255, 255));
        c.fillRect(Rect(16, 29, 30, 4), Color::rgb(255, 255, 255));
    });
    // The older impression screens' pictures. A heart outline and a filled
    // heart for the neighbour list's like button.
    const auto heart = [](double x, double y, double w) {
        const double h = w * 0.9;
        return Path()
            .moveTo({x + w / 2, y + h})
            .curveTo({x - w * 0.1, y + h * 0.55}, {x + w * 0.05, y - h * 0.05}, {x + w / 2, y + h * 0.25})
            .curveTo({x + w * 0.95, y - h * 0.05}, {x + w * 1.1, y + h * 0.55}, {x + w / 2, y + h})
            .close();
    };
    ok &= writePng(images, "home_like", {22, 22}, [&heart](Canvas& c) {
        c.strokePath(heart(3, 4, 16), 1.5, Color::rgb(160, 160, 160));
    });
    ok &= writePng(images, "home_like_selected", {22, 22}, [&heart](Canvas& c) {
        c.fillPath(heart(3, 4, 16), Color::rgb(244, 96, 108));
    });
    // The card's friend button: a yellow disc with a plus, or with a speech bubble for a buddy.
    ok &= writePng(images, "home_add", {24, 24}, [](Canvas& c) {
        c.fillEllipse(Rect(1, 1, 22, 22), Color::rgb(248, 215, 28));
        c.fillRoundedRect(Rect(11, 6, 2, 12), 1, Color::white());
        c.fillRoundedRect(Rect(6, 11, 12, 2), 1, Color::white());
    });
    ok &= writePng(images, "home_sendmsg", {24, 24}, [](Canvas& c) {
        c.fillEllipse(Rect(1, 1, 22, 22), Color::rgb(35, 177, 209));
        c.fillRoundedRect(Rect(6, 7, 12, 8), 2.5, Color::white());
        c.fillPath(Path().moveTo({9, 14}).lineTo({8, 18}).lineTo({12, 14.5}).close(), Color::white());
    });
    // The neighbour list's filter button: three dots, darker while pressed.
    for (const auto& button : {std::pair{"msg_navbar_more", Color::rgb(90, 90, 90)},
                               std::pair{"msg_navbar_more_pressed", Color::rgb(180, 180, 180)}}) {
        const Color color = button.second;
        ok &= writePng(images, button.first, {24, 24}, [color](Canvas& c) {
            for (double x : {4.0, 10.5, 17.0}) {
                c.fillEllipse(Rect(x, 10, 3.5, 3.5), color);
            }
        });
    }
    // The coming-soon page's ground: a soft sky with a few clouds.
    ok &= writeJpeg(images, "home_edit_bg", {375, 554}, 0.85, [](Canvas& c) {
        c.fillLinearGradient(Rect(0, 0, 375, 554), {0, 0}, Color::rgb(164, 221, 230), {0, 554}, Color::rgb(236, 248, 246));
        c.fillEllipse(Rect(-30, 470, 200, 120), Color::rgb(255, 255, 255, 0.55));
        c.fillEllipse(Rect(220, 490, 220, 110), Color::rgb(255, 255, 255, 0.5));
        c.fillEllipse(Rect(260, 10, 90, 40), Color::rgb(255, 255, 255, 0.45));
    });
    return ok ? 0 : 1;
}
