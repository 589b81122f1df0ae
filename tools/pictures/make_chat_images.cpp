// Draws the chat screen's own simple pictures into resources/images/: the
// bubble grounds, the avatar placeholder, the send-state and media marks, the
// voice frames, the input bar's buttons and the recording level pictures.
// Usage: make_chat_images [OUTPUT_FOLDER]   (default: the source tree's resources/images)

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/graphics/Canvas.h"
#include "tools/pictures/PictureFiles.h"

using namespace platform;
using pictures::writePng;

namespace {

const Color kYellow = Color::rgb(248, 215, 28);
const Color kGrey = Color::rgb(150, 150, 150);
const Color kLight = Color::rgb(235, 235, 235);

// A bubble 50 x 70 with its 5-point pointer on the right (sender) or left;
// it stretches by the column after its left cap (5 sent, 35 received) and the
// row after its top cap (35). Its corners are no rounder than the sender's
// left cap is wide, so the stretched column and row are whole: a rounder
// corner would carry its curve along the stretched edge and leave a step
// where it meets the next cap.
void bubble(Canvas& c, bool sender, Color fill)
{
    const Rect body = sender ? Rect(0, 0, 45, 70) : Rect(5, 0, 45, 70);
    c.fillRoundedRect(body, 5, fill);
    Path tip;
    const double x = sender ? 45 : 5, dir = sender ? 1 : -1;
    tip.moveTo({x, 14});
    tip.lineTo({x + 5 * dir, 19});
    tip.lineTo({x, 24});
    tip.close();
    c.fillPath(tip, fill);
}

// Sound waves: `arcs` of three, pointing right (sender) or left.
void waves(Canvas& c, bool sender, int arcs, Color color)
{
    const double cx = sender ? 17 : 8;
    for (int i = 0; i < 3; ++i) {
        const double r = 4 + i * 5;
        Color tone = i < arcs ? color : Color{color.r, color.g, color.b, 0.25};
        for (int s = -3; s < 3; ++s) {
            const double a0 = s * 0.25, a1 = (s + 1) * 0.25;
            const double k = sender ? -1 : 1;
            c.strokeLine({cx + k * r * std::cos(a0), 12.5 + r * std::sin(a0)},
                         {cx + k * r * std::cos(a1), 12.5 + r * std::sin(a1)}, 2, tone);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string folder = pictures::outputFolder(argc, argv, "resources/images");
    bool ok = true;
    ok &= writePng(folder, "chat_sender_bg", {50, 70}, [](Canvas& c) { bubble(c, true, Color::rgb(80, 150, 240)); });
    ok &= writePng(folder, "chat_receiver_bg", {50, 70}, [](Canvas& c) { bubble(c, false, Color::white()); });
    ok &= writePng(folder, "messageSendFail", {20, 20}, [](Canvas& c) {
        c.fillEllipse(Rect(0, 0, 20, 20), Color::rgb(230, 60, 60));
        c.fillRect(Rect(9, 4, 2, 8), Color::white());
        c.fillRect(Rect(9, 14, 2, 2), Color::white());
    });
    ok &= writePng(folder, "chat_video_play", {50, 50}, [](Canvas& c) {
        c.fillEllipse(Rect(0, 0, 50, 50), Color{0, 0, 0, 0.5});
        Path p;
        p.moveTo({19, 14});
        p.lineTo({37, 25});
        p.lineTo({19, 36});
        p.close();
        c.fillPath(p, Color::white());
    });
    ok &= writePng(folder, "imageDownloadFail", {60, 60}, [](Canvas& c) {
        c.fillRect(Rect(0, 0, 60, 60), kLight);
        c.strokeLine({15, 15}, {45, 45}, 3, kGrey);
        c.strokeLine({45, 15}, {15, 45}, 3, kGrey);
    });
    // The location bubble's map. The bubble widens it by its column at x 10
    // (and would heighten it by its row at y 10): what crosses that column runs
    // straight across, so the streets there are level, and the pin, the park,
    // the water and the cross street lie right of it. The address is written
    // in white over the darker band at the bottom.
    ok &= writePng(folder, "chat_location_preview", {95, 95}, [](Canvas& c) {
        c.clipRoundedRect(Rect(0, 0, 95, 95), 6);
        c.fillRect(Rect(0, 0, 95, 95), Color::rgb(234, 236, 226));
        c.fillRoundedRect(Rect(20, 27, 30, 16), 3, Color::rgb(196, 224, 184));
        c.fillRoundedRect(Rect(66, 0, 29, 18), 3, Color::rgb(178, 212, 236));
        c.fillRect(Rect(0, 19, 95, 4), Color::white());
        c.fillRect(Rect(0, 46, 95, 3), Color::white());
        c.fillRect(Rect(57, 0, 4, 95), Color::white());
        c.fillLinearGradient(Rect(0, 52, 95, 43), {0, 52}, Color::black().withAlpha(0), {0, 95},
                             Color::black().withAlpha(0.55));
        const Color pin = Color::rgb(230, 60, 60);
        c.fillRect(Rect(71.2, 36, 1.6, 12), Color::rgb(120, 40, 40));
        c.fillEllipse(Rect(64.5, 23, 15, 15), pin);
        c.fillEllipse(Rect(69.5, 28, 5, 5), Color::white());
    });
    for (int side = 0; side < 2; ++side) {
        const bool sender = side == 0;
        const Color color = sender ? Color::white() : kGrey;
        const std::string base = sender ? "chat_sender_audio_playing_" : "chat_receiver_audio_playing";
        ok &= writePng(folder, base + (sender ? "full" : "_full"), {25, 25},
                       [&](Canvas& c) { waves(c, sender, 3, color); });
        for (int i = 0; i < 4; ++i) {
            ok &= writePng(folder, base + "00" + std::to_string(i), {25, 25},
                           [&](Canvas& c) { waves(c, sender, i, color); });
        }
    }
    // The input bar.
    ok &= writePng(folder, "messageToolbarBg", {20, 46}, [](Canvas& c) {
        c.fillRect(Rect(0, 0, 20, 46), Color::rgb(248, 248, 248));
        c.fillRect(Rect(0, 0, 20, 0.5), Color::rgb(210, 210, 210));
    });
    auto circleButton = [&](const std::string& name, Color ring, const std::function<void(Canvas&)>& inner) {
        ok &= writePng(folder, name, {36, 36}, [&](Canvas& c) {
            c.strokeEllipse(Rect(3, 3, 30, 30), 1.5, ring);
            inner(c);
        });
    };
    circleButton("chatBar_record", kGrey, [](Canvas& c) {
        c.fillRoundedRect(Rect(14, 9, 8, 13), 4, kGrey);
        c.strokeLine({18, 22}, {18, 27}, 1.5, kGrey);
    });
    for (const char* name : {"chatBar_face", "chatBar_faceSelected"}) {
        const Color ring = std::string(name).find("Selected") != std::string::npos ? kYellow : kGrey;
        circleButton(name, ring, [ring](Canvas& c) {
            c.fillEllipse(Rect(12, 13, 3, 3), ring);
            c.fillEllipse(Rect(21, 13, 3, 3), ring);
            c.strokeLine({12, 21}, {18, 25}, 1.5, ring);
            c.strokeLine({18, 25}, {24, 21}, 1.5, ring);
        });
    }
    for (const char* name : {"chatBar_more", "chatBar_moreSelected"}) {
        const Color ring = std::string(name).find("Selected") != std::string::npos ? kYellow : kGrey;
        circleButton(name, ring, [ring](Canvas& c) {
            c.fillRect(Rect(11, 17, 14, 2), ring);
            c.fillRect(Rect(17, 11, 2, 14), ring);
        });
    }
    ok &= writePng(folder, "chatBar_recordBg", {30, 36}, [](Canvas& c) {
        c.fillRoundedRect(Rect(0, 0, 30, 36), 6, Color::rgb(250, 250, 250));
        c.strokeRoundedRect(Rect(0.5, 0.5, 29, 35), 6, 1, Color::rgb(200, 200, 200));
    });
    ok &= writePng(folder, "chatBar_recordSelectedBg", {30, 36}, [](Canvas& c) {
        c.fillRoundedRect(Rect(0, 0, 30, 36), 6, Color::rgb(220, 220, 220));
    });
    // The more panel.
    const struct {
        const char* name;
        Color color;
        const char* mark;
    } tools[] = {{"toolbar_topic", Color::rgb(120, 190, 240), "#"},
                 {"toolbar_game", Color::rgb(250, 160, 90), "?"},
                 {"toolbar_pic", Color::rgb(120, 200, 140), "▣"},
                 {"toolbar_shoot", Color::rgb(190, 140, 220), "◉"}};
    for (const auto& t : tools) {
        ok &= writePng(folder, t.name, {50, 50}, [&](Canvas& c) {
            c.fillRoundedRect(Rect(0, 0, 50, 50), 10, t.color);
            c.drawText(t.mark, Rect(0, 12, 50, 26), Font::boldSystemFont(22), Color::white(), TextAlignment::Center);
        });
    }
    // Recording levels: a microphone with 0 to 19 bars beside it.
    for (int n = 1; n <= 20; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "VoiceSearchFeedback%03d", n);
        ok &= writePng(folder, name, {120, 130}, [n](Canvas& c) {
            c.fillRoundedRect(Rect(30, 20, 26, 50), 13, Color::white());
            c.strokeLine({43, 78}, {43, 92}, 3, Color::white());
            for (int bar = 0; bar < n - 1; ++bar) {
                c.fillRect(Rect(66 + (bar % 2) * 0, 80 - bar * 3.2, 8 + bar * 1.2, 2), Color::white());
            }
        });
    }
    // The conversation lists: the strangers' row and the group placeholders
    // ("AvatarPlaceHolder" and "friendslist_groups-1" are drawn with the topic
    // page's and the friends lists' pictures).
    auto person = [](Canvas& c, Color ground, Color figure) {
        c.fillEllipse(Rect(0, 0, 50, 50), ground);
        c.fillEllipse(Rect(17, 10, 16, 16), figure);
        c.fillRoundedRect(Rect(11, 29, 28, 14), 7, figure);
    };
    ok &= writePng(folder, "home_msg_stranger", {50, 50}, [&](Canvas& c) {
        person(c, Color::rgb(255, 190, 90), Color::white());
        c.fillEllipse(Rect(33, 4, 13, 13), Color::white());
        c.drawText("?", Rect(33, 3, 13, 13), Font::boldSystemFont(11), Color::rgb(255, 150, 40),
                   TextAlignment::Center);
    });
    struct Group {
        const char* name;
        Color ground;
    };
    for (const Group& g : {Group{"group_headportrai", Color::rgb(120, 160, 230)},
                           Group{"group_headportrait", Color::rgb(170, 170, 180)}}) {
        ok &= writePng(folder, g.name, {50, 50}, [&](Canvas& c) {
            c.fillEllipse(Rect(0, 0, 50, 50), g.ground);
            c.fillEllipse(Rect(10, 13, 12, 12), Color::white());
            c.fillEllipse(Rect(28, 13, 12, 12), Color::white());
            c.fillRoundedRect(Rect(6, 28, 18, 11), 5, Color::white());
            c.fillRoundedRect(Rect(26, 28, 18, 11), 5, Color::white());
        });
    }
    // The chat screen's bar buttons: group settings and the partner's details.
    for (bool pressed : {false, true}) {
        const Color ink = pressed ? Color::rgb(120, 120, 120) : Color::rgb(60, 60, 60);
        const std::string suffix = pressed ? "_pressed" : "";
        ok &= writePng(folder, "msg_navbar_groupsetting" + suffix, {22, 22}, [&](Canvas& c) {
            c.fillEllipse(Rect(3, 3, 8, 8), ink);
            c.fillEllipse(Rect(12, 3, 8, 8), ink);
            c.fillRoundedRect(Rect(1, 12, 11, 7), 3, ink);
            c.fillRoundedRect(Rect(11, 12, 11, 7), 3, ink);
        });
        ok &= writePng(folder, "msg_dialog_single_navbar_details" + suffix, {22, 22}, [&](Canvas& c) {
            c.fillEllipse(Rect(7, 2, 8, 8), ink);
            c.fillRoundedRect(Rect(3, 12, 16, 8), 4, ink);
        });
    }
    // The invite cell of the chat details: a light disc with a plus.
    ok &= writePng(folder, "msg_dialog_navbar_details_invitefriends", {50, 50}, [&](Canvas& c) {
        c.fillEllipse(Rect(0, 0, 50, 50), kLight);
        c.fillRoundedRect(Rect(23, 12, 4, 26), 2, kGrey);
        c.fillRoundedRect(Rect(12, 23, 26, 4), 2, kGrey);
    });
    return ok ? 0 : 1;
}
