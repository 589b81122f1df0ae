// Draws the pictures of the forum's periphery into resources/images/: the
// nine icons of the older section grid, the arrow and check mark of the
// screening bar's pop-ups, and the carousel's page-counter ground. Every
// picture is drawn here from shapes and gradients.
// Usage: make_periphery_pictures [SOURCE_FOLDER]   (default: the source tree)

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "tools/pictures/PictureFiles.h"

using namespace platform;

namespace {

const Color kYellow = Color::rgb(248, 215, 28);
const Color kWhite = Color::white();

Path polygon(const std::vector<Point>& points)
{
    Path path;
    for (size_t i = 0; i < points.size(); ++i) {
        if (i == 0) {
            path.moveTo(points[i]);
        } else {
            path.lineTo(points[i]);
        }
    }
    path.close();
    return path;
}

Path star(double cx, double cy, double outer, double inner)
{
    std::vector<Point> points;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        const double a = -M_PI / 2 + i * M_PI / 5;
        points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return polygon(points);
}

Path heart(double cx, double cy, double s)
{
    Path path;
    for (int i = 0; i <= 60; ++i) {
        const double t = M_PI * 2 * i / 60.0;
        const double hx = 16 * std::pow(std::sin(t), 3);
        const double hy = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
        const Point p{cx + hx * s / 34, cy - hy * s / 34};
        if (i == 0) {
            path.moveTo(p);
        } else {
            path.lineTo(p);
        }
    }
    path.close();
    return path;
}

// A round badge in the section's colours with a white sign on it.
void sectionIcon(Canvas& c, Color from, Color to, const std::function<void(Canvas&)>& sign)
{
    c.clipRoundedRect(Rect(0, 0, 50, 50), 25);
    c.fillLinearGradient(Rect(0, 0, 50, 50), {0, 0}, from, {50, 50}, to);
    sign(c);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string images = pictures::outputFolder(argc, argv) + "/resources/images";
    bool ok = true;
    auto draw = [&](const std::string& name, Size size, const pictures::Drawing& paint) {
        ok &= pictures::writePng(images, name, size, paint);
    };

    // 1 my community: a house.
    draw("pomar_community_icon1", {50, 50}, [&](Canvas& c) {
        sectionIcon(c, Color::rgb(255, 205, 80), Color::rgb(245, 150, 40), [&](Canvas& c) {
            c.fillPath(polygon({{25, 12}, {38, 24}, {12, 24}}), kWhite);
            c.fillRect(Rect(16, 24, 18, 14), kWhite);
            c.fillRect(Rect(22, 29, 6, 9), Color::rgb(245, 160, 50));
        });
    });
    // 6 fragments: an open book.
    draw("pomar_community_icon2", {50, 50}, [&](Canvas& c) {
        sectionIcon(c, Color::rgb(150, 130, 230), Color::rgb(95, 75, 190), [&](Canvas& c) {
            c.fillPath(polygon({{11, 16}, {24, 19}, {24, 36}, {11, 33}}), kWhite);
            c.fillPath(polygon({{26, 19}, {39, 16}, {39, 33}, {26, 36}}), kWhite);
        });
    });
    // 3 city events: a flag.
    draw("pomar_community_icon3", {50, 50}, [&](Canvas& c) {
        sectionIcon(c, Color::rgb(110, 210, 140), Color::rgb(40, 160, 100), [&](Canvas& c) {
            c.strokeLine({17, 12}, {17, 39}, 2.4, kWhite);
            c.fillPath(polygon({{18, 13}, {36, 18}, {18, 25}}), kWhite);
        });
    });
    // 4 snapshots: a camera.
    draw("pomar_community_icon4", {50, 50}, [&](Canvas& c) {
        sectionIcon(c, Color::rgb(90, 190, 235), Color::rgb(40, 130, 210), [&](Canvas& c) {
            c.fillRoundedRect(Rect(11, 17, 28, 19), 3, kWhite);
            c.fillRect(Rect(19, 14, 12, 4), kWhite);
            c.fillEllipse(Rect(19, 20, 12, 12), Color::rgb(50, 140, 215));
            c.fillEllipse(Rect(22, 23, 6, 6), kWhite);
        });
    });
    // 5 a light moment: a smiling face.
    draw("pomar_community_icon5", {50, 50}, [&](Canvas& c) {
        sectionIcon(c, Color::rgb(255, 150, 110), Color::rgb(235, 90, 80), [&](Canvas& c) {
            c.fillEllipse(Rect(12, 12, 26, 26), kWhite);
            c.fillEllipse(Rect(18, 19, 4, 4), Color::rgb(235, 100, 85));
            c.fillEllipse(Rect(28, 19, 4, 4), Color::rgb(235, 100, 85));
            Path smile;
            smile.moveTo({18, 28}).lineTo({25, 32}).lineTo({32, 28});
            c.strokePath(smile, 2, Color::rgb(235, 100, 85));
        });
    });
    // 7 looking for a partner: two hearts.
    draw("pomar_community_icon6", {50, 50}, [&](Canvas& c) {
        sectionIcon(c, Color::rgb(255, 140, 175), Color::rgb(225, 70, 120), [&](Canvas& c) {
            c.fillPath(heart(21, 23, 20), kWhite);
            c.fillPath(heart(31, 29, 14), Color::rgb(255, 215, 228));
        });
    });
    // 2 at work: a briefcase.
    draw("pomar_community_icon7", {50, 50}, [&](Canvas& c) {
        sectionIcon(c, Color::rgb(120, 140, 170), Color::rgb(70, 90, 125), [&](Canvas& c) {
            c.fillRoundedRect(Rect(11, 18, 28, 18), 3, kWhite);
            c.strokeRoundedRect(Rect(19, 13, 12, 7), 2, 2, kWhite);
            c.fillRect(Rect(11, 25, 28, 2), Color::rgb(80, 100, 135));
        });
    });
    // 8 small life: a leaf.
    draw("pomar_community_icon8", {50, 50}, [&](Canvas& c) {
        sectionIcon(c, Color::rgb(170, 215, 90), Color::rgb(100, 170, 50), [&](Canvas& c) {
            c.fillEllipse(Rect(15, 13, 20, 26), kWhite);
            c.strokeLine({25, 15}, {25, 40}, 1.8, Color::rgb(110, 175, 60));
        });
    });
    // 9 series: a play sign on a screen with a star.
    draw("pomar_community_icon9", {50, 50}, [&](Canvas& c) {
        sectionIcon(c, Color::rgb(250, 110, 90), Color::rgb(200, 50, 90), [&](Canvas& c) {
            c.fillRoundedRect(Rect(10, 14, 30, 21), 3, kWhite);
            c.fillPath(polygon({{22, 19}, {30, 24.5}, {22, 30}}), Color::rgb(210, 60, 90));
            c.fillPath(star(38, 13, 5, 2.2), kYellow);
        });
    });

    // The screening bar's arrow and the sort list's check mark.
    draw("home_sort_arrow", {10, 6}, [](Canvas& c) { c.fillPath(polygon({{1, 1}, {9, 1}, {5, 5.5}}), kYellow); });
    draw("home_sort_selected", {20, 20}, [](Canvas& c) {
        Path tick;
        tick.moveTo({4, 10.5}).lineTo({8.5, 15}).lineTo({16.5, 5.5});
        c.strokePath(tick, 2.2, kYellow);
    });
    // The carousel's page counter sits on a dim round ground.
    draw("pomar_community_notice_page", {40, 40}, [](Canvas& c) {
        c.fillEllipse(Rect(2, 2, 36, 36), Color::rgbf(0, 0, 0, 0.35));
        c.strokeEllipse(Rect(2.5, 2.5, 35, 35), 1, Color::rgbf(1, 1, 1, 0.6));
    });
    return ok ? 0 : 1;
}
