// Draws the certification's pictures: the two card placeholders of the
// certification screen into resources/images/ (100 x 80 points each), and
// the demo member's identity card on record into
// resources/demo/pictures/certification/. Every picture is drawn here from
// shapes and text.
// Usage: make_certification_pictures [SOURCE_FOLDER]   (default: the source tree)

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/graphics/Canvas.h"

using namespace platform;

namespace {

bool save(Canvas& canvas, const std::string& path)
{
    if (!canvas.writePng(path)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

// A card outline with a head on the left and lines of writing on the right.
void drawCard(Canvas& c, const Rect& card, Color ground, Color ink, bool withHead)
{
    c.fillRoundedRect(card, 6, ground);
    c.strokeRoundedRect(card, 6, 1.5, ink);
    const double left = card.x() + card.width() * 0.1;
    const double top = card.y() + card.height() * 0.2;
    const double head = card.height() * 0.55;
    if (withHead) {
        c.fillEllipse(Rect(left + head * 0.25, top, head * 0.5, head * 0.5), ink);
        c.fillRoundedRect(Rect(left, top + head * 0.55, head, head * 0.45), head * 0.2, ink);
    }
    const double lines = withHead ? left + head + card.width() * 0.08 : left;
    const double right = card.x() + card.width() * 0.9;
    for (int i = 0; i < 3; ++i) {
        const double y = top + i * card.height() * 0.18;
        c.fillRoundedRect(Rect(lines, y, (right - lines) * (i == 2 ? 0.6 : 1.0), card.height() * 0.07), 1.5, ink);
    }
}

bool writePlaceholders(const std::string& images)
{
    bool ok = true;
    const Color grey = Color::rgb(200, 200, 205);
    {
        // The identity card: a card with a photo and lines, a plus below.
        Canvas c({100, 80}, 2);
        c.fillRoundedRect(Rect(0, 0, 100, 80), 4, Color::rgb(246, 246, 248));
        drawCard(c, Rect(14, 12, 72, 46), Color::white(), grey, true);
        c.strokeLine({50, 62}, {50, 76}, 2, Color::rgb(170, 170, 175));
        c.strokeLine({43, 69}, {57, 69}, 2, Color::rgb(170, 170, 175));
        ok &= save(c, images + "/profile_identity_idcard@2x.png");
    }
    {
        // The work card: a badge on its strap, a plus below.
        Canvas c({100, 80}, 2);
        c.fillRoundedRect(Rect(0, 0, 100, 80), 4, Color::rgb(246, 246, 248));
        c.strokeLine({44, 2}, {50, 12}, 1.5, grey);
        c.strokeLine({56, 2}, {50, 12}, 1.5, grey);
        c.fillRoundedRect(Rect(46, 10, 8, 5), 1.5, grey);
        c.fillRoundedRect(Rect(28, 14, 44, 44), 6, Color::white());
        c.strokeRoundedRect(Rect(28, 14, 44, 44), 6, 1.5, grey);
        c.fillEllipse(Rect(42, 19, 16, 16), grey);
        c.fillRoundedRect(Rect(35, 40, 30, 3), 1.5, grey);
        c.fillRoundedRect(Rect(39, 47, 22, 3), 1.5, grey);
        c.strokeLine({50, 62}, {50, 76}, 2, Color::rgb(170, 170, 175));
        c.strokeLine({43, 69}, {57, 69}, 2, Color::rgb(170, 170, 175));
        ok &= save(c, images + "/profile_identity_work@2x.png");
    }
    return ok;
}

bool writeDemoCard(const std::string& folder)
{
    // The demo member's identity card on record: a pale blue card.
    Canvas c({200, 126}, 2);
    c.fillLinearGradient(Rect(0, 0, 200, 126), {0, 0}, Color::rgb(214, 232, 248), {200, 126},
                         Color::rgb(236, 244, 252));
    drawCard(c, Rect(6, 6, 188, 114), Color::clear(), Color::rgb(90, 130, 180), true);
    c.drawText("居民身份证", Rect(110, 92, 80, 20), Font::boldSystemFont(12), Color::rgb(90, 130, 180));
    return save(c, folder + "/idcard.png");
}

}  // namespace

int main(int argc, char** argv)
{
#ifdef LUNAVY_SOURCE_DIR
    std::string source = LUNAVY_SOURCE_DIR;
#else
    std::string source = ".";
#endif
    if (argc > 1) {
        source = argv[1];
    }
    const std::string images = source + "/resources/images";
    const std::string demo = source + "/resources/demo/pictures/certification";
    std::filesystem::create_directories(images);
    std::filesystem::create_directories(demo);
    bool ok = writePlaceholders(images);
    ok &= writeDemoCard(demo);
    return ok ? 0 : 1;
}
