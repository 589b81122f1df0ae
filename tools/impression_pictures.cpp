// Draws the impression screens' pictures into resources/images/: the gender
// menu's arrow, the applicant tile's shades, placeholder and sample picture,
// and the application panel's background. Every picture is drawn here from
// shapes and gradients.
// Usage: make_impression_pictures [OUTPUT_FOLDER]   (default: the source tree's resources/images)

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"

using namespace platform;

namespace {

bool report(bool ok, const std::string& path)
{
    if (!ok) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

bool writePng(const std::string& folder, const std::string& name, Size points, const std::function<void(Canvas&)>& draw)
{
    Canvas canvas(points, 2);
    draw(canvas);
    const std::string path = folder + "/" + name + "@2x.png";
    return report(canvas.writePng(path), path);
}

bool writeJpeg(const std::string& folder, const std::string& stem, Size points, const std::function<void(Canvas&)>& draw)
{
    Canvas canvas(points, 2);
    draw(canvas);
    const std::string path = folder + "/" + stem + "@2x.jpg";
    ImagePtr image = canvas.makeImage();
    std::ofstream out(path, std::ios::binary);
    out << (image ? image->jpegData(0.85) : std::string());
    return report(bool(out) && image, path);
}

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
#ifdef LUNAVY_SOURCE_DIR
    std::string images = std::string(LUNAVY_SOURCE_DIR) + "/resources/images";
#else
    std::string images = "resources/images";
#endif
    if (argc > 1) {
        images = argv[1];
    }
    std::filesystem::create_directories(images);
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
    ok &= writeJpeg(images, "6", {125, 135}, [](Canvas& c) {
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
    return ok ? 0 : 1;
}
