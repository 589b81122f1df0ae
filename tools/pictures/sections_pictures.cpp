// Draws the section pages' pictures into resources/images/: the five
// section icons of the index, the four sort icons of a section's menu (plain
// and chosen) and the compose button of its bar. Every picture is drawn here
// from shapes and gradients.
// Usage: make_sections_pictures [SOURCE_FOLDER]   (default: the source tree)

#include <cmath>
#include <functional>
#include <string>

#include "platform/graphics/Canvas.h"
#include "tools/pictures/PictureFiles.h"

using namespace platform;

namespace {

// Writes the section pages' icons as PNG files into the resources/images folder under the folder
// chosen on the command line. Each picture is a lambda passed to pictures::writePng through the
// draw helper. The five index tiles share sectionIcon for their rounded gradient ground and differ
// only in colours and white sign. The sort and compose icons are free painters taking a colour, so
// each shape is written twice: grey or dark for plain and pressed, yellow for chosen.
const Color kYellow = Color::rgb(248, 215, 28);
const Color kGrey = Color::rgb(131, 131, 131);
const Color kDark = Color::rgb(74, 74, 74);

// Samples the parametric heart curve at 61 points, the last equal to the first at t = 2π. Dividing
// by 34 makes the width about s: hx spans -16..16, so s = 14 gives x from cx - 6.6 to cx + 6.6.
// Subtracting hy puts the tip (hy = -17 at t = π) and the lobes (hy up to 12) on opposite sides of
// cy.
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

// A section icon: a rounded tile in the section's colours with a white sign.
void sectionIcon(Canvas& c, Color from, Color to, const std::function<void(Canvas&)>& sign)
{
    // The clip is never restored, so the sign drawn afterwards is cut to the same rounded tile.
    c.clipRoundedRect(Rect(0, 0, 46, 46), 10);
    c.fillLinearGradient(Rect(0, 0, 46, 46), {0, 0}, from, {46, 46}, to);
    sign(c);
}

// Sort icons on a 20-point square.
void clockIcon(Canvas& c, Color color)
{
    c.strokeEllipse(Rect(3, 3, 14, 14), 1.6, color);
    c.strokeLine({10, 6}, {10, 10}, 1.6, color);
    c.strokeLine({10, 10}, {13, 12}, 1.6, color);
}

void penIcon(Canvas& c, Color color)
{
    c.strokeLine({5, 15}, {14, 6}, 2.2, color);
    c.strokeLine({4, 17}, {16, 17}, 1.4, color);
}

void bubbleIcon(Canvas& c, Color color)
{
    c.strokeRoundedRect(Rect(3, 4, 14, 10), 3, 1.6, color);
    Path tail;
    tail.moveTo({7, 14}).lineTo({6, 17.5}).lineTo({10.5, 14});
    c.strokePath(tail, 1.6, color);
}

void thumbIcon(Canvas& c, Color color)
{
    // At s = 14 the outline is about 13 points wide around (10, 10.5), which fits inside the
    // 20-point square.
    c.strokePath(heart(10, 10.5, 14), 1.6, color);
}

void editIcon(Canvas& c, Color color)
{
    c.strokeRoundedRect(Rect(4, 6, 14, 14), 2, 1.8, color);
    c.strokeLine({10, 14}, {20, 4}, 2.2, color);
}

}  // namespace

