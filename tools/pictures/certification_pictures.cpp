// Draws the certification's pictures: the two card placeholders of the
// certification screen into resources/images/ (100 x 80 points each), and
// the demo member's identity card on record into
// resources/demo/pictures/certification/. Every picture is drawn here from
// shapes and text.
// Usage: make_certification_pictures [SOURCE_FOLDER]   (default: the source tree)

#include <string>

#include "platform/graphics/Canvas.h"
#include "tools/pictures/PictureFiles.h"

using namespace platform;
using pictures::writePng;

namespace {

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
    // The identity card: a card with a photo and lines, a plus below.
    ok &= writePng(images, "profile_identity_idcard", {100, 80}, [&](Canvas& c) {
        c.fillRoundedRect(Rect(0, 0, 100, 80), 4, Color::rgb(246, 246, 248));
        drawCard(c, Rect(14, 12, 72, 46), Color::white(), grey, true);
        c.strokeLine({50, 62}, {50, 76}, 2, Color::rgb(170, 170, 175));
        c.strokeLine({43, 69}, {57, 69}, 2, Color::rgb(170, 170, 175));
    });
    // The work card: a badge on its strap, a plus below.
    ok &= writePng(images, "profile_identity_work", {100, 80}, [&](Canvas& c) {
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
    });
    return ok;
}

bool writeDemoCard(const std::string& folder)
{
    // The demo member's identity card on record: a pale blue card, at scale 2
    // under a name without the @2x mark (the service sends it as it is).
    return pictures::writePngFile(folder + "/idcard.png", {200, 126}, 2, [](Canvas& c) {
        c.fillLinearGradient(Rect(0, 0, 200, 126), {0, 0}, Color::rgb(214, 232, 248), {200, 126},
                             Color::rgb(236, 244, 252));
        drawCard(c, Rect(6, 6, 188, 114), Color::clear(), Color::rgb(90, 130, 180), true);
        c.drawText("居民身份证", Rect(110, 92, 80, 20), Font::boldSystemFont(12), Color::rgb(90, 130, 180));
    });
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string source = pictures::outputFolder(argc, argv);
    bool ok = writePlaceholders(source + "/resources/images");
    ok &= writeDemoCard(source + "/resources/demo/pictures/certification");
    return ok ? 0 : 1;
}
