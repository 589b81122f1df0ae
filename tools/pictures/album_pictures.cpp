// Draws the album's pictures: the page's and the post cell's icons into
// resources/images/, and the demo albums' photos into
// resources/demo/pictures/album/. Every picture is drawn here from shapes
// and gradients.
// Usage: make_album_pictures [SOURCE_FOLDER]   (default: the source tree)

#include <cmath>
#include <string>

#include "platform/graphics/Canvas.h"
#include "tools/pictures/PictureFiles.h"
#include "tools/standin/DemoAlbum.h"

using namespace platform;
using pictures::writePng;

namespace {

Path heart(double x, double y, double s)
{
    Path path;
    path.moveTo({x + s / 2, y + s * 0.9})
        .curveTo({x - s * 0.1, y + s * 0.5}, {x + s * 0.05, y + s * 0.02}, {x + s / 2, y + s * 0.28})
        .curveTo({x + s * 0.95, y + s * 0.02}, {x + s * 1.1, y + s * 0.5}, {x + s / 2, y + s * 0.9})
        .close();
    return path;
}

bool writeIcons(const std::string& images)
{
    bool ok = true;
    const Color grey = Color::rgb(170, 170, 170);
    // The navigation bar is white: its entries are drawn in the bar's dark ink,
    // as the other bar buttons are.
    const Color barInk = Color::rgb(60, 60, 60);
    // The publisher entry of the navigation bar: a plus.
    ok &= writePng(images, "add", {22, 22}, [&](Canvas& c) {
        c.strokeLine({11, 3}, {11, 19}, 2.2, barInk);
        c.strokeLine({3, 11}, {19, 11}, 2.2, barInk);
    });
    // The report entry: three dots.
    ok &= writePng(images, "navbar_more", {22, 22}, [&](Canvas& c) {
        for (int i = 0; i < 3; ++i) {
            c.fillEllipse(Rect(2 + i * 7, 9, 4, 4), barInk);
        }
    });
    // The avatar before the profile arrives ("me") is drawn with the Me tab's pictures.
    // The avatar placeholder while the picture loads.
    ok &= writePng(images, "placeHolder", {80, 80}, [](Canvas& c) {
        c.fillRect(Rect(0, 0, 80, 80), Color::rgb(225, 225, 228));
        c.fillEllipse(Rect(28, 18, 24, 24), Color::rgb(200, 200, 205));
        c.fillEllipse(Rect(16, 48, 48, 44), Color::rgb(200, 200, 205));
    });
    // Gender marks: a blue disc with an arrow, a pink disc with a cross.
    ok &= writePng(images, "boy", {15, 15}, [](Canvas& boy) {
        boy.fillEllipse(Rect(0, 0, 15, 15), Color::rgb(74, 144, 226));
        boy.strokeEllipse(Rect(3, 5.5, 6, 6), 1.3, Color::white());
        boy.strokeLine({8, 6.5}, {11.5, 3}, 1.3, Color::white());
        boy.strokeLine({9, 3}, {11.5, 3}, 1.3, Color::white());
        boy.strokeLine({11.5, 3}, {11.5, 5.5}, 1.3, Color::white());
    });
    ok &= writePng(images, "girl", {15, 15}, [](Canvas& girl) {
        girl.fillEllipse(Rect(0, 0, 15, 15), Color::rgb(240, 110, 150));
        girl.strokeEllipse(Rect(4.5, 2.5, 6, 6), 1.3, Color::white());
        girl.strokeLine({7.5, 8.5}, {7.5, 12.5}, 1.3, Color::white());
        girl.strokeLine({5.5, 10.5}, {9.5, 10.5}, 1.3, Color::white());
    });
    // The small application mark beside the member number: a moon on yellow.
    ok &= writePng(images, "Icon-Small", {20, 20}, [](Canvas& c) {
        c.fillRoundedRect(Rect(0, 0, 20, 20), 4.5, Color::rgb(248, 215, 28));
        c.fillEllipse(Rect(4, 4, 12, 12), Color::white());
        c.fillEllipse(Rect(7.5, 2.5, 11, 11), Color::rgb(248, 215, 28));
    });
    // The comment count: a grey speech bubble.
    ok &= writePng(images, "speechbubble", {20, 20}, [&](Canvas& c) {
        c.strokeRoundedRect(Rect(2, 3, 16, 11), 3, 1.4, grey);
        Path tail;
        tail.moveTo({5.5, 14}).lineTo({4.5, 18}).lineTo({9.5, 14});
        c.strokePath(tail, 1.4, grey);
    });
    // The like count: a grey outlined heart, and a red one once liked.
    ok &= writePng(images, "hearts", {20, 20}, [&](Canvas& c) { c.strokePath(heart(2, 2, 16), 1.4, grey); });
    ok &= writePng(images, "heart_red", {20, 20},
                   [](Canvas& red) { red.fillPath(heart(2, 2, 16), Color::rgb(235, 70, 80)); });
    return ok;
}

// One photo of a demo album: a sky, a light and a landscape whose colours
// follow the picture's number.
void drawPhoto(Canvas& c, size_t index, double s)
{
    struct Palette {
        Color skyTop, skyBottom, light, near, far;
    };
    static const Palette palettes[] = {
        {Color::rgb(255, 170, 110), Color::rgb(255, 230, 180), Color::rgb(255, 250, 220), Color::rgb(90, 120, 80), Color::rgb(140, 160, 110)},
        {Color::rgb(120, 190, 240), Color::rgb(220, 240, 250), Color::rgb(255, 245, 200), Color::rgb(80, 160, 70), Color::rgb(140, 200, 110)},
        {Color::rgb(70, 140, 210), Color::rgb(170, 215, 240), Color::rgb(255, 255, 240), Color::rgb(30, 90, 160), Color::rgb(60, 130, 190)},
        {Color::rgb(90, 60, 140), Color::rgb(240, 140, 120), Color::rgb(255, 200, 150), Color::rgb(50, 40, 70), Color::rgb(100, 70, 110)},
        {Color::rgb(190, 210, 230), Color::rgb(245, 248, 252), Color::rgb(255, 255, 255), Color::rgb(235, 240, 245), Color::rgb(200, 210, 225)},
        {Color::rgb(20, 20, 50), Color::rgb(60, 40, 80), Color::rgb(255, 120, 80), Color::rgb(30, 25, 40), Color::rgb(70, 50, 70)},
        {Color::rgb(230, 215, 190), Color::rgb(250, 240, 225), Color::rgb(160, 200, 120), Color::rgb(150, 110, 80), Color::rgb(190, 150, 110)},
        {Color::rgb(160, 210, 160), Color::rgb(230, 245, 220), Color::rgb(250, 120, 150), Color::rgb(60, 130, 60), Color::rgb(110, 170, 90)},
        {Color::rgb(10, 20, 60), Color::rgb(40, 60, 120), Color::rgb(255, 250, 210), Color::rgb(20, 30, 60), Color::rgb(40, 50, 90)},
        {Color::rgb(120, 130, 145), Color::rgb(180, 190, 200), Color::rgb(220, 225, 230), Color::rgb(70, 80, 90), Color::rgb(110, 120, 130)},
        {Color::rgb(110, 200, 250), Color::rgb(200, 235, 255), Color::rgb(250, 80, 80), Color::rgb(100, 180, 90), Color::rgb(150, 210, 120)},
        {Color::rgb(250, 190, 110), Color::rgb(255, 225, 170), Color::rgb(250, 250, 230), Color::rgb(190, 90, 40), Color::rgb(220, 140, 60)},
    };
    const Palette& p = palettes[index % std::size(palettes)];
    c.fillLinearGradient(Rect(0, 0, s, s), {0, 0}, p.skyTop, {0, s}, p.skyBottom);
    const double lx = s * (0.25 + 0.5 * double(index % 3) / 2);
    c.fillEllipse(Rect(lx - s * 0.09, s * 0.18, s * 0.18, s * 0.18), p.light);
    for (int layer = 0; layer < 2; ++layer) {
        Path hill;
        const double top = s * (layer == 0 ? 0.55 : 0.7);
        hill.moveTo({0, s});
        for (int i = 0; i <= 40; ++i) {
            const double x = s * i / 40.0;
            hill.lineTo({x, top + std::sin(x / s * 6.28 * (1 + layer) + double(index)) * s * 0.05});
        }
        hill.lineTo({s, s}).close();
        c.fillPath(hill, layer == 0 ? p.far : p.near);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string source = pictures::outputFolder(argc, argv);
    const std::string images = source + "/resources/images";
    const std::string album = source + "/resources/demo/pictures/album";
    bool ok = writeIcons(images);
    const auto& names = standin::demoAlbumPictures();
    for (size_t i = 0; i < names.size(); ++i) {
        ok &= pictures::writePngFile(album + "/" + names[i] + ".png", {480, 480}, 1,
                                     [&](Canvas& c) { drawPhoto(c, i, 480); });
    }
    return ok ? 0 : 1;
}
