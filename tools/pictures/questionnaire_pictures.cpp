// Draws the application questionnaire's pictures into resources/images/: the
// close button, the last and next buttons, the step faces of the personality
// questions, the photo step's add card and delete button, the relationship
// step's check marks and the secret toggle's boxes. Every picture is drawn
// here from shapes and gradients.
// Usage: make_questionnaire_pictures [OUTPUT_FOLDER]   (default: the source tree's resources/images)

#include <string>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"
#include "tools/pictures/PictureFiles.h"

using namespace platform;
using pictures::writePng;

namespace {

const Color kOrange = Color::rgb(245, 166, 35);
const Color kGrey = Color::rgb(170, 170, 170);

void cross(Canvas& c, const Rect& r, double width, Color color)
{
    c.strokeLine({r.x(), r.y()}, {r.maxX(), r.maxY()}, width, color);
    c.strokeLine({r.maxX(), r.y()}, {r.x(), r.maxY()}, width, color);
}

void tick(Canvas& c, double s, Color color)
{
    c.strokePath(Path().moveTo({s * 0.27, s * 0.52}).lineTo({s * 0.44, s * 0.68}).lineTo({s * 0.74, s * 0.34}),
                 s * 0.11, color);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string images = pictures::outputFolder(argc, argv, "resources/images");
    bool ok = true;

    // The close button: a light disc with a grey cross; pressed a shade darker.
    for (const auto& [name, ground] : {std::pair{"home_edit_cancel", Color::rgb(255, 255, 255, 0.9)},
                                       std::pair{"home_edit_cancel_pressed", Color::rgb(225, 225, 225, 0.95)}}) {
        ok &= writePng(images, name, {38, 38}, [ground = ground](Canvas& c) {
            c.fillEllipse(Rect(2, 2, 34, 34), ground);
            c.strokeEllipse(Rect(2, 2, 34, 34), 1, Color::rgb(220, 220, 220));
            cross(c, Rect(13, 13, 12, 12), 2.2, Color::rgb(120, 120, 120));
        });
    }
    // The last and next buttons' grounds: rounded bars, grey and orange.
    struct Bar {
        const char* name;
        Color top, bottom;
    };
    const Bar bars[] = {
        {"home_edit_last", Color::rgb(190, 190, 190), Color::rgb(160, 160, 160)},
        {"home_edit_last_pressed", Color::rgb(150, 150, 150), Color::rgb(130, 130, 130)},
        {"home_edit_next", Color::rgb(250, 185, 70), Color::rgb(240, 150, 25)},
        {"home_edit_next_pressed", Color::rgb(225, 150, 30), Color::rgb(205, 125, 15)},
    };
    for (const auto& bar : bars) {
        ok &= writePng(images, bar.name, {150, 40}, [&bar](Canvas& c) {
            c.save();
            c.clipRoundedRect(Rect(0, 0, 150, 40), 20);
            c.fillLinearGradient(Rect(0, 0, 150, 40), {0, 0}, bar.top, {0, 40}, bar.bottom);
            c.restore();
        });
    }
    // The five faces of the personality questions, one colour each.
    const Color faces[] = {Color::rgb(248, 200, 60), Color::rgb(120, 200, 170), Color::rgb(240, 140, 150),
                           Color::rgb(130, 170, 230), Color::rgb(190, 150, 220)};
    for (int i = 0; i < 5; ++i) {
        ok &= writePng(images, "home_edit_expression" + std::to_string(i + 1), {64, 64}, [&faces, i](Canvas& c) {
            c.fillEllipse(Rect(4, 4, 56, 56), faces[i]);
            c.fillEllipse(Rect(21, 23, 6, 8), Color::rgb(70, 60, 60));
            c.fillEllipse(Rect(37, 23, 6, 8), Color::rgb(70, 60, 60));
            const double lift = i % 2 == 0 ? 8 : 4;
            c.strokePath(Path().moveTo({20, 40}).curveTo({26, 40 + lift}, {38, 40 + lift}, {44, 40}), 2.5,
                         Color::rgb(70, 60, 60));
            c.fillEllipse(Rect(12, 34, 8, 5), Color::rgb(255, 255, 255, 0.35));
            c.fillEllipse(Rect(44, 34, 8, 5), Color::rgb(255, 255, 255, 0.35));
        });
    }
    // The add card: a soft blue ground, and on it a camera with a plus.
    ok &= writePng(images, "addpic_bg", {310, 200}, [](Canvas& c) {
        c.fillLinearGradient(Rect(0, 0, 310, 200), {0, 0}, Color::rgb(120, 180, 210), {310, 200},
                             Color::rgb(90, 140, 190));
        c.fillEllipse(Rect(-40, 120, 140, 140), Color::rgb(255, 255, 255, 0.08));
        c.fillEllipse(Rect(240, -40, 110, 110), Color::rgb(255, 255, 255, 0.1));
    });
    ok &= writePng(images, "home_edit_addpic", {96, 106}, [](Canvas& c) {
        c.strokeRoundedRect(Rect(14, 26, 68, 50), 8, 3, Color::white());
        c.fillRoundedRect(Rect(34, 18, 28, 10), 3, Color::white());
        c.strokeEllipse(Rect(36, 38, 24, 24), 3, Color::white());
        c.fillEllipse(Rect(62, 78, 26, 26), kOrange);
        c.strokeLine({75, 84}, {75, 98}, 3, Color::white());
        c.strokeLine({68, 91}, {82, 91}, 3, Color::white());
    });
    // A card's delete button: a dark disc with a white cross.
    ok &= writePng(images, "home_edit_addpic_delete", {30, 30}, [](Canvas& c) {
        c.fillEllipse(Rect(2, 2, 26, 26), Color::rgb(0, 0, 0, 0.55));
        cross(c, Rect(10, 10, 10, 10), 2.2, Color::white());
    });
    // The relationship step's marks: an empty ring, and an orange disc with a tick.
    ok &= writePng(images, "home_edit_check", {22, 22},
                   [](Canvas& c) { c.strokeEllipse(Rect(2, 2, 18, 18), 1.5, kGrey); });
    ok &= writePng(images, "home_edit_check_selected", {22, 22}, [](Canvas& c) {
        c.fillEllipse(Rect(1, 1, 20, 20), kOrange);
        tick(c, 22, Color::white());
    });
    // The secret toggle: an empty box, and a ticked one.
    ok &= writePng(images, "unselect", {22, 22}, [](Canvas& c) {
        c.fillRoundedRect(Rect(2, 2, 18, 18), 3, Color::white());
        c.strokeRoundedRect(Rect(2, 2, 18, 18), 3, 1.5, kGrey);
    });
    ok &= writePng(images, "selected", {22, 22}, [](Canvas& c) {
        c.fillRoundedRect(Rect(2, 2, 18, 18), 3, kOrange);
        tick(c, 22, Color::white());
    });
    return ok ? 0 : 1;
}
