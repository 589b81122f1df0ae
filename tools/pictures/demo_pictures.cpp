// Draws the stand-in service's pictures into resources/demo/pictures/: one
// avatar per demo member (a coloured disc with the member's first character).
// Usage: make_demo_pictures [OUTPUT_FOLDER]   (default: the source tree's resources/demo/pictures)

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/graphics/Canvas.h"
#include "tools/standin/DemoMembers.h"

using namespace platform;

namespace {

std::string firstCharacter(const std::string& text)
{
    if (text.empty()) {
        return {};
    }
    auto lead = static_cast<unsigned char>(text[0]);
    size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return text.substr(0, length);
}

}  // namespace

int main(int argc, char** argv)
{
#ifdef LUNAVY_SOURCE_DIR
    std::string folder = std::string(LUNAVY_SOURCE_DIR) + "/resources/demo/pictures";
#else
    std::string folder = "resources/demo/pictures";
#endif
    if (argc > 1) {
        folder = argv[1];
    }
    std::filesystem::create_directories(folder + "/avatar");
    // Soft colours, one per member in turn.
    const Color grounds[] = {Color::rgb(240, 128, 128), Color::rgb(100, 160, 220), Color::rgb(120, 190, 140),
                             Color::rgb(230, 170, 90),  Color::rgb(170, 130, 200), Color::rgb(90, 180, 190)};
    bool ok = true;
    size_t index = 0;
    for (const auto& member : standin::demoMembers()) {
        const double side = 120;
        Canvas canvas({side, side}, 1);
        canvas.fillRect(Rect(0, 0, side, side), Color::rgb(245, 245, 245));
        canvas.fillEllipse(Rect(6, 6, side - 12, side - 12), grounds[index++ % std::size(grounds)]);
        canvas.drawText(firstCharacter(member.userName), Rect(0, 30, side, 60), Font::boldSystemFont(48),
                        Color::white(), TextAlignment::Center);
        std::string path = folder + "/avatar/" + member.pomar + ".png";
        if (!canvas.writePng(path)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            ok = false;
            continue;
        }
        std::printf("%s\n", path.c_str());
    }
    return ok ? 0 : 1;
}
