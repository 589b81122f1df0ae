// Draws the home tab's pictures: the swipe guide for each screen height, the
// sample card and tile pictures, the topic card and subject placeholders, the
// past subjects' row picture and the search button into resources/images/,
// and the demo home's pictures (festival, more tile, slow-life articles,
// subjects, games, broadcasts) into resources/demo/pictures/home/. Every picture is drawn here from shapes.
// Usage: make_home_pictures [SOURCE_FOLDER]   (default: the source tree)

#include <cmath>
#include <string>

#include "platform/graphics/Canvas.h"
#include "tools/pictures/PictureFiles.h"
#include "tools/standin/DemoHome.h"

using namespace platform;
using pictures::writeJpeg;
using pictures::writePng;

namespace {

const Color kYellow = Color::rgb(248, 215, 28);
const Color kFestivalBlue = Color::rgb(174, 187, 229);
const Color kPink = Color::rgb(245, 173, 152);

Path heart(double cx, double cy, double size)
{
    Path path;
    const double s = size / 2;
    path.moveTo({cx, cy + s * 0.9});
    path.curveTo({cx - s * 1.6, cy - s * 0.1}, {cx - s * 0.7, cy - s * 1.3}, {cx, cy - s * 0.45});
    path.curveTo({cx + s * 0.7, cy - s * 1.3}, {cx + s * 1.6, cy - s * 0.1}, {cx, cy + s * 0.9});
    path.close();
    return path;
}

Path star(double cx, double cy, double outer, double inner)
{
    Path path;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? inner : outer;
        const double a = -3.14159265 / 2 + i * 3.14159265 / 5;
        const Point p{cx + std::cos(a) * r, cy + std::sin(a) * r};
        if (i == 0) {
            path.moveTo(p);
        } else {
            path.lineTo(p);
        }
    }
    path.close();
    return path;
}

void hills(Canvas& c, double w, double h, double top, Color color, double phase)
{
    Path path;
    path.moveTo({0, h});
    for (int i = 0; i <= 40; ++i) {
        const double x = w * i / 40.0;
        path.lineTo({x, top + std::sin(x / w * 6.28 * 1.3 + phase) * h * 0.05});
    }
    path.lineTo({w, h}).close();
    c.fillPath(path, color);
}

// The swipe guide: a dark veil, a finger at the left edge with the way it
// moves, and the two lines that explain it.
void drawSwipeGuide(Canvas& c, double w, double h)
{
    c.fillRect(Rect(0, 0, w, h), Color::rgb(0, 0, 0, 0.8));
    const double y = h * 0.42;
    c.fillRoundedRect(Rect(0, y - 60, 8, 120), 4, Color::rgb(255, 255, 255, 0.5));
    for (int i = 0; i < 3; ++i) {
        const double x = 40 + i * 26;
        c.strokePath(Path().moveTo({x, y - 12}).lineTo({x + 12, y}).lineTo({x, y + 12}), 4,
                     Color::rgb(255, 255, 255, 0.45 + 0.25 * i));
    }
    c.fillEllipse(Rect(14, y - 26, 52, 52), Color::rgb(255, 255, 255, 0.25));
    c.fillEllipse(Rect(26, y - 14, 28, 28), kYellow);
    c.drawText("从屏幕左边缘向右滑动", Rect(0, y + 60, w, 30), Font::boldSystemFont(20), Color::white(),
               TextAlignment::Center);
    c.drawText("返回上一页", Rect(0, y + 92, w, 26), Font::systemFont(17), Color::white(), TextAlignment::Center);
    c.strokeRoundedRect(Rect(w / 2 - 70, h * 0.78, 140, 40), 20, 2, kYellow);
    c.drawText("我知道了", Rect(w / 2 - 70, h * 0.78 + 9, 140, 24), Font::boldSystemFont(16), kYellow,
               TextAlignment::Center);
}

