// Draws the Me tab's pictures into resources/images/: the header's
// background and settings button, the avatar placeholders, the gender
// marks, the row icons and arrows, and the sample pictures the header and
// the topic cards show before their data arrives. Every picture is drawn
// here from shapes and gradients.
// Usage: make_me_pictures [OUTPUT_FOLDER]   (default: the source tree's resources/images)

#include <cmath>
#include <string>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"
#include "tools/pictures/PictureFiles.h"

using namespace platform;
using pictures::writePng;

namespace {

const Color kYellow = Color::rgb(248, 215, 28);
const Color kGrey = Color::rgb(170, 170, 170);

// A head and shoulders in `color` within `r` (the avatar placeholders).
void person(Canvas& c, const Rect& r, Color ground, Color color)
{
    c.fillEllipse(r, ground);
    c.save();
    c.clipPath(Path().addEllipse(r));
    const double w = r.width();
    c.fillEllipse(Rect(r.x() + w * 0.32, r.y() + w * 0.2, w * 0.36, w * 0.36), color);
    c.fillEllipse(Rect(r.x() + w * 0.14, r.y() + w * 0.6, w * 0.72, w * 0.6), color);
    c.restore();
}

void arrow(Canvas& c, double w, double h, Color color, double width)
{
    c.strokePath(Path().moveTo({w * 0.38, h * 0.25}).lineTo({w * 0.62, h * 0.5}).lineTo({w * 0.38, h * 0.75}), width,
                 color);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string folder = pictures::outputFolder(argc, argv, "resources/images");
    bool ok = true;

    // The header's background: a warm sky over soft hills, 375 x 242.
    ok &= writePng(folder, "profile_bg", {375, 242}, [](Canvas& c) {
        c.fillLinearGradient(Rect(0, 0, 375, 242), {0, 0}, Color::rgb(255, 214, 120), {0, 242},
                             Color::rgb(255, 244, 214));
        for (int i = 0; i < 3; ++i) {
            Path hill;
            const double top = 150 + i * 26;
            hill.moveTo({0, 242});
            for (int k = 0; k <= 30; ++k) {
                const double x = 375.0 * k / 30;
                hill.lineTo({x, top + std::sin(x / 375 * 6.28 + i * 1.7) * 12});
            }
            hill.lineTo({375, 242}).close();
            c.fillPath(hill, Color::rgb(255, 255 - i * 14, 235 - i * 30).withAlpha(0.7));
        }
        c.fillEllipse(Rect(40, 36, 46, 46), Color::white().withAlpha(0.6));
        // The header runs under the status bar, whose text is white on this
        // screen: a soft shade at the top keeps that text readable.
        c.fillLinearGradient(Rect(0, 0, 375, 64), {0, 0}, Color::black().withAlpha(0.32), {0, 64},
                             Color::black().withAlpha(0));
    });
    // The settings button: a gear on a dark round ground, 44 x 44.
    ok &= writePng(folder, "me_setting_bg", {44, 44}, [](Canvas& c) {
        c.fillEllipse(Rect(4, 4, 36, 36), Color::black().withAlpha(0.25));
        for (int i = 0; i < 8; ++i) {
            const double a = i * 3.14159265 / 4;
            c.strokeLine({22 + std::cos(a) * 8, 22 + std::sin(a) * 8}, {22 + std::cos(a) * 13, 22 + std::sin(a) * 13},
                         4, Color::white());
        }
        c.fillEllipse(Rect(13, 13, 18, 18), Color::white());
        c.fillEllipse(Rect(18, 18, 8, 8), Color::black().withAlpha(0.25));
    });
    // The avatar placeholder "me" from the stored record ("AvatarPlaceHolder", while a record's
    // picture loads, is drawn with the topic page's pictures).
    ok &= writePng(folder, "me", {84, 84},
                   [](Canvas& c) { person(c, Rect(0, 0, 84, 84), Color::rgb(255, 236, 170), Color::rgb(240, 190, 60)); });
    // Gender marks, 18 x 18.
    ok &= writePng(folder, "profile_male", {18, 18}, [](Canvas& c) {
        const Color blue = Color::rgb(80, 160, 240);
        c.strokeEllipse(Rect(2.5, 6.5, 9, 9), 2, blue);
        c.strokeLine({10, 8}, {15.5, 2.5}, 2, blue);
        c.strokePath(Path().moveTo({11, 2.5}).lineTo({15.5, 2.5}).lineTo({15.5, 7}), 2, blue);
    });
    ok &= writePng(folder, "profile_female", {18, 18}, [](Canvas& c) {
        const Color pink = Color::rgb(245, 110, 150);
        c.strokeEllipse(Rect(4.5, 1.5, 9, 9), 2, pink);
        c.strokeLine({9, 10.5}, {9, 17}, 2, pink);
        c.strokeLine({6, 14}, {12, 14}, 2, pink);
    });
    // Row icons, 22 x 22: a card, a page of writing, a speech bubble.
    ok &= writePng(folder, "me_title_profile", {22, 22}, [](Canvas& c) {
        c.fillRoundedRect(Rect(2, 4, 18, 14), 3, kYellow);
        c.fillEllipse(Rect(5, 7, 5, 5), Color::white());
        c.fillRoundedRect(Rect(4.5, 13, 6, 3), 1.5, Color::white());
        c.fillRect(Rect(12, 8, 6, 1.5), Color::white());
        c.fillRect(Rect(12, 12, 5, 1.5), Color::white());
    });
    ok &= writePng(folder, "me_title_post", {22, 22}, [](Canvas& c) {
        c.fillRoundedRect(Rect(3, 2, 16, 18), 3, Color::rgb(120, 190, 240));
        for (int i = 0; i < 3; ++i) {
            c.fillRect(Rect(6, 6.5 + i * 4, 10 - (i == 2 ? 4 : 0), 1.5), Color::white());
        }
    });
    ok &= writePng(folder, "me_title_feedback", {22, 22}, [](Canvas& c) {
        const Color green = Color::rgb(110, 200, 150);
        c.fillRoundedRect(Rect(2, 3, 18, 13), 4, green);
        c.fillPath(Path().moveTo({6, 15}).lineTo({6, 20}).lineTo({11, 15}).close(), green);
        for (int i = 0; i < 3; ++i) {
            c.fillEllipse(Rect(6 + i * 4, 8.5, 2.5, 2.5), Color::white());
        }
    });
    ok &= writePng(folder, "rightArrow", {20, 20}, [](Canvas& c) { arrow(c, 20, 20, kGrey, 1.8); });
    // The pointer from the strip's title into the grey area, 15 x 15.
    ok &= writePng(folder, "me_post_triangle", {15, 15}, [](Canvas& c) {
        c.fillPath(Path().moveTo({0, 15}).lineTo({7.5, 6}).lineTo({15, 15}).close(), Color::rgb(238, 238, 238));
    });
    // "home_forum_holder", "4.jpg" and "5.jpg" are drawn with the home tab's pictures.
    return ok ? 0 : 1;
}
