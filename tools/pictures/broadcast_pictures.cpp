// Draws the broadcast pictures of the home header (the notice button, the
// listen button, the placeholders, the tile of past broadcasts, the player's
// buttons, bars and slider thumb) into resources/images/, and writes the demo
// broadcasts' audio (short tones, written with libsndfile) into
// resources/demo/files/broadcast/. Everything is made here.
// Usage: make_broadcast_pictures [SOURCE_FOLDER]   (default: the source tree)

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "tools/pictures/PictureFiles.h"
#include "tools/standin/DemoHome.h"

using namespace platform;
using pictures::writeJpeg;
using pictures::writePng;

namespace {

// Shared colours: kYellow for the second slider dot, kOrange for the listen button, and kRed for
// the new-notice dot.
const Color kYellow = Color::rgb(248, 215, 28);
const Color kOrange = Color::rgb(253, 186, 98);
const Color kRed = Color::rgb(240, 70, 60);

// A bell in a dark round badge; `dot` adds the red new-notice dot.
void drawNotice(Canvas& c, bool pressed, bool dot)
{
    // The fourth component is 0.75 when pressed and 0.5 otherwise, so the pressed badge is darker.
    c.fillEllipse(Rect(2, 2, 36, 36), Color::rgb(0, 0, 0, pressed ? 0.75 : 0.5));
    const Color bell = pressed ? Color::rgb(247, 227, 137) : Color::white();
    Path body;
    // The bell outline curves down from the crown at (20, 10), flares out to a flat base from (11,
    // 26) to (29, 26), and mirrors back up. The clapper ellipse hangs just below the base.
    body.moveTo({20, 10});
    body.curveTo({13, 10}, {12, 17}, {12, 21});
    body.lineTo({11, 26});
    body.lineTo({29, 26});
    body.lineTo({28, 21});
    body.curveTo({28, 17}, {27, 10}, {20, 10});
    body.close();
    c.fillPath(body, bell);
    c.fillEllipse(Rect(17, 26, 6, 5), bell);
    if (dot) {
        // The dot sits at the upper right, overlapping the badge's edge, and stays inside the
        // 40-point canvas.
        c.fillEllipse(Rect(26, 5, 10, 10), kRed);
    }
}

void drawListen(Canvas& c, bool pressed)
{
    c.fillRoundedRect(Rect(0, 0, 100, 32), 16, pressed ? Color::rgb(230, 160, 70) : kOrange);
    Path triangle;
    triangle.moveTo({14, 9});
    triangle.lineTo({25, 16});
    triangle.lineTo({14, 23});
    triangle.close();
    c.fillPath(triangle, Color::white());
    // The text box starts at x = 30, which leaves room for the play triangle on the left.
    c.drawText("立即收听", Rect(30, 7, 64, 20), Font::systemFont(15), Color::white(), TextAlignment::Center);
}

void drawPlaceholder(Canvas& c, double w, double h)
{
    c.fillLinearGradient(Rect(0, 0, w, h), {0, 0}, Color::rgb(90, 90, 110), {0, h}, Color::rgb(50, 50, 64));
    // r is one fifth of the shorter side: 375 × 230 gives r = 46, and 135 × 100 gives r = 20.
    const double r = std::min(w, h) / 5;
    c.strokeEllipse(Rect(w / 2 - r, h / 2 - r, 2 * r, 2 * r), 3, Color::rgb(255, 255, 255, 0.5));
    for (int i = 0; i < 5; ++i) {
        // For i = 0 to 4, (i * 3) % 5 gives 0, 3, 1, 4, 2. The bar heights are therefore 0.3,
        // 0.75, 0.45, 0.9 and 0.6 times r, uneven but fixed, and each bar is centred vertically.
        const double bar = r * (0.3 + 0.15 * ((i * 3) % 5));
        c.fillRect(Rect(w / 2 - r * 0.6 + i * r * 0.28, h / 2 - bar / 2, r * 0.14, bar), Color::rgb(255, 255, 255, 0.6));
    }
}

void drawPastBroadcasts(Canvas& c, double w, double h)
{
    c.fillLinearGradient(Rect(0, 0, w, h), {0, 0}, Color::rgb(120, 110, 180), {w, h}, Color::rgb(220, 150, 170));
    for (int i = 0; i < 3; ++i) {
        // Three cards, each shifted by (8, 6), with opacities 0.35, 0.55 and 0.75. The coordinates
        // are fixed and fit the 135 × 100 tile.
        c.fillRoundedRect(Rect(18 + i * 8, 22 + i * 6, 56, 40), 4, Color::rgb(255, 255, 255, 0.35 + 0.2 * i));
    }
    c.drawText("往期电台", Rect(0, h - 30, w, 22), Font::boldSystemFont(15), Color::white(), TextAlignment::Center);
}

void drawCancel(Canvas& c, bool pressed)
{
    c.fillEllipse(Rect(2, 2, 28, 28), Color::rgb(0, 0, 0, pressed ? 0.7 : 0.4));
    const Color line = pressed ? Color::rgb(247, 227, 137) : Color::white();
    c.strokeLine({10, 10}, {22, 22}, 2.5, line);
    c.strokeLine({22, 10}, {10, 22}, 2.5, line);
}

// The playing look's button: two bars (a tap pauses).
void drawPlaying(Canvas& c)
{
    c.fillRoundedRect(Rect(9, 7, 5, 18), 1.5, Color::white());
    c.fillRoundedRect(Rect(18, 7, 5, 18), 1.5, Color::white());
}

// The stopped look's button: a triangle (a tap plays).
void drawStopped(Canvas& c)
{
    Path triangle;
    triangle.moveTo({10, 6});
    triangle.lineTo({25, 16});
    triangle.lineTo({10, 26});
    triangle.close();
    c.fillPath(triangle, Color::white());
}

void drawBars(Canvas& c, int frame)
{
    const int count = 9;
    for (int i = 0; i < count; ++i) {
        // Advancing frame by one moves the pattern by one bar. Heights range from 8 to 36 and are
        // centred on y = 20, so each bar stays within the 40-point canvas.
        const double phase = (i + frame) * 0.9;
        const double height = 8 + 28 * (0.5 + 0.5 * std::sin(phase));
        c.fillRoundedRect(Rect(4 + i * 10.5, 20 - height / 2, 6, height), 3, Color::rgb(255, 255, 255, 0.85));
    }
}

bool writePictures(const std::string& images)
{
    bool ok = true;
    // The four notice variants are every combination of pressed and dot.
    const struct {
        const char* name;
        bool pressed, dot;
    } notices[] = {{"home_notice", false, false},
                   {"home_notice_pressed", true, false},
                   {"home_notice_new", false, true},
                   {"home_notice_new_pressed", true, true}};
    for (const auto& notice : notices) {
        ok &= writePng(images, notice.name, {40, 40}, [&](Canvas& c) { drawNotice(c, notice.pressed, notice.dot); });
    }
    // Writes home_audio_listen, then home_audio_listen_pressed.
    for (bool pressed : {false, true}) {
        ok &= writePng(images, std::string("home_audio_listen") + (pressed ? "_pressed" : ""), {100, 32},
                       [&](Canvas& c) { drawListen(c, pressed); });
    }
    for (bool pressed : {false, true}) {
        ok &= writePng(images, std::string("home_audio_cancel") + (pressed ? "_pressed" : ""), {32, 32},
                       [&](Canvas& c) { drawCancel(c, pressed); });
    }
    ok &= writePng(images, "home_audio_placeholder", {375, 230}, [](Canvas& c) { drawPlaceholder(c, 375, 230); });
    ok &= writePng(images, "home_audio_past_placeholder", {135, 100}, [](Canvas& c) { drawPlaceholder(c, 135, 100); });
    ok &= writeJpeg(images, "8", {135, 100}, 0.9, [](Canvas& c) { drawPastBroadcasts(c, 135, 100); });
    ok &= writePng(images, "播放", {32, 32}, [](Canvas& c) { drawPlaying(c); });
    ok &= writePng(images, "暂停", {32, 32}, [](Canvas& c) { drawStopped(c); });
    // Six animation frames, named with the suffix 1 to 6.
    for (int frame = 1; frame <= 6; ++frame) {
        ok &= writePng(images, "动条" + std::to_string(frame), {100, 40}, [&](Canvas& c) { drawBars(c, frame); });
    }
    ok &= writePng(images, "点1", {10, 10}, [](Canvas& c) { c.fillEllipse(Rect(0, 0, 10, 10), Color::white()); });
    ok &= writePng(images, "点2", {10, 10}, [](Canvas& c) { c.fillEllipse(Rect(0, 0, 10, 10), kYellow); });
    return ok;
}

// A mono 16-bit WAV at 8 kHz: a soft chord that swells and fades.
bool writeTone(const std::string& path, double seconds, double base)
{
    // For writing, libsndfile needs samplerate, channels and format set. The other fields start at
    // zero.
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        // Passing nullptr to sf_strerror reports the error from the failed sf_open.
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    // For example, 12 seconds at 8000 Hz gives 96000 samples.
    const auto frames = static_cast<size_t>(seconds * info.samplerate);
    std::vector<short> samples(frames);
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / info.samplerate;
        // sin(πt / seconds) rises from 0 at the start to 1 at mid-length and falls back to 0 at
        // the end, which produces the swell and fade.
        const double envelope = std::sin(3.14159265 * t / seconds);
        // Three partials at 1, 1.25 and 1.5 times the base frequency (ratio 4:5:6), with
        // amplitudes 1, 0.5 and 0.3. Their sum, 1.8, bounds the wave to ±1.8.
        const double wave = std::sin(2 * 3.14159265 * base * t) + 0.5 * std::sin(2 * 3.14159265 * base * 1.25 * t) +
                            0.3 * std::sin(2 * 3.14159265 * base * 1.5 * t);
        // Dividing by 1.8 keeps each sample within ±6000, well inside the range of short.
        samples[i] = static_cast<short>(6000 * envelope * wave / 1.8);
    }
    // Success requires every frame to be written.
    const bool ok = sf_write_short(file, samples.data(), sf_count_t(frames)) == sf_count_t(frames);
    // The file is closed even after a short write.
    sf_close(file);
    return pictures::report(ok, path);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string source = pictures::outputFolder(argc, argv);
    const std::string images = source + "/resources/images";
    const std::string audio = source + "/resources/demo/files/broadcast";
    // writeTone opens its file through sf_open rather than writeFile, so its folder is made here.
    // The images folder is made by writePng.
    std::filesystem::create_directories(audio);
    bool ok = writePictures(images);
    // Each pair is {seconds, base frequency in Hz}, written in order as 1.wav, 2.wav and 3.wav.
    const double tones[][2] = {{12, 220}, {9, 262}, {15, 196}};
    int index = 1;
    for (const auto& tone : tones) {
        ok &= writeTone(audio + "/" + std::to_string(index++) + ".wav", tone[0], tone[1]);
    }
    return ok ? 0 : 1;
}