bool writeAppPictures(const std::string& images)
{
    bool ok = true;
    const struct {
        const char* name;
        double w, h;
    } guides[] = {{"侧滑引导_4s", 320, 480}, {"侧滑引导_5s", 320, 568}, {"侧滑引导_6", 375, 667}, {"侧滑引导_6plus", 414, 736}};
    for (const auto& guide : guides) {
        ok &= writePng(images, guide.name, {guide.w, guide.h}, [&](Canvas& c) { drawSwipeGuide(c, guide.w, guide.h); });
    }
    // The sample picture of a topic card: a sky, a hill and a heart.
    ok &= writeJpeg(images, "4", {110, 72}, 0.9, [](Canvas& c) {
        c.fillLinearGradient(Rect(0, 0, 110, 72), {0, 0}, Color::rgb(250, 200, 180), {0, 72}, Color::rgb(255, 235, 220));
        hills(c, 110, 72, 52, Color::rgb(240, 160, 150), 0.6);
        c.fillPath(heart(55, 30, 30), Color::rgb(235, 90, 110));
    });
    // The sample picture of a selection card: a meadow with flowers.
    ok &= writeJpeg(images, "5", {110, 72}, 0.9, [](Canvas& c) {
        c.fillLinearGradient(Rect(0, 0, 110, 72), {0, 0}, Color::rgb(180, 220, 245), {0, 72}, Color::rgb(230, 245, 250));
        hills(c, 110, 72, 48, Color::rgb(130, 190, 120), 1.4);
        for (int i = 0; i < 5; ++i) {
            c.fillEllipse(Rect(12 + i * 20, 54 + (i % 2) * 6, 8, 8), i % 2 ? Color::rgb(250, 210, 70) : kPink);
        }
    });
    // The sample picture of an H5 game tile: a night sky with a star.
    ok &= writeJpeg(images, "1", {106, 100}, 0.9, [](Canvas& c) {
        c.fillLinearGradient(Rect(0, 0, 106, 100), {0, 0}, Color::rgb(60, 50, 120), {0, 100}, Color::rgb(130, 90, 170));
        c.fillPath(star(53, 40, 22, 9), kYellow);
        for (int i = 0; i < 12; ++i) {
            c.fillEllipse(Rect(std::fmod(i * 37.0, 100), std::fmod(i * 23.0, 60), 2.5, 2.5), Color::white());
        }
    });
    // A topic card's picture while it loads: a grey frame with a small landscape mark.
    ok &= writePng(images, "home_forum_holder", {110, 72}, [](Canvas& c) {
        c.fillRect(Rect(0, 0, 110, 72), Color::rgb(228, 228, 228));
        c.strokeRoundedRect(Rect(38, 21, 34, 28), 3, 2, Color::rgb(190, 190, 190));
        c.fillPath(Path().moveTo({41, 46}).lineTo({51, 34}).lineTo({58, 41}).lineTo({62, 37}).lineTo({69, 46}).close(),
                   Color::rgb(190, 190, 190));
        c.fillEllipse(Rect(60, 25, 6, 6), Color::rgb(190, 190, 190));
    });
    // A subject's picture while it loads: a soft band with a landscape mark.
    ok &= writePng(images, "home_audio_topic_placeholder", {375, 130}, [](Canvas& c) {
        c.fillRect(Rect(0, 0, 375, 130), Color::rgb(232, 232, 232));
        c.strokeRoundedRect(Rect(162, 42, 51, 42), 4, 2.5, Color::rgb(195, 195, 195));
        c.fillPath(Path().moveTo({166, 80}).lineTo({181, 62}).lineTo({191, 72}).lineTo({197, 66}).lineTo({209, 80}).close(),
                   Color::rgb(195, 195, 195));
        c.fillEllipse(Rect(196, 48, 9, 9), Color::rgb(195, 195, 195));
    });
    // The past subjects' row before its picture is set: a pale sky over hills.
    ok &= writePng(images, "朋友圈bg", {375, 130}, [](Canvas& c) {
        c.fillLinearGradient(Rect(0, 0, 375, 130), {0, 0}, Color::rgb(225, 235, 245), {0, 130}, Color::rgb(245, 245, 245));
        hills(c, 375, 130, 96, Color::rgb(215, 225, 215), 0.3);
    });
    // The search button of the selections screen: a magnifier.
    ok &= writePng(images, "navbar_search", {22, 22}, [](Canvas& c) {
        c.strokeEllipse(Rect(3, 3, 12, 12), 2, Color::rgb(90, 90, 90));
        c.strokeLine({13.5, 13.5}, {19, 19}, 2.4, Color::rgb(90, 90, 90));
    });
    return ok;
}

