// Draws the project's own simple pictures into resources/images/.
// Usage: make_images [OUTPUT_FOLDER]   (default: the source tree's resources/images)

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/graphics/Canvas.h"

using namespace platform;

namespace {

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
    std::string folder = std::string(LUNAVY_SOURCE_DIR) + "/resources/images";
#else
    std::string folder = "resources/images";
#endif
    if (argc > 1) {
        folder = argv[1];
    }
    std::filesystem::create_directories(folder);
    const Color white = Color::white();
    const double stroke = 3;
    bool ok = true;
    // The loading overlay's result pictures: white marks on a clear ground, 37 x 37 points.
    ok &= write(folder, "success", {37, 37}, [&](Canvas& c) {
        c.strokePath(Path().moveTo({8, 19.5}).lineTo({15, 26.5}).lineTo({29.5, 11}), stroke, white);
    });
    ok &= write(folder, "error", {37, 37}, [&](Canvas& c) {
        c.strokePath(Path().moveTo({10, 10}).lineTo({27, 27}), stroke, white);
        c.strokePath(Path().moveTo({27, 10}).lineTo({10, 27}), stroke, white);
    });
    return ok ? 0 : 1;
}