int main(int argc, char** argv)
{
    // The images folder is appended to whatever outputFolder returns, so the argument names a tree
    // root rather than the images folder itself.
    const std::string images = pictures::outputFolder(argc, argv) + "/resources/images";
    bool ok = true;
    auto draw = [&](const std::string& name, Size size, const pictures::Drawing& paint) {
        // Because of &=, one failed write makes the exit status 1, but the remaining pictures are
        // still written.
        ok &= pictures::writePng(images, name, size, paint);
    };

    const Color white = Color::white();
    // A moon, two hearts, a star, a face and a broadcast mast.
    draw("forum_section_logo1", {46, 46}, [&](Canvas& c) {
        sectionIcon(c, Color::rgb(120, 110, 230), Color::rgb(70, 60, 170), [&](Canvas& c) {
            c.fillEllipse(Rect(11, 10, 24, 24), white);
            // A disc in a colour between the gradient's ends, shifted up and right, covers part of
            // the white disc and leaves a crescent.
            c.fillEllipse(Rect(18, 6, 22, 22), Color::rgb(100, 90, 210));
        });
    });
    draw("forum_section_logo2", {46, 46}, [&](Canvas& c) {
        sectionIcon(c, Color::rgb(255, 140, 160), Color::rgb(230, 80, 110), [&](Canvas& c) {
            c.fillPath(heart(18, 21, 18), white);
            c.fillPath(heart(29, 26, 14), Color::rgb(255, 220, 228));
        });
    });
    draw("forum_section_logo3", {46, 46}, [&](Canvas& c) {
        sectionIcon(c, Color::rgb(255, 200, 70), Color::rgb(245, 150, 30), [&](Canvas& c) {
            Path star;
            for (int i = 0; i < 10; ++i) {
                // Even points lie on the outer radius and odd points on the inner one, 36 degrees
                // apart. The first point sits straight above the centre, at (23, 9).
                const double r = i % 2 == 0 ? 15 : 6.5;
                const double a = -M_PI / 2 + i * M_PI / 5;
                const Point p{23 + r * std::cos(a), 24 + r * std::sin(a)};
                if (i == 0) {
                    star.moveTo(p);
                } else {
                    star.lineTo(p);
                }
            }
            star.close();
            c.fillPath(star, white);
        });
    });
    draw("forum_section_logo4", {46, 46}, [&](Canvas& c) {
        sectionIcon(c, Color::rgb(90, 200, 190), Color::rgb(40, 150, 160), [&](Canvas& c) {
            c.fillEllipse(Rect(10, 10, 26, 26), white);
            c.fillEllipse(Rect(16, 18, 4, 4), Color::rgb(40, 150, 160));
            c.fillEllipse(Rect(26, 18, 4, 4), Color::rgb(40, 150, 160));
            c.strokeLine({17, 28}, {29, 28}, 2, Color::rgb(40, 150, 160));
        });
    });
    draw("forum_section_logo5", {46, 46}, [&](Canvas& c) {
        sectionIcon(c, Color::rgb(250, 120, 90), Color::rgb(210, 60, 60), [&](Canvas& c) {
            c.fillEllipse(Rect(20, 17, 6, 6), white);
            c.strokeEllipse(Rect(14, 11, 18, 18), 2, white);
            c.strokeLine({23, 23}, {17, 37}, 2.2, white);
            c.strokeLine({23, 23}, {29, 37}, 2.2, white);
        });
    });

    // paint is a plain function pointer, so every sort painter must be a capture-free function
    // taking the canvas and a colour.
    struct SortIcon {
        const char* name;
        void (*paint)(Canvas&, Color);
    };
    const SortIcon sorts[] = {{"Community_pop_recent", clockIcon},
                              {"Community_pop_publishtime", penIcon},
                              {"Community_pop_comment", bubbleIcon},
                              {"Community_pop_like", thumbIcon}};
    for (const auto& sort : sorts) {
        // Capturing sort by reference works because draw runs the painter before the loop moves
        // on. Each name yields a grey file and a yellow file with "_selected" appended.
        draw(sort.name, {20, 20}, [&](Canvas& c) { sort.paint(c, kGrey); });
        draw(std::string(sort.name) + "_selected", {20, 20}, [&](Canvas& c) { sort.paint(c, kYellow); });
    }

    draw("pomar_community_navbar_edit", {24, 24}, [](Canvas& c) { editIcon(c, kDark); });
    draw("pomar_community_navbar_edit_pressed", {24, 24}, [](Canvas& c) { editIcon(c, kGrey); });
    return ok ? 0 : 1;
}
