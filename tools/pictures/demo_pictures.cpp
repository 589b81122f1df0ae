// Draws the stand-in service's pictures into resources/demo/pictures/: one
// avatar per demo member and the mascot (a coloured disc with the member's
// first character).
// Usage: make_demo_pictures [OUTPUT_FOLDER]   (default: the source tree's resources/demo/pictures)

#include <string>

#include "platform/graphics/Canvas.h"
#include "tools/pictures/PictureFiles.h"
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
    const std::string folder = pictures::outputFolder(argc, argv, "resources/demo/pictures");
    // Soft colours, one per member in turn.
    const Color grounds[] = {Color::rgb(240, 128, 128), Color::rgb(100, 160, 220), Color::rgb(120, 190, 140),
                             Color::rgb(230, 170, 90),  Color::rgb(170, 130, 200), Color::rgb(90, 180, 190)};
    bool ok = true;
    size_t index = 0;
    auto members = standin::demoMembers();
    members.push_back(standin::demoMascot());
    for (const auto& member : members) {
        const double side = 120;
        const Color ground = grounds[index++ % std::size(grounds)];
        ok &= pictures::writePngFile(folder + "/avatar/" + member.pomar + ".png", {side, side}, 1, [&](Canvas& canvas) {
            canvas.fillRect(Rect(0, 0, side, side), Color::rgb(245, 245, 245));
            canvas.fillEllipse(Rect(6, 6, side - 12, side - 12), ground);
            canvas.drawText(firstCharacter(member.userName), Rect(0, 30, side, 60), Font::boldSystemFont(48),
                            Color::white(), TextAlignment::Center);
        });
    }
    return ok ? 0 : 1;
}