void drawDemoPicture(Canvas& c, const std::string& name, double w, double h)
{
    if (name == "festival") {
        // A gift box with a bow.
        c.fillRect(Rect(0, 0, w, h), Color::clear());
        c.fillRoundedRect(Rect(w * 0.18, h * 0.42, w * 0.64, h * 0.46), 6, Color::rgb(235, 90, 110));
        c.fillRoundedRect(Rect(w * 0.12, h * 0.3, w * 0.76, h * 0.16), 6, Color::rgb(245, 120, 135));
        c.fillRect(Rect(w * 0.45, h * 0.3, w * 0.1, h * 0.58), kYellow);
        c.fillEllipse(Rect(w * 0.26, h * 0.12, w * 0.24, h * 0.2), kYellow);
        c.fillEllipse(Rect(w * 0.5, h * 0.12, w * 0.24, h * 0.2), kYellow);
        return;
    }
    if (name == "more") {
        c.fillLinearGradient(Rect(0, 0, w, h), {0, 0}, Color::rgb(120, 170, 150), {w, h}, Color::rgb(70, 120, 110));
        for (int i = 0; i < 3; ++i) {
            c.fillEllipse(Rect(w * (0.3 + 0.15 * i) - 8, h * 0.5 - 8, 16, 16), Color::white());
        }
        return;
    }
    if (name.rfind("subject", 0) == 0) {
        // Hearts over a gradient of the subject's own two colours.
        struct Ground {
            const char* name;
            Color from;
            Color to;
        };
        const Ground grounds[] = {
            {"subject-distance", kFestivalBlue, kPink},
            {"subject-family", Color::rgb(250, 200, 120), Color::rgb(235, 120, 110)},
            {"subject-weekend", Color::rgb(150, 210, 190), Color::rgb(90, 150, 200)},
            {"subject-city", Color::rgb(70, 80, 130), Color::rgb(200, 130, 170)},
            {"subject-letter", Color::rgb(245, 230, 200), Color::rgb(210, 170, 130)},
            {"subject-tea", Color::rgb(170, 200, 140), Color::rgb(110, 150, 100)},
        };
        Color from = kFestivalBlue;
        Color to = kPink;
        for (const auto& ground : grounds) {
            if (name == ground.name) {
                from = ground.from;
                to = ground.to;
            }
        }
        c.fillLinearGradient(Rect(0, 0, w, h), {0, 0}, from, {w, h}, to);
        for (int i = 0; i < 6; ++i) {
            c.fillPath(heart(w * (0.12 + 0.16 * i), h * (0.35 + 0.2 * (i % 2)), h * 0.22),
                       Color::rgb(255, 255, 255, 0.55));
        }
        return;
    }
    if (name.rfind("game", 0) == 0) {
        c.fillLinearGradient(Rect(0, 0, w, h), {0, 0}, Color::rgb(70, 60, 130), {0, h}, Color::rgb(150, 100, 180));
        if (name == "game-hearts") {
            c.fillPath(heart(w / 2, h * 0.42, h * 0.4), kPink);
        } else {
            c.fillPath(star(w / 2, h * 0.42, h * 0.22, h * 0.09), kYellow);
        }
        return;
    }
    // Broadcasts: a sound wave over a coloured ground.
    const Color ground = name == "broadcast-moon" ? Color::rgb(40, 50, 100)
                         : name == "broadcast-sun" ? Color::rgb(240, 160, 90)
                                                   : Color::rgb(90, 160, 170);
    c.fillRect(Rect(0, 0, w, h), ground);
    for (int i = 0; i < 13; ++i) {
        const double bar = h * (0.15 + 0.35 * std::fabs(std::sin(i * 0.9)));
        c.fillRoundedRect(Rect(w * 0.12 + i * w * 0.06, h / 2 - bar / 2, w * 0.03, bar), 2, Color::white());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string source = pictures::outputFolder(argc, argv);
    const std::string images = source + "/resources/images";
    const std::string home = source + "/resources/demo/pictures/home";
    bool ok = writeAppPictures(images);
    for (const auto& picture : standin::demoHomePictures()) {
        const double w = picture.width, h = picture.height;
        ok &= pictures::writePngFile(home + "/" + picture.name + ".png", {w, h}, 1,
                                     [&](Canvas& c) { drawDemoPicture(c, picture.name, w, h); });
    }
    return ok ? 0 : 1;
}
