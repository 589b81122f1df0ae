// Draws the project's own simple pictures into resources/images/.
// Usage: make_images [OUTPUT_FOLDER]   (default: the source tree's resources/images)

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/graphics/Canvas.h"

using namespace platform;

namespace {

// Draws on a canvas at scale 2, which the "@2x" suffix of the file name marks. A failed writePng
// prints to stderr and returns false, and success prints the path on stdout. main folds every
// result into one flag.
bool write(const std::string& folder, const std::string& name, Size points,
           const std::function<void(Canvas&)>& draw)
{
    Canvas canvas(points, 2);
    draw(canvas);
    std::string path = folder + "/" + name + "@2x.png";
    if (!canvas.writePng(path)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
#ifdef LUNAVY_SOURCE_DIR
    // LUNAVY_SOURCE_DIR is a compile-time macro. Without it, the default folder is relative to the
    // working directory.
    std::string folder = std::string(LUNAVY_SOURCE_DIR) + "/resources/images";
#else
    std::string folder = "resources/images";
#endif
    // The first argument replaces the default folder, and any further arguments are ignored.
    if (argc > 1) {
        folder = argv[1];
    }
    // This overload throws std::filesystem::filesystem_error on failure, which ends the program
    // before anything is drawn. A folder that already exists is not an error.
    std::filesystem::create_directories(folder);
    const Color white = Color::white();
    const double stroke = 3;
    // Each write runs even after an earlier one fails, so every picture is attempted and the exit
    // code reflects all of them.
    bool ok = true;
    // The loading overlay's result pictures: white marks on a clear ground, 37 x 37 points.
    ok &= write(folder, "success", {37, 37}, [&](Canvas& c) {
        // A check mark made of two strokes: a short one down-right from (8, 19.5) to (15, 26.5),
        // then a long one up to (29.5, 11).
        c.strokePath(Path().moveTo({8, 19.5}).lineTo({15, 26.5}).lineTo({29.5, 11}), stroke, white);
    });
    ok &= write(folder, "error", {37, 37}, [&](Canvas& c) {
        c.strokePath(Path().moveTo({10, 10}).lineTo({27, 27}), stroke, white);
        c.strokePath(Path().moveTo({27, 10}).lineTo({10, 27}), stroke, white);
    });
    // The account screens: logo, form icons, choice marks, WeChat button,
    // placeholder avatar, the landing picture and the welcome pages.
    const Color yellow = Color::rgb(248, 215, 28);
    const Color grey = Color::rgb(150, 150, 150);
    // Makes a crescent: a white disc, then a disc of the same size in the ground colour, shifted
    // right by 28% of the width and up by 0.4 of that shift. For the logo, width 44 gives a shift
    // of 12.32, so the second disc starts at (30.32, 13.07). The look depends on `ground` matching
    // what lies under the second disc.
    auto moon = [&](Canvas& c, Rect r, Color ground) {
        c.fillEllipse(r, Color::white());
        double shift = r.width() * 0.28;
        c.fillEllipse(Rect(r.x() + shift, r.y() - shift * 0.4, r.width(), r.height()), ground);
    };
    ok &= write(folder, "logo", {80, 80}, [&](Canvas& c) {
        c.fillEllipse(Rect(0, 0, 80, 80), yellow);
        moon(c, Rect(18, 18, 44, 44), yellow);
    });
    ok &= write(folder, "login_user", {20, 20}, [&](Canvas& c) {
        c.fillEllipse(Rect(6, 1, 8, 8), grey);
        c.fillRoundedRect(Rect(2, 11, 16, 8), 4, grey);
    });
    ok &= write(folder, "login_password", {20, 20}, [&](Canvas& c) {
        c.strokeRoundedRect(Rect(6, 2, 8, 10), 4, 2, grey);
        c.fillRoundedRect(Rect(3, 8, 14, 11), 2, grey);
    });
    auto eye = [&](Canvas& c, bool open) {
        // Two cubic curves run from (2, 11) to (20, 11) over the top and back along the bottom,
        // forming an almond-shaped lid around the pupil.
        Path lid = Path().moveTo({2, 11}).curveTo({7, 4}, {15, 4}, {20, 11}).curveTo({15, 18}, {7, 18}, {2, 11});
        c.strokePath(lid, 1.5, grey);
        c.fillEllipse(Rect(8, 8, 6, 6), grey);
        if (!open) {
            // The closed look adds a diagonal slash from the lower left to the upper right across
            // the whole eye.
            c.strokeLine({4, 19}, {18, 3}, 1.5, grey);
        }
    };
    ok &= write(folder, "login_password_visible", {22, 22}, [&](Canvas& c) { eye(c, true); });
    ok &= write(folder, "login_password_invisible", {22, 22}, [&](Canvas& c) { eye(c, false); });
    ok &= write(folder, "login_wechat_btn", {65, 65}, [&](Canvas& c) {
        c.fillEllipse(Rect(0, 0, 65, 65), Color::rgb(65, 185, 70));
        c.fillEllipse(Rect(12, 17, 26, 21), white);
        c.fillEllipse(Rect(28, 27, 24, 19), white);
        // A green outline on the second bubble, in the same colour as the ground, separates it
        // from the first bubble where the two overlap.
        c.strokeEllipse(Rect(28, 27, 24, 19), 1.5, Color::rgb(65, 185, 70));
    });
    ok &= write(folder, "signup_item_selected", {18, 18}, [&](Canvas& c) {
        c.fillEllipse(Rect(0, 0, 18, 18), yellow);
        c.strokePath(Path().moveTo({4.5, 9}).lineTo({7.5, 12}).lineTo({13.5, 6}), 2, white);
    });
    ok &= write(folder, "signup_item_unselected", {18, 18}, [&](Canvas& c) {
        c.strokeEllipse(Rect(1, 1, 16, 16), 1.5, grey);
    });
    ok &= write(folder, "PlaceHolder", {80, 80}, [&](Canvas& c) {
        c.fillEllipse(Rect(0, 0, 80, 80), Color::rgb(225, 225, 225));
        c.fillEllipse(Rect(27, 16, 26, 26), white);
        c.fillEllipse(Rect(14, 46, 52, 40), white);
    });

    // Full-screen pictures for a screen of 375 x 667 points.
    const Size screen{375, 667};
    const Font title = Font::boldSystemFont(34);
    const Font line = Font::systemFont(17);
    ok &= write(folder, "welcomepage_bg", screen, [&](Canvas& c) {
        // A vertical gradient from the top edge (0, 0) to the bottom edge (0, 667).
        c.fillLinearGradient(Rect(0, 0, 375, 667), {0, 0}, Color::rgb(44, 52, 92), {0, 667}, Color::rgb(236, 140, 96));
        moon(c, Rect(147, 150, 80, 80), Color::rgb(52, 60, 100));
        c.drawText("Lunavy", Rect(0, 260, 375, 44), title, white, TextAlignment::Center);
        c.drawText("在城市里，遇见对的人", Rect(0, 314, 375, 26), line, white, TextAlignment::Center);
    });
    struct Page {
        const char* heading;
        const char* text;
        Color top;
        Color bottom;
    };
    const Page pages[] = {
        {"遇见", "单身的你，和同城的 TA", Color::rgb(255, 214, 102), Color::rgb(247, 148, 80)},
        {"圈子", "在社区里聊聊工作和生活", Color::rgb(120, 200, 190), Color::rgb(60, 130, 170)},
        {"印象", "编辑为你写一篇个人故事", Color::rgb(250, 170, 180), Color::rgb(190, 100, 160)},
        {"开始吧", "轻触下方，开启你的旅程", Color::rgb(44, 52, 92), Color::rgb(236, 140, 96)},
    };
    // Four pages give the files introductory1_iPhone6 to introductory4_iPhone6, numbered from 1.
    for (int i = 0; i < 4; ++i) {
        const Page& page = pages[i];
        std::string name = "introductory" + std::to_string(i + 1) + "_iPhone6";
        // Capturing page and i by reference works because write calls draw before it returns,
        // while both are still in scope.
        ok &= write(folder, name, screen, [&](Canvas& c) {
            c.fillLinearGradient(Rect(0, 0, 375, 667), {0, 0}, page.top, {0, 667}, page.bottom);
            // The moon's second disc uses the page's top colour as its ground.
            moon(c, Rect(157, 170, 60, 60), page.top);
            c.drawText(page.heading, Rect(0, 270, 375, 44), title, white, TextAlignment::Center);
            c.drawText(page.text, Rect(0, 326, 375, 26), line, white, TextAlignment::Center);
            for (int dot = 0; dot < 4; ++dot) {
                // Four 7-point dots sit at x = 160, 174, 188 and 202. The dot whose index equals
                // the page's is solid white, and the rest use Color::white(1, 0.4).
                c.fillEllipse(Rect(160 + dot * 14, 600, 7, 7), dot == i ? white : Color::white(1, 0.4));
            }
        });
    }
    // The exit status is 1 if any picture failed.
    return ok ? 0 : 1;
}
