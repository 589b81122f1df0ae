// Draws the forum's pictures: the post button and the comment button into
// resources/images/, and the demo forum's topic pictures (full and small)
// into resources/demo/pictures/forum/. Every picture is drawn here from
// shapes and gradients.
// Usage: make_forum_pictures [SOURCE_FOLDER]   (default: the source tree)

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/graphics/Canvas.h"
#include "tools/pictures/PictureFiles.h"
#include "tools/standin/DemoForum.h"

using namespace platform;
using pictures::writePng;
using pictures::writePngFile;

namespace {

// Builds a closed path through the three points; the mountain and cat scenes fill these.
Path triangle(Point a, Point b, Point c)
{
    Path path;
    path.moveTo(a).lineTo(b).lineTo(c).close();
    return path;
}

// Rolling hills across the lower part of a w × h picture.
void hills(Canvas& c, double w, double h, double top, Color color, double phase)
{
    // The path starts at the bottom-left corner, runs through 41 points of a sine curve around
    // `top`, then goes to the bottom-right corner and closes, so the fill covers everything under
    // the ridge. The curve swings by h * 0.05 and makes about one and a half waves across the
    // width; for h = 300 and top = 150 the ridge stays between 135 and 165.
    Path path;
    path.moveTo({0, h});
    for (int i = 0; i <= 40; ++i) {
        const double x = w * i / 40.0;
        path.lineTo({x, top + std::sin(x / w * 6.28 * 1.5 + phase) * h * 0.05});
    }
    path.lineTo({w, h}).close();
    c.fillPath(path, color);
}

// Vertical gradient from `from` at the top edge to `to` at the bottom edge.
void sky(Canvas& c, double w, double h, Color from, Color to)
{
    c.fillLinearGradient(Rect(0, 0, w, h), {0, 0}, from, {0, h}, to);
}

// Picks a scene by name and paints it in layers, each shape covering the ones before it. Any name
// not matched below falls through to the cat. `w` and `h` are always the full size; the small form
// scales the canvas instead.
void drawScene(Canvas& c, const std::string& name, double w, double h)
{
    if (name == "lake" || name == "river") {
        sky(c, w, h, Color::rgb(140, 200, 240), Color::rgb(225, 240, 250));
        hills(c, w, h, h * 0.5, Color::rgb(110, 160, 120), 0.3);
        // The water covers the lower 38% and overlaps the foot of the hills, which start at half
        // height.
        c.fillLinearGradient(Rect(0, h * 0.62, w, h * 0.38), {0, h * 0.62}, Color::rgb(90, 150, 200), {0, h},
                             Color::rgb(50, 100, 160));
        for (int i = 0; i < 6; ++i) {
            // Six ripples from 0.1w to 0.8w; i % 3 staggers their height in three steps of 0.04h.
            c.fillRoundedRect(Rect(w * (0.1 + 0.14 * i), h * (0.7 + 0.04 * (i % 3)), w * 0.08, 3), 1.5,
                              Color::rgb(200, 225, 245));
        }
    } else if (name == "sunset" || name == "bridge") {
        sky(c, w, h, Color::rgb(250, 160, 90), Color::rgb(250, 220, 150));
        c.fillEllipse(Rect(w * 0.42, h * 0.38, w * 0.16, w * 0.16), Color::rgb(255, 110, 60));
        hills(c, w, h, h * 0.62, Color::rgb(120, 70, 80), 1.2);
        // The bridge is the sunset scene plus a deck and five arches drawn over it.
        if (name == "bridge") {
            c.fillRect(Rect(0, h * 0.55, w, h * 0.04), Color::rgb(80, 50, 60));
            for (int i = 0; i < 5; ++i) {
                Path arch;
                // Arch centres sit at 0.1w, 0.3w ... 0.9w on the 0.7h line, each with radius
                // 0.08w.
                arch.arc({w * (0.1 + 0.2 * i), h * 0.7}, w * 0.08, 3.1416, 0, true);
                c.strokePath(arch, 6, Color::rgb(80, 50, 60));
            }
        }
    } else if (name == "mountain") {
        sky(c, w, h, Color::rgb(170, 210, 245), Color::rgb(240, 245, 250));
        c.fillPath(triangle({w * 0.05, h}, {w * 0.35, h * 0.25}, {w * 0.7, h}), Color::rgb(110, 120, 150));
        c.fillPath(triangle({w * 0.35, h}, {w * 0.7, h * 0.15}, {w * 1.0, h}), Color::rgb(90, 100, 135));
        // The white cap sits on the second peak at (0.7w, 0.15h) and ends where that peak's slopes
        // reach 0.25h.
        c.fillPath(triangle({w * 0.659, h * 0.25}, {w * 0.7, h * 0.15}, {w * 0.735, h * 0.25}), Color::white());
        hills(c, w, h, h * 0.82, Color::rgb(100, 150, 100), 2.0);
    } else if (name == "street" || name == "station") {
        sky(c, w, h, Color::rgb(70, 80, 120), Color::rgb(150, 140, 170));
        const Color blocks[] = {Color::rgb(60, 60, 80), Color::rgb(80, 75, 95), Color::rgb(50, 55, 70)};
        for (int i = 0; i < 6; ++i) {
            // (i * 3) % 5 gives 0, 3, 1, 4, 2, 0 for the six blocks, so their heights are 0.35,
            // 0.59, 0.43, 0.67, 0.51 and 0.35 of h. Every block stands on the 0.75h street line,
            // and the -4 leaves a gap between neighbours.
            const double bw = w / 6, bh = h * (0.35 + 0.08 * ((i * 3) % 5));
            c.fillRect(Rect(i * bw, h * 0.75 - bh, bw - 4, bh), blocks[i % 3]);
            for (int y = 0; y < 5; ++y) {
                // Five lit windows per block, the first 14 below the roof, spaced a sixth of the
                // block's height apart.
                c.fillRect(Rect(i * bw + bw * 0.25, h * 0.75 - bh + 14 + y * bh / 6, bw * 0.2, bh / 14),
                           Color::rgb(250, 215, 120));
            }
        }
        // The road is drawn after the blocks and covers the lower quarter.
        c.fillRect(Rect(0, h * 0.75, w, h * 0.25), Color::rgb(70, 70, 75));
        if (name == "station") {
            // Two rails that converge toward the middle of the street's far edge.
            c.strokeLine({w * 0.35, h}, {w * 0.48, h * 0.75}, 5, Color::rgb(190, 190, 200));
            c.strokeLine({w * 0.65, h}, {w * 0.52, h * 0.75}, 5, Color::rgb(190, 190, 200));
        } else {
            c.fillEllipse(Rect(w * 0.3, h * 0.82, w * 0.4, h * 0.06), Color::rgb(250, 215, 120, 0.5));
        }
    } else if (name == "cake") {
        c.fillRect(Rect(0, 0, w, h), Color::rgb(250, 235, 225));
        c.fillEllipse(Rect(w * 0.12, h * 0.62, w * 0.76, h * 0.18), Color::rgb(235, 235, 240));
        c.fillRoundedRect(Rect(w * 0.22, h * 0.38, w * 0.56, h * 0.32), 12, Color::rgb(245, 200, 150));
        c.fillRoundedRect(Rect(w * 0.2, h * 0.32, w * 0.6, h * 0.1), 16, Color::rgb(255, 250, 245));
        for (int i = 0; i < 5; ++i) {
            c.fillEllipse(Rect(w * (0.25 + 0.11 * i), h * 0.26, w * 0.07, w * 0.07), Color::rgb(220, 40, 70));
        }
    } else if (name == "flowers") {
        c.fillRect(Rect(0, 0, w, h), Color::rgb(235, 245, 230));
        for (int i = 0; i < 7; ++i) {
            // (i * 2) % 5 gives 0, 2, 4, 1, 3, 0, 2, so the seven flowers sit at different heights
            // between 0.3h and 0.7h.
            const double cx = w * (0.15 + 0.12 * i), cy = h * (0.3 + 0.1 * ((i * 2) % 5));
            c.strokeLine({cx, cy}, {cx, h}, 4, Color::rgb(90, 150, 80));
            const Color petal = i % 2 ? Color::rgb(250, 200, 60) : Color::rgb(240, 120, 150);
            // Six petals at 60-degree steps on a ring of radius 18, followed by a centre disc
            // drawn over them.
            for (int p = 0; p < 6; ++p) {
                const double a = p * 3.1416 / 3;
                c.fillEllipse(Rect(cx + std::cos(a) * 18 - 12, cy + std::sin(a) * 18 - 12, 24, 24), petal);
            }
            c.fillEllipse(Rect(cx - 10, cy - 10, 20, 20), Color::rgb(250, 240, 200));
        }
    } else if (name == "night") {
        sky(c, w, h, Color::rgb(20, 25, 60), Color::rgb(60, 60, 110));
        c.fillEllipse(Rect(w * 0.62, h * 0.12, w * 0.18, w * 0.18), Color::rgb(250, 240, 200));
        // A second disc in the sky's top colour, shifted right, covers part of the moon and leaves
        // a crescent.
        c.fillEllipse(Rect(w * 0.67, h * 0.1, w * 0.18, w * 0.18), Color::rgb(20, 25, 60));
        for (int i = 0; i < 40; ++i) {
            // Forty stars spread by wrapping multiples of fixed steps with fmod, all kept in the
            // top 60% of the picture.
            const double x = std::fmod(i * 137.5, w), y = std::fmod(i * 71.3, h * 0.6);
            c.fillEllipse(Rect(x, y, 3, 3), Color::white());
        }
        hills(c, w, h, h * 0.78, Color::rgb(15, 20, 40), 0.7);
    } else if (name == "books") {
        c.fillRect(Rect(0, 0, w, h), Color::rgb(240, 230, 210));
        const Color spines[] = {Color::rgb(180, 60, 60), Color::rgb(60, 110, 170), Color::rgb(220, 170, 60),
                                Color::rgb(80, 140, 100), Color::rgb(130, 90, 160)};
        for (int row = 0; row < 3; ++row) {
            const double base = h * (0.32 + 0.3 * row);
            c.fillRect(Rect(0, base, w, 10), Color::rgb(140, 100, 70));
            double x = w * 0.06;
            // Books are added until x passes 0.9w, so the count per row depends on the width. Each
            // book is 26 to 45 wide, and adding the row to the colour index shifts the colours
            // from shelf to shelf.
            for (int i = 0; x < w * 0.9; ++i) {
                const double bw = 26 + (i * 13) % 20, bh = h * 0.2 + (i * 17) % 30;
                c.fillRect(Rect(x, base - bh, bw, bh), spines[size_t(i + row) % 5]);
                x += bw + 4;
            }
        }
    } else {  // "cat"
        // The cat: an orange head with two ear triangles behind it, two eyes and a pink nose.
        c.fillRect(Rect(0, 0, w, h), Color::rgb(225, 235, 245));
        const double r = w * 0.3, cx = w * 0.5, cy = h * 0.55;
        c.fillPath(triangle({cx - r, cy - r * 0.3}, {cx - r * 0.8, cy - r * 1.3}, {cx - r * 0.2, cy - r * 0.9}),
                   Color::rgb(240, 170, 90));
        c.fillPath(triangle({cx + r, cy - r * 0.3}, {cx + r * 0.8, cy - r * 1.3}, {cx + r * 0.2, cy - r * 0.9}),
                   Color::rgb(240, 170, 90));
        c.fillEllipse(Rect(cx - r, cy - r, 2 * r, 2 * r), Color::rgb(240, 170, 90));
        c.fillEllipse(Rect(cx - r * 0.5, cy - r * 0.3, r * 0.25, r * 0.3), Color::rgb(40, 40, 40));
        c.fillEllipse(Rect(cx + r * 0.25, cy - r * 0.3, r * 0.25, r * 0.3), Color::rgb(40, 40, 40));
        c.fillPath(triangle({cx - r * 0.1, cy + r * 0.15}, {cx + r * 0.1, cy + r * 0.15}, {cx, cy + r * 0.28}),
                   Color::rgb(230, 110, 120));
    }
}

// Writes the two fixed app buttons and returns false if either write fails.
bool writeButtons(const std::string& images)
{
    bool ok = true;
    // The floating post button: a yellow disc with a pen stroke and a plus.
    ok &= writePng(images, "forum_post_btn", {68, 68}, [](Canvas& c) {
        // The shadow goes first so the disc covers it, leaving only a soft edge shifted 2 down.
        c.drawShadow(Rect(6, 6, 56, 56), 28, Color::rgb(0, 0, 0, 0.25), {0, 2}, 6);
        c.fillEllipse(Rect(6, 6, 56, 56), Color::rgb(248, 215, 28));
        // The two strokes cross at (34, 34), the centre of the 56-wide disc.
        c.strokeLine({34, 20}, {34, 48}, 4, Color::white());
        c.strokeLine({20, 34}, {48, 34}, 4, Color::white());
    });
    // The comment button: a grey speech bubble.
    ok &= writePng(images, "home_comment", {22, 22}, [](Canvas& c) {
        c.strokeRoundedRect(Rect(2.5, 3.5, 17, 12), 3, 1.5, Color::rgb(155, 155, 155));
        Path tail;
        tail.moveTo({6, 15.5}).lineTo({5, 19.5}).lineTo({10, 15.5});
        c.strokePath(tail, 1.5, Color::rgb(155, 155, 155));
        for (int i = 0; i < 3; ++i) {
            c.fillEllipse(Rect(6.5 + i * 3.5, 8.7, 2, 2), Color::rgb(155, 155, 155));
        }
    });
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string source = pictures::outputFolder(argc, argv);
    const std::string images = source + "/resources/images";
    const std::string forum = source + "/resources/demo/pictures/forum";
    bool ok = writeButtons(images);
    // Each demo topic picture is written twice: once at full size and once into mini/.
    for (const auto& picture : standin::demoForumPictures()) {
        const double w = picture.width, h = picture.height;
        ok &= writePngFile(forum + "/" + picture.name + ".png", {w, h}, 1,
                           [&](Canvas& c) { drawScene(c, picture.name, w, h); });
        // The small form: the same scene at half the size.
        const double k = 0.5;
        // The file is half the size, and scaleBy lets drawScene keep its full-size coordinates; a
        // 600 x 400 scene becomes a 300 x 200 file.
        ok &= writePngFile(forum + "/mini/" + picture.name + ".png", {w * k, h * k}, 1, [&](Canvas& c) {
            c.scaleBy(k, k);
            drawScene(c, picture.name, w, h);
        });
    }
    // ok &= lets every picture be attempted even after a failure; any failure makes the exit code
    // 1.
    return ok ? 0 : 1;
}
