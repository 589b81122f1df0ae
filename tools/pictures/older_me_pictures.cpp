// Draws the row icons of the older Me screen into resources/images/: the
// followed users, the album, the posts, the profession, the tag, the
// introduction, feedback, the invitation, about and the settings, each a
// 22 x 22 picture drawn from shapes on a round coloured ground.
// Usage: make_older_me_pictures [OUTPUT_FOLDER]   (default: the source tree's resources/images)

#include <cmath>
#include <string>

#include "platform/graphics/Canvas.h"
#include "tools/pictures/PictureFiles.h"

using namespace platform;

namespace {

bool writeIcon(const std::string& folder, const std::string& name, Color ground, const pictures::Drawing& draw)
{
    return pictures::writePng(folder, name, Size{22, 22}, [&](Canvas& canvas) {
        canvas.fillRoundedRect(Rect(1, 1, 20, 20), 6, ground);
        draw(canvas);
    });
}

const Color kWhite = Color::white();

}  // namespace

int main(int argc, char** argv)
{
    const std::string folder = pictures::outputFolder(argc, argv, "resources/images");
    bool ok = true;

    // Followed users: two heads.
    ok &= writeIcon(folder, "profile_events", Color::rgb(250, 150, 60), [](Canvas& c) {
        c.fillEllipse(Rect(5, 5, 6, 6), kWhite);
        c.fillRoundedRect(Rect(3.5, 12, 9, 6), 3, kWhite);
        c.fillEllipse(Rect(12, 6, 5, 5), kWhite.withAlpha(0.8));
        c.fillRoundedRect(Rect(11, 12.5, 8, 5), 2.5, kWhite.withAlpha(0.8));
    });
    // Album: a picture with a hill and a sun.
    ok &= writeIcon(folder, "profile_album", Color::rgb(90, 170, 240), [](Canvas& c) {
        c.strokeRoundedRect(Rect(5, 6, 12, 10), 1.5, 1.5, kWhite);
        c.fillPath(Path().moveTo({6, 15}).lineTo({10, 10.5}).lineTo({13, 13.5}).lineTo({16, 15}).close(), kWhite);
        c.fillEllipse(Rect(12.5, 7.5, 2.5, 2.5), kWhite);
    });
    // Posts: lines of writing.
    ok &= writeIcon(folder, "profile_post", Color::rgb(120, 190, 110), [](Canvas& c) {
        for (int i = 0; i < 3; ++i) {
            c.fillRect(Rect(6, 7 + i * 3.5, i == 2 ? 6 : 10, 1.6), kWhite);
        }
    });
    // Profession: a briefcase (the name keeps its blank).
    ok &= writeIcon(folder, "profile_ profession", Color::rgb(150, 120, 220), [](Canvas& c) {
        c.fillRoundedRect(Rect(5, 8.5, 12, 8), 1.5, kWhite);
        c.strokeRoundedRect(Rect(8.5, 5.5, 5, 4), 1, 1.4, kWhite);
    });
    // Tag: a label with its hole.
    ok &= writeIcon(folder, "profile_tag", Color::rgb(240, 110, 130), [](Canvas& c) {
        c.fillPath(Path().moveTo({6, 6}).lineTo({12, 6}).lineTo({17, 11}).lineTo({12, 16}).lineTo({6, 16}).close(),
                   kWhite);
        c.fillEllipse(Rect(7.5, 9.5, 2.5, 2.5), Color::rgb(240, 110, 130));
    });
    // Introduction: a speech line.
    ok &= writeIcon(folder, "profile_introduction", Color::rgb(70, 190, 190), [](Canvas& c) {
        c.fillRoundedRect(Rect(5, 6, 12, 8), 2.5, kWhite);
        c.fillPath(Path().moveTo({8, 13}).lineTo({8, 17}).lineTo({11.5, 13}).close(), kWhite);
    });
    // Feedback: a pencil.
    ok &= writeIcon(folder, "profile_feedback", Color::rgb(110, 200, 150), [](Canvas& c) {
        c.strokeLine({7, 15}, {15, 7}, 3, kWhite);
        c.fillPath(Path().moveTo({5.5, 16.5}).lineTo({6, 13.5}).lineTo({8.5, 16}).close(), kWhite);
    });
    // Invitation: an envelope.
    ok &= writeIcon(folder, "profile_invite", Color::rgb(248, 190, 40), [](Canvas& c) {
        c.fillRoundedRect(Rect(5, 7, 12, 9), 1.5, kWhite);
        c.strokePath(Path().moveTo({5.5, 7.5}).lineTo({11, 12}).lineTo({16.5, 7.5}), 1.3,
                     Color::rgb(248, 190, 40));
    });
    // About: an "i" in a ring.
    ok &= writeIcon(folder, "profile_aboutus", Color::rgb(100, 150, 230), [](Canvas& c) {
        c.strokeEllipse(Rect(5.5, 5.5, 11, 11), 1.4, kWhite);
        c.fillEllipse(Rect(10.2, 7.5, 1.6, 1.6), kWhite);
        c.fillRect(Rect(10.3, 10, 1.4, 4.5), kWhite);
    });
    // Settings: a gear.
    ok &= writeIcon(folder, "profile_setting", Color::rgb(150, 150, 160), [](Canvas& c) {
        for (int i = 0; i < 8; ++i) {
            const double a = i * 3.14159265 / 4;
            c.strokeLine({11 + std::cos(a) * 3.5, 11 + std::sin(a) * 3.5}, {11 + std::cos(a) * 6.5, 11 + std::sin(a) * 6.5},
                         2.2, kWhite);
        }
        c.fillEllipse(Rect(6.5, 6.5, 9, 9), kWhite);
        c.fillEllipse(Rect(9, 9, 4, 4), Color::rgb(150, 150, 160));
    });
    return ok ? 0 : 1;
}
