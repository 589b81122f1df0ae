// Writes the demo movies into resources/demo/files/movies/: the movie the
// camera films and the photo library offers in the runner (an afternoon in a
// park, a kite in the wind), and the movie the demo chat partner sends back
// (the evening sea). Every picture is drawn here and encoded through the
// video library (H.264 and AAC, the index at the front).
// Usage: make_demo_movies [SOURCE_FOLDER]   (default: the source tree)

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/graphics/Canvas.h"
#include "platform/video/MovieWriter.h"
#include "tools/pictures/PictureFiles.h"
#include "tools/standin/DemoChat.h"

using namespace platform;

namespace {

constexpr int kFrameRate = 25;
constexpr int kSeconds = 4;

// Draws each picture on a canvas of the movie's size and writes the movie.
bool writeDrawnMovie(const std::string& path, int width, int height, double tone,
                     const std::function<void(Canvas&, double)>& draw)
{
    MovieSpec spec;
    spec.width = width;
    spec.height = height;
    spec.frameRate = kFrameRate;
    spec.frames = kFrameRate * kSeconds;
    spec.toneHertz = tone;
    spec.quality = 26;
    std::string error;
    const bool ok = writeMovie(path, spec, [&](int index, uint32_t* pixels) {
        Canvas canvas({static_cast<double>(width), static_cast<double>(height)}, 1);
        draw(canvas, static_cast<double>(index) / kFrameRate);
        const auto picture = canvas.makeImage();
        std::copy(picture->pixels().begin(), picture->pixels().end(), pixels);
    }, &error);
    if (!ok) {
        std::fprintf(stderr, "%s\n", error.c_str());
    }
    return pictures::report(ok, path);
}

void cloud(Canvas& c, double x, double y, double scale)
{
    const Color white = Color::rgb(255, 255, 255, 0.92);
    c.fillEllipse(Rect(x, y + 8 * scale, 44 * scale, 20 * scale), white);
    c.fillEllipse(Rect(x + 10 * scale, y, 26 * scale, 24 * scale), white);
    c.fillEllipse(Rect(x + 24 * scale, y + 4 * scale, 28 * scale, 22 * scale), white);
}

// An afternoon in a park, filmed upright: clouds drifting over a lawn, a tree,
// and a red kite dancing on its string.
void park(Canvas& c, double t)
{
    const double w = 270, h = 480;
    c.fillLinearGradient(Rect(0, 0, w, h * 0.62), {0, 0}, Color::rgb(92, 158, 226), {0, h * 0.62},
                         Color::rgb(204, 230, 248));
    c.fillEllipse(Rect(196, 40, 46, 46), Color::rgb(255, 224, 120));
    cloud(c, std::fmod(20 + t * 14, w + 60) - 60, 70, 1.2);
    cloud(c, std::fmod(150 + t * 9, w + 60) - 60, 150, 0.9);
    c.fillPath(Path().moveTo({0, h * 0.6}).curveTo({90, h * 0.55}, {180, h * 0.58}, {w, h * 0.56})
                   .lineTo({w, h}).lineTo({0, h}).close(),
               Color::rgb(104, 178, 92));
    // The tree on the left.
    c.fillRect(Rect(46, 250, 14, 70), Color::rgb(112, 80, 52));
    for (const auto& leaf : {Rect(18, 196, 70, 66), Rect(8, 226, 56, 50), Rect(44, 220, 56, 52)}) {
        c.fillEllipse(leaf, Color::rgb(60, 132, 70));
    }
    // The kite on its string, held from the lower right.
    const double kx = 150 + 40 * std::sin(t * 1.6), ky = 170 + 24 * std::sin(t * 2.3);
    c.strokeLine({kx, ky + 22}, {250, 470}, 1, Color::rgb(80, 80, 80, 0.8));
    c.save();
    c.translate(kx, ky);
    c.rotate(0.25 * std::sin(t * 2.0));
    c.fillPath(Path().moveTo({0, -24}).lineTo({17, 0}).lineTo({0, 22}).lineTo({-17, 0}).close(),
               Color::rgb(226, 64, 56));
    c.strokeLine({0, -24}, {0, 22}, 1.5, Color::rgb(255, 230, 200));
    c.strokeLine({-17, 0}, {17, 0}, 1.5, Color::rgb(255, 230, 200));
    c.restore();
    for (int i = 0; i < 3; ++i) {
        const double y = ky + 30 + i * 12;
        c.fillEllipse(Rect(kx - 3 + 5 * std::sin(t * 4 + i), y, 6, 5), Color::rgb(250, 200, 60));
    }
}

// The evening sea, the partner's view: the sun going down, its light on the
// water and a sail passing.
void sea(Canvas& c, double t)
{
    const double w = 480, h = 270;
    const double horizon = 160;
    c.fillLinearGradient(Rect(0, 0, w, horizon), {0, 0}, Color::rgb(248, 150, 86), {0, horizon},
                         Color::rgb(252, 216, 150));
    const double sunY = 96 + t * 7;
    c.fillEllipse(Rect(w / 2 - 34, sunY, 68, 68), Color::rgb(255, 118, 58));
    c.fillLinearGradient(Rect(0, horizon, w, h - horizon), {0, horizon}, Color::rgb(60, 110, 160), {0, h},
                         Color::rgb(22, 48, 92));
    for (int i = 0; i < 7; ++i) {
        const double y = horizon + 6 + i * 15;
        const double half = 22 + i * 9 + 8 * std::sin(t * 3 + i * 1.3);
        c.fillRect(Rect(w / 2 - half, y, half * 2, 3), Color::rgb(255, 190, 120, 0.9 - i * 0.08));
    }
    // A sailing boat drifting across.
    const double bx = -60 + t * 40, by = horizon - 6;
    c.fillPath(Path().moveTo({bx, by}).lineTo({bx + 44, by}).lineTo({bx + 36, by + 10}).lineTo({bx + 6, by + 10})
                   .close(),
               Color::rgb(40, 34, 40));
    c.fillPath(Path().moveTo({bx + 22, by - 34}).lineTo({bx + 22, by - 2}).lineTo({bx + 4, by - 2}).close(),
               Color::rgb(250, 240, 226));
    c.strokeLine({bx + 22, by - 36}, {bx + 22, by}, 1.5, Color::rgb(40, 34, 40));
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string demo = pictures::outputFolder(argc, argv) + "/resources/demo";
    std::error_code ec;
    std::filesystem::create_directories(demo + "/" + standin::DemoChat::kMoviesFolder, ec);
    bool ok = writeDrawnMovie(standin::DemoChat::cameraMovie(demo), 270, 480, 262, park);
    ok &= writeDrawnMovie(standin::DemoChat::partnerMovie(demo), 480, 270, 196, sea);
    return ok ? 0 : 1;
}
