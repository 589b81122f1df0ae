// Draws the pictures of the impression showcase's header and card into
// resources/images/: the header's theme picture, the card's like (plain and
// liked), add-friend and message pictures. Everything is drawn here from
// shapes and gradients.
// Usage: make_showcase_pictures [OUTPUT_FOLDER]   (default: the source tree's resources/images)

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"

using namespace platform;

namespace {

bool writePng(const std::string& folder, const std::string& name, Size points, const std::function<void(Canvas&)>& draw)
{
    Canvas canvas(points, 2);
    draw(canvas);
    const std::string path = folder + "/" + name + "@2x.png";
    if (!canvas.writePng(path)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

// A heart inside a 20-point square.
Path heart()
{
    return Path()
        .moveTo({10, 17})
        .curveTo({3, 12}, {1, 8}, {3, 5})
        .curveTo({5, 2}, {9, 3}, {10, 6})
        .curveTo({11, 3}, {15, 2}, {17, 5})
        .curveTo({19, 8}, {17, 12}, {10, 17})
        .close();
}

}  // namespace

int main(int argc, char** argv)
{
#ifdef LUNAVY_SOURCE_DIR
    std::string images = std::string(LUNAVY_SOURCE_DIR) + "/resources/images";
#else
    std::string images = "resources/images";
#endif
    if (argc > 1) {
        images = argv[1];
    }
    std::filesystem::create_directories(images);
    const Color grey = Color::rgb(150, 150, 150);
    bool ok = true;
    ok &= writePng(images, "home_like", {20, 20}, [&](Canvas& c) { c.strokePath(heart(), 1.5, grey); });
    ok &= writePng(images, "home_like_selected", {20, 20},
                   [](Canvas& c) { c.fillPath(heart(), Color::rgb(242, 88, 96)); });
    // A head and shoulders with a plus at the lower right.
    ok &= writePng(images, "home_add", {20, 20}, [&](Canvas& c) {
        c.strokeEllipse(Rect(5, 2, 7, 7), 1.5, grey);
        c.strokePath(Path().moveTo({2, 18}).curveTo({2, 12}, {15, 12}, {15, 18}), 1.5, grey);
        c.strokeLine({16, 9}, {16, 15}, 1.5, grey);
        c.strokeLine({13, 12}, {19, 12}, 1.5, grey);
    });
    // A speech bubble with three dots.
    ok &= writePng(images, "home_sendmsg", {20, 20}, [](Canvas& c) {
        const Color blue = Color::rgb(86, 208, 235);
        c.fillPath(Path().addRoundedRect(Rect(1, 3, 18, 12), 4), blue);
        c.fillPath(Path().moveTo({5, 14}).lineTo({5, 19}).lineTo({10, 14}).close(), blue);
        for (double x : {6.0, 10.0, 14.0}) {
            c.fillEllipse(Rect(x - 1.2, 7.8, 2.4, 2.4), Color::white());
        }
    });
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
