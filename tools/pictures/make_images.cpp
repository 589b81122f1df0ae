// Draws the project's own simple pictures into resources/images/.
// Usage: make_images [OUTPUT_FOLDER]   (default: the source tree's resources/images)

#include <functional>
#include <string>

#include "platform/graphics/Canvas.h"
#include "tools/pictures/PictureFiles.h"

using namespace platform;
using pictures::writePng;

int main(int argc, char** argv)
{
    const std::string folder = pictures::outputFolder(argc, argv, "resources/images");
    const Color white = Color::white();
    const double stroke = 3;
    bool ok = true;
    // The loading overlay's result pictures: white marks on a clear ground, 37 x 37 points.
    ok &= writePng(folder, "success", {37, 37}, [&](Canvas& c) {
        c.strokePath(Path().moveTo({8, 19.5}).lineTo({15, 26.5}).lineTo({29.5, 11}), stroke, white);
    });
    ok &= writePng(folder, "error", {37, 37}, [&](Canvas& c) {
        c.strokePath(Path().moveTo({10, 10}).lineTo({27, 27}), stroke, white);
        c.strokePath(Path().moveTo({27, 10}).lineTo({10, 27}), stroke, white);
    });
    // The account screens: logo, form icons, choice marks, WeChat button,
    // placeholder avatar, the landing picture and the welcome pages.
    const Color yellow = Color::rgb(248, 215, 28);
    const Color grey = Color::rgb(150, 150, 150);
    auto moon = [&](Canvas& c, Rect r, Color ground) {
        c.fillEllipse(r, Color::white());
        double shift = r.width() * 0.28;
        c.fillEllipse(Rect(r.x() + shift, r.y() - shift * 0.4, r.width(), r.height()), ground);
    };
    ok &= writePng(folder, "logo", {80, 80}, [&](Canvas& c) {
        c.fillEllipse(Rect(0, 0, 80, 80), yellow);
        moon(c, Rect(18, 18, 44, 44), yellow);
    });
    ok &= writePng(folder, "login_user", {20, 20}, [&](Canvas& c) {
        c.fillEllipse(Rect(6, 1, 8, 8), grey);
        c.fillRoundedRect(Rect(2, 11, 16, 8), 4, grey);
    });
    ok &= writePng(folder, "login_password", {20, 20}, [&](Canvas& c) {
        c.strokeRoundedRect(Rect(6, 2, 8, 10), 4, 2, grey);
        c.fillRoundedRect(Rect(3, 8, 14, 11), 2, grey);
    });
    auto eye = [&](Canvas& c, bool open) {
        Path lid = Path().moveTo({2, 11}).curveTo({7, 4}, {15, 4}, {20, 11}).curveTo({15, 18}, {7, 18}, {2, 11});
        c.strokePath(lid, 1.5, grey);
        c.fillEllipse(Rect(8, 8, 6, 6), grey);
        if (!open) {
            c.strokeLine({4, 19}, {18, 3}, 1.5, grey);
        }
    };
    ok &= writePng(folder, "login_password_visible", {22, 22}, [&](Canvas& c) { eye(c, true); });
    ok &= writePng(folder, "login_password_invisible", {22, 22}, [&](Canvas& c) { eye(c, false); });
    ok &= writePng(folder, "login_wechat_btn", {65, 65}, [&](Canvas& c) {
        c.fillEllipse(Rect(0, 0, 65, 65), Color::rgb(65, 185, 70));
        c.fillEllipse(Rect(12, 17, 26, 21), white);
        c.fillEllipse(Rect(28, 27, 24, 19), white);
        c.strokeEllipse(Rect(28, 27, 24, 19), 1.5, Color::rgb(65, 185, 70));
    });
    ok &= writePng(folder, "signup_item_selected", {18, 18}, [&](Canvas& c) {
        c.fillEllipse(Rect(0, 0, 18, 18), yellow);
        c.strokePath(Path().moveTo({4.5, 9}).lineTo({7.5, 12}).lineTo({13.5, 6}), 2, white);
    });
    ok &= writePng(folder, "signup_item_unselected", {18, 18}, [&](Canvas& c) {
        c.strokeEllipse(Rect(1, 1, 16, 16), 1.5, grey);
    });
    ok &= writePng(folder, "PlaceHolder", {80, 80}, [&](Canvas& c) {
        c.fillEllipse(Rect(0, 0, 80, 80), Color::rgb(225, 225, 225));
        c.fillEllipse(Rect(27, 16, 26, 26), white);
        c.fillEllipse(Rect(14, 46, 52, 40), white);
    });

    struct Page {
        const char* heading;
        const char* text;
        Color top;
        Color bottom;
    };
    const Page pages[] = {
        {"遇见", "单身的你，和同城的 TA", Color::rgb(255, 214, 102), Color::rgb(247, 148, 80)},
        {"圈子", "在社区里聊聊工作和生活", Color::rgb(120, 200, 190), Color::rgb(60, 130, 170)},
        {"印象", "编辑为你写一篇个人故事", Color::rgb(250, 170, 180), Color::rgb(190, 100, 160)},
        {"开始吧", "轻触下方，开启你的旅程", Color::rgb(44, 52, 92), Color::rgb(236, 140, 96)},
    };
    // The same pictures in the loading overlay's own bundle.
    ok &= writePng(folder + "/LoadingOverlay.bundle", "success", {37, 37}, [&](Canvas& c) {
        c.strokePath(Path().moveTo({8, 19.5}).lineTo({15, 26.5}).lineTo({29.5, 11}), stroke, white);
    });
    ok &= writePng(folder + "/LoadingOverlay.bundle", "error", {37, 37}, [&](Canvas& c) {
        c.strokePath(Path().moveTo({10, 10}).lineTo({27, 27}), stroke, white);
        c.strokePath(Path().moveTo({27, 10}).lineTo({10, 27}), stroke, white);
    });

    // Tab bar: house, speech bubbles, person; grey, and yellow when selected.
    const Color tabGrey = Color::rgb(160, 160, 160);
    auto house = [&](Canvas& c, Color ink) {
        c.strokePath(Path().moveTo({3, 12}).lineTo({12.5, 3.5}).lineTo({22, 12}), 2, ink);
        c.strokePath(Path().moveTo({6, 10}).lineTo({6, 21.5}).lineTo({19, 21.5}).lineTo({19, 10}), 2, ink);
        c.fillRect(Rect(10.5, 15, 4, 6.5), ink);
    };
    auto bubbles = [&](Canvas& c, Color ink) {
        c.strokeRoundedRect(Rect(2, 3, 16, 12), 4, 2, ink);
        c.fillPath(Path().moveTo({6, 14}).lineTo({5, 19}).lineTo({10, 14.5}).close(), ink);
        c.strokePath(Path().moveTo({20, 8}).lineTo({23, 8}).lineTo({23, 19}).lineTo({20, 19}).lineTo({20, 22}).lineTo({16, 19})
                         .lineTo({10, 19}).lineTo({10, 17}),
                     1.6, ink);
    };
    auto person = [&](Canvas& c, Color ink) {
        c.strokeEllipse(Rect(8, 2.5, 9, 9), 2, ink);
        c.strokePath(Path().moveTo({3.5, 22.5}).curveTo({4, 15}, {21, 15}, {21.5, 22.5}).close(), 2, ink);
    };
    const std::pair<const char*, std::function<void(Canvas&, Color)>> tabs[] = {
        {"tab_home", house}, {"tab_forum", bubbles}, {"tab_me", person}};
    for (const auto& tab : tabs) {
        const char* name = tab.first;
        const auto& drawTab = tab.second;
        ok &= writePng(folder, name, {25, 25}, [&](Canvas& c) { drawTab(c, tabGrey); });
        ok &= writePng(folder, std::string(name) + "_selected", {25, 25}, [&](Canvas& c) { drawTab(c, yellow); });
    }

    // Navigation bar: the back arrow and the forum's notice bell (with a red
    // dot when something is unread); pressed states are lighter.
    const Color dark = Color::rgb(33, 33, 33);
    const Color pressed = Color::rgb(150, 150, 150);
    auto back = [&](Canvas& c, Color ink) {
        c.strokePath(Path().moveTo({14, 3}).lineTo({6, 11}).lineTo({14, 19}), 2.2, ink);
    };
    ok &= writePng(folder, "community_back", {22, 22}, [&](Canvas& c) { back(c, dark); });
    ok &= writePng(folder, "community_pressed", {22, 22}, [&](Canvas& c) { back(c, pressed); });
    ok &= writePng(folder, "community_back_pressed", {22, 22}, [&](Canvas& c) { back(c, pressed); });
    auto bell = [&](Canvas& c, Color ink, bool unread) {
        c.strokePath(Path().moveTo({4, 16.5}).lineTo({6, 14}).lineTo({6, 9}).curveTo({6, 5}, {8.5, 3}, {11, 3})
                         .curveTo({13.5, 3}, {16, 5}, {16, 9}).lineTo({16, 14}).lineTo({18, 16.5}).close(),
                     1.8, ink);
        c.fillEllipse(Rect(9, 17.5, 4, 3.5), ink);
        if (unread) {
            c.fillEllipse(Rect(15, 1, 7, 7), Color::rgb(255, 59, 48));
        }
    };
    ok &= writePng(folder, "pomar_community_notice", {22, 22}, [&](Canvas& c) { bell(c, dark, false); });
    ok &= writePng(folder, "pomar_community_notice_pressed", {22, 22}, [&](Canvas& c) { bell(c, pressed, false); });
    ok &= writePng(folder, "community_newNotice", {22, 22}, [&](Canvas& c) { bell(c, dark, true); });
    ok &= writePng(folder, "community_newNotice_pressed", {22, 22}, [&](Canvas& c) { bell(c, pressed, true); });

    // Comment bar: keyboard, smiley (selected: yellow), delete key.
    auto keyboard = [&](Canvas& c) {
        c.strokeEllipse(Rect(1, 1, 32, 32), 1.2, grey);
        c.strokeRoundedRect(Rect(8, 11, 18, 12), 2, 1.4, grey);
        for (int row = 0; row < 2; ++row) {
            for (int col = 0; col < 4; ++col) {
                c.fillRect(Rect(10.5 + col * 3.6, 13.5 + row * 3.4, 2, 2), grey);
            }
        }
        c.fillRect(Rect(12, 20.3, 10, 1.4), grey);
    };
    auto smiley = [&](Canvas& c, Color ink) {
        c.strokeEllipse(Rect(1, 1, 32, 32), 1.2, ink);
        c.fillEllipse(Rect(11, 12, 3, 4), ink);
        c.fillEllipse(Rect(20, 12, 3, 4), ink);
        c.strokePath(Path().moveTo({10, 20}).curveTo({13, 25}, {21, 25}, {24, 20}), 1.5, ink);
    };
    ok &= writePng(folder, "chatBar_keyboard", {34, 34}, keyboard);
    ok &= writePng(folder, "chatBar_more_face", {34, 34}, [&](Canvas& c) { smiley(c, grey); });
    ok &= writePng(folder, "chatBar_more_faceSelected", {34, 34}, [&](Canvas& c) { smiley(c, yellow); });
    ok &= writePng(folder, "faceDelete", {35, 34}, [&](Canvas& c) {
        Path key = Path().moveTo({4, 17}).lineTo({11, 9}).lineTo({30, 9}).lineTo({30, 25}).lineTo({11, 25}).close();
        c.strokePath(key, 1.5, grey);
        c.strokeLine({16, 13}, {24, 21}, 1.5, grey);
        c.strokeLine({24, 13}, {16, 21}, 1.5, grey);
    });

    // Avatars: the default avatar of lists and chats.
    ok &= writePng(folder, "chatListCellHead", {40, 40}, [&](Canvas& c) {
        c.fillRoundedRect(Rect(0, 0, 40, 40), 4, Color::rgb(225, 225, 225));
        c.fillEllipse(Rect(13.5, 8, 13, 13), white);
        c.fillEllipse(Rect(7, 23, 26, 20), white);
    });

    // Popover backgrounds of the dropdown menus: a dark rounded panel with
    // an arrow at the top (stretched by the menus).
    const Color panel = Color::rgb(60, 60, 64, 0.96);
    auto popover = [&](Canvas& c, Size size, double arrowX) {
        c.fillRoundedRect(Rect(0, 8, size.width, size.height - 8), 6, panel);
        c.fillPath(Path().moveTo({arrowX - 7, 8.5}).lineTo({arrowX, 0.5}).lineTo({arrowX + 7, 8.5}).close(), panel);
    };
    ok &= writePng(folder, "popover_background_middle", {60, 40}, [&](Canvas& c) { popover(c, {60, 40}, 30); });
    ok &= writePng(folder, "home_states_pop", {90, 90}, [&](Canvas& c) { popover(c, {90, 90}, 45); });
    ok &= writePng(folder, "filter_dropdown_bg", {110, 100}, [&](Canvas& c) { popover(c, {110, 100}, 90); });
    ok &= writePng(folder, "home_dropdown_popup", {100, 100}, [&](Canvas& c) { popover(c, {100, 100}, 80); });
    // The menus under a right bar button (the older conversation list's add
    // menu, the topic page's and the section list's menus, the composer's
    // section picker): an opaque panel as wide as their 130-point lists with
    // their margins, its arrow under the bar button. The menu stretches it
    // between caps of 10 points at the top and bottom and 5 at the sides, so
    // the arrow and the corners lie within the caps.
    const Color opaquePanel = Color::rgb(60, 60, 64);
    ok &= writePng(folder, "msg_navbar_dropdownlist", {150, 60}, [&](Canvas& c) {
        c.fillRoundedRect(Rect(0, 6, 150, 54), 4, opaquePanel);
        c.fillPath(Path().moveTo({125, 6.5}).lineTo({132, 0}).lineTo({139, 6.5}).close(), opaquePanel);
    });
    // The fixed popover's container, shown at its own size (89 x 50) under the
    // right bar button.
    ok &= writePng(folder, "profile_others_navbar_dropdown", {89, 50}, [&](Canvas& c) {
        c.fillRoundedRect(Rect(0, 6, 89, 44), 4, opaquePanel);
        c.fillPath(Path().moveTo({66, 6.5}).lineTo({73, 0}).lineTo({80, 6.5}).close(), opaquePanel);
    });

    // Empty states. The empty view shows its picture over the whole list it
    // covers, filling it and keeping the picture's proportions (aspect fill):
    // each is a screen-sized picture with its mark and a line of text in the
    // middle of a transparent ground, so any screen shows the mark whole on
    // the list's own ground and only the transparent margins are cut.
    const Color emptyGround = Color::rgb(228, 228, 230);
    const Color emptyInk = Color::rgb(180, 180, 184);
    const Color emptyText = Color::rgb(153, 153, 153);
    const Size emptySize{375, 667};
    auto emptyState = [&](Canvas& c, const char* caption, const std::function<void(Canvas&)>& mark) {
        c.save();
        c.translate(emptySize.width / 2 - 60, emptySize.height / 2 - 90);
        c.fillEllipse(Rect(0, 0, 120, 120), emptyGround);
        mark(c);
        c.restore();
        c.drawText(caption, Rect(0, emptySize.height / 2 + 46, emptySize.width, 24), Font::systemFont(15), emptyText,
                   TextAlignment::Center);
    };
    ok &= writePng(folder, "emptyChat", emptySize, [&](Canvas& c) {
        emptyState(c, "还没有会话", [&](Canvas& m) {
            m.fillRoundedRect(Rect(28, 34, 64, 44), 12, emptyInk);
            m.fillPath(Path().moveTo({40, 76}).lineTo({36, 92}).lineTo({56, 77}).close(), emptyInk);
            for (int i = 0; i < 3; ++i) {
                m.fillEllipse(Rect(44 + i * 13, 52, 7, 7), white);
            }
        });
    });
    ok &= writePng(folder, "noPost", emptySize, [&](Canvas& c) {
        emptyState(c, "还没有帖子", [&](Canvas& m) {
            m.fillRoundedRect(Rect(36, 24, 48, 66), 4, emptyInk);
            for (int i = 0; i < 4; ++i) {
                m.fillRect(Rect(44, 36 + i * 12, i == 3 ? 20 : 32, 4), white);
            }
        });
    });
    ok &= writePng(folder, "notFound", emptySize, [&](Canvas& c) {
        emptyState(c, "没有找到相关的人", [&](Canvas& m) {
            m.strokeEllipse(Rect(30, 28, 44, 44), 7, emptyInk);
            m.strokeLine({67, 66}, {88, 88}, 9, emptyInk);
        });
    });

    // Full-screen pictures, one for each screen size the welcome pages and
    // the launch know: 320 x 480, 320 x 568, 375 x 667 and 414 x 736 points.
    struct ScreenSize {
        const char* setWord;
        const char* launchName;
        Size size;
    };
    const ScreenSize screens[] = {
        {"iPhone4", "LaunchImage-700", {320, 480}},
        {"iPhone5s", "LaunchImage-700-568h", {320, 568}},
        {"iPhone6", "LaunchImage-800-667h", {375, 667}},
        {"iPhone6plus", "LaunchImage-800-Portrait-736h", {414, 736}},
    };
    const Color night = Color::rgb(44, 52, 92);
    const Color dusk = Color::rgb(236, 140, 96);
    auto poster = [&](Canvas& c, Size size, Color top, Color bottom, double moonSize, const std::string& heading,
                      const std::string& text, int dots) {
        double w = size.width, h = size.height, k = w / 375;
        c.fillLinearGradient(Rect(0, 0, w, h), {0, 0}, top, {0, h}, bottom);
        // A shade along the top, so that the light status bar reads on every page.
        c.fillLinearGradient(Rect(0, 0, w, 40), {0, 0}, Color::rgb(0, 0, 0, 0.3), {0, 40}, Color::rgb(0, 0, 0, 0.12));
        c.fillLinearGradient(Rect(0, 40, w, 80), {0, 40}, Color::rgb(0, 0, 0, 0.12), {0, 120}, Color::clear());
        double moonY = h * 0.255;
        // The moon's shadow takes the sky's colour where the moon stands.
        double t = (moonY + moonSize * k / 2) / h;
        Color sky = Color::rgbf(top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                                top.b + (bottom.b - top.b) * t);
        moon(c, Rect((w - moonSize * k) / 2, moonY, moonSize * k, moonSize * k), sky);
        double y = moonY + moonSize * k + 40 * k;
        c.drawText(heading, Rect(0, y, w, 44), Font::boldSystemFont(34 * k), white, TextAlignment::Center);
        c.drawText(text, Rect(0, y + 56 * k, w, 26), Font::systemFont(17 * k), white, TextAlignment::Center);
        for (int dot = 0; dot < 4 && dots >= 0; ++dot) {
            c.fillEllipse(Rect(w / 2 - 27.5 + dot * 14, h - 67, 7, 7), dot == dots ? white : Color::white(1, 0.4));
        }
    };
    for (const ScreenSize& screen : screens) {
        const Size size = screen.size;
        ok &= writePng(folder, screen.launchName, size, [&](Canvas& c) {
            poster(c, size, night, Color::rgb(92, 76, 120), 96, "Lunavy", "在城市里，遇见对的人", -1);
        });
        for (int i = 0; i < 4; ++i) {
            const Page& page = pages[i];
            std::string name = "introductory" + std::to_string(i + 1) + "_" + screen.setWord;
            ok &= writePng(folder, name, size,
                           [&](Canvas& c) { poster(c, size, page.top, page.bottom, 60, page.heading, page.text, i); });
        }
    }
    ok &= writePng(folder, "welcomepage_bg", {375, 667}, [&](Canvas& c) {
        poster(c, {375, 667}, night, dusk, 80, "Lunavy", "在城市里，遇见对的人", -1);
    });

    // The friends lists: the group rows' pictures and the blacklist prompt's.
    auto people = [](Canvas& c, double size, Color ground, int heads) {
        c.fillEllipse(Rect(0, 0, size, size), ground);
        const Color white = Color::white();
        for (int i = 0; i < heads; ++i) {
            const double cx = size / 2 + (i - (heads - 1) / 2.0) * size * 0.22;
            const double r = size * (i == (heads - 1) / 2 ? 0.11 : 0.09);
            c.fillEllipse(Rect(cx - r, size * 0.3 - r + size * 0.05, 2 * r, 2 * r), white);
            c.fillRoundedRect(Rect(cx - r * 1.6, size * 0.5, r * 3.2, size * 0.22), r, white);
        }
    };
    ok &= writePng(folder, "friendslist_groups", {44, 44},
                   [&](Canvas& c) { people(c, 44, Color::rgb(76, 175, 160), 2); });
    ok &= writePng(folder, "friendslist_groups-1", {44, 44},
                   [&](Canvas& c) { people(c, 44, Color::rgb(240, 150, 60), 3); });
    // The picture of a group application in the applications inbox.
    ok &= writePng(folder, "groupPrivateHeader", {44, 44},
                   [&](Canvas& c) { people(c, 44, Color::rgb(55, 198, 229), 3); });
    // The blacklist prompt's picture: its texts lie over the picture's lower
    // part (from 140 points down), so the mark keeps to the upper part.
    ok &= writePng(folder, "addBlackList", {200, 200}, [&](Canvas& c) {
        c.save();
        c.translate(40, 5);
        people(c, 120, Color::rgb(200, 200, 200), 1);
        c.strokeEllipse(Rect(12, 12, 96, 96), 7, Color::rgb(220, 70, 70));
        c.strokeLine({34, 34}, {86, 86}, 7, Color::rgb(220, 70, 70));
        c.restore();
    });
    // The group screens: the back arrow, the public groups' picture and the bans grid's delete mark.
    ok &= writePng(folder, "back", {44, 44}, [&](Canvas& c) {
        c.strokePath(Path().moveTo({25, 13}).lineTo({16, 22}).lineTo({25, 31}), 2.5, Color::rgb(32, 134, 158));
    });
    ok &= writePng(folder, "groupPublicHeader", {44, 44},
                   [&](Canvas& c) { people(c, 44, Color::rgb(87, 186, 205), 3); });
    ok &= writePng(folder, "group_invitee_delete", {30, 30}, [&](Canvas& c) {
        c.fillEllipse(Rect(4, 4, 22, 22), Color::rgb(230, 76, 60));
        c.strokeLine({10, 15}, {20, 15}, 2.5, Color::white());
    });
    return ok ? 0 : 1;
}
