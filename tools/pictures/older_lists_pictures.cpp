// Draws the pictures of the older conversation list and the older contacts
// screen into resources/images/: the bar buttons (friend list and add, each
// with its pressed look), the two rows of the add menu, the new-friends row
// and the picture shown while nobody is logged in.
// Usage: make_older_lists_pictures [OUTPUT_FOLDER]   (default: the source tree's resources/images)

#include <string>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "tools/pictures/PictureFiles.h"

using namespace platform;
using pictures::writePng;

namespace {

const Color kGrey = Color::rgb(131, 131, 131);
const Color kLight = Color::rgb(236, 236, 236);

// A head over shoulders with its top left corner at (x, y), `w` wide.
void person(Canvas& c, double x, double y, double w, Color ink)
{
    c.fillEllipse(Rect(x + w * 0.25, y, w * 0.5, w * 0.5), ink);
    c.fillRoundedRect(Rect(x, y + w * 0.58, w, w * 0.42), w * 0.2, ink);
}

void plus(Canvas& c, Point centre, double size, double thickness, Color ink)
{
    c.fillRoundedRect(Rect(centre.x - thickness / 2, centre.y - size / 2, thickness, size), thickness / 2, ink);
    c.fillRoundedRect(Rect(centre.x - size / 2, centre.y - thickness / 2, size, thickness), thickness / 2, ink);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string folder = pictures::outputFolder(argc, argv, "resources/images");
    bool ok = true;

    // The bar buttons: the friend list (two people) and the add menu (a plus).
    for (bool pressed : {false, true}) {
        const Color ink = pressed ? Color::rgb(120, 120, 120) : Color::rgb(60, 60, 60);
        const std::string suffix = pressed ? "_pressed" : "";
        ok &= writePng(folder, "msg_nav_friendlist" + suffix, {22, 22}, [&](Canvas& c) {
            person(c, 1, 3, 12, ink);
            person(c, 11, 5, 10, ink.withAlpha(0.7));
        });
        ok &= writePng(folder, "msgNavBarAddFunc" + suffix, {22, 22},
                       [&](Canvas& c) { plus(c, {11, 11}, 18, 2.4, ink); });
    }
    // The add menu's rows: a group (three people) and a person with a plus.
    ok &= writePng(folder, "msg_navbar_dropdown_groupchat", {20, 20}, [](Canvas& c) {
        person(c, 6, 2, 8, kGrey);
        person(c, 0.5, 8, 8, kGrey);
        person(c, 11.5, 8, 8, kGrey);
    });
    ok &= writePng(folder, "msg_navbar_dropdown_addfriends", {20, 20}, [](Canvas& c) {
        person(c, 1, 3, 12, kGrey);
        plus(c, {16, 7}, 7, 1.8, kGrey);
    });
    // The new-friends row: a person with a plus on an orange disc.
    ok &= writePng(folder, "friendslist_newfriends", {44, 44}, [](Canvas& c) {
        c.fillEllipse(Rect(0, 0, 44, 44), Color::rgb(250, 150, 60));
        person(c, 10, 10, 18, Color::white());
        plus(c, {32, 15}, 10, 2.4, Color::white());
    });
    // Logged out: an empty address book on the light ground, the words below it.
    ok &= writePng(folder, "LoggoutContacts", {375, 554}, [](Canvas& c) {
        c.fillRect(Rect(0, 0, 375, 554), Color::white());
        c.fillRoundedRect(Rect(127, 150, 120, 150), 12, kLight);
        c.fillRoundedRect(Rect(117, 170, 16, 10), 3, Color::rgb(210, 210, 210));
        c.fillRoundedRect(Rect(117, 220, 16, 10), 3, Color::rgb(210, 210, 210));
        c.fillRoundedRect(Rect(117, 270, 16, 10), 3, Color::rgb(210, 210, 210));
        person(c, 162, 180, 50, Color::rgb(200, 200, 200));
        c.drawText("登录后查看你的通讯录", Rect(0, 330, 375, 24), Font::systemFont(16), kGrey, TextAlignment::Center);
    });
    return ok ? 0 : 1;
}
