// Draws the item pages' pictures: the detail toolbar's buttons and the home
// slow-life tiles' shading, more tile and placeholder into resources/images/, and writes the demo
// items' pictures and web pages into resources/demo/pictures/news/ and
// resources/demo/files/news/. Every picture is drawn here from shapes and
// gradients.
// Usage: make_news_pictures [SOURCE_FOLDER]   (default: the source tree)

#include <cmath>
#include <functional>
#include <string>

#include "platform/graphics/Canvas.h"
#include "tools/pictures/PictureFiles.h"
#include "tools/standin/DemoNews.h"

using namespace platform;
using pictures::writePng;

namespace {

// The toolbar's icons, 30 × 30: grey, darker when pressed, the liked heart red.
void shareIcon(Canvas& c, Color color)
{
    Path box;
    box.moveTo({9, 13}).lineTo({7, 13}).lineTo({7, 25}).lineTo({23, 25}).lineTo({23, 13}).lineTo({21, 13});
    c.strokePath(box, 1.8, color);
    c.strokeLine({15, 5}, {15, 18}, 1.8, color);
    Path arrow;
    arrow.moveTo({10.5, 9.5}).lineTo({15, 5}).lineTo({19.5, 9.5});
    c.strokePath(arrow, 1.8, color);
}

void commentIcon(Canvas& c, Color color)
{
    Path bubble;
    bubble.addRoundedRect(Rect(5, 6, 20, 15), 4);
    c.strokePath(bubble, 1.8, color);
    Path tail;
    tail.moveTo({10, 21}).lineTo({9, 26}).lineTo({15, 21});
    c.strokePath(tail, 1.8, color);
    for (int i = 0; i < 3; ++i) {
        c.fillEllipse(Rect(10 + 4.5 * i, 12.5, 2.2, 2.2), color);
    }
}

Path heart()
{
    Path path;
    path.moveTo({15, 24})
        .curveTo({6, 18}, {4, 13}, {7, 9})
        .curveTo({10, 5.5}, {14, 7}, {15, 10})
        .curveTo({16, 7}, {20, 5.5}, {23, 9})
        .curveTo({26, 13}, {24, 18}, {15, 24})
        .close();
    return path;
}

void likeIcon(Canvas& c, Color color, bool filled)
{
    if (filled) {
        c.fillPath(heart(), color);
    } else {
        c.strokePath(heart(), 1.8, color);
    }
}

void addIcon(Canvas& c, Color color)
{
    c.strokeEllipse(Rect(5, 5, 20, 20), 1.8, color);
    c.strokeLine({15, 10}, {15, 20}, 1.8, color);
    c.strokeLine({10, 15}, {20, 15}, 1.8, color);
}

void messageIcon(Canvas& c, Color color)
{
    c.strokeRoundedRect(Rect(5, 8, 20, 14), 2, 1.8, color);
    Path fold;
    fold.moveTo({6, 9}).lineTo({15, 16}).lineTo({24, 9});
    c.strokePath(fold, 1.8, color);
}

// A picture for a demo item: a sky and hills in colours of its own.
void scene(Canvas& c, double w, double h, size_t index)
{
    const Color skies[][2] = {{Color::rgb(250, 190, 150), Color::rgb(255, 235, 205)},
                              {Color::rgb(150, 200, 235), Color::rgb(230, 245, 250)},
                              {Color::rgb(245, 160, 180), Color::rgb(255, 225, 230)},
                              {Color::rgb(170, 215, 170), Color::rgb(235, 250, 230)},
                              {Color::rgb(190, 170, 230), Color::rgb(240, 230, 250)}};
    const auto& sky = skies[index % std::size(skies)];
    c.fillLinearGradient(Rect(0, 0, w, h), {0, 0}, sky[0], {0, h}, sky[1]);
    c.fillEllipse(Rect(w * (0.15 + 0.12 * double(index % 5)), h * 0.18, w * 0.14, w * 0.14), Color::rgb(255, 250, 235));
    for (int layer = 0; layer < 2; ++layer) {
        Path hills;
        const double top = h * (0.55 + 0.12 * layer);
        hills.moveTo({0, h});
        for (int i = 0; i <= 40; ++i) {
            const double x = w * i / 40.0;
            hills.lineTo({x, top + std::sin(x / w * 9.0 + double(index) + layer) * h * 0.05});
        }
        hills.lineTo({w, h}).close();
        c.fillPath(hills, layer == 0 ? Color::rgb(120, 160, 130) : Color::rgb(80, 120, 100));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string source = pictures::outputFolder(argc, argv);
    const std::string images = source + "/resources/images";
    const std::string itemPictures = source + "/resources/demo/pictures/news";
    const std::string pages = source + "/resources/demo/files/news";

    const Color grey = Color::rgb(120, 120, 120);
    const Color pressed = Color::rgb(60, 60, 60);
    const Color liked = Color::rgb(240, 80, 90);
    bool ok = true;
    auto icon = [&](const std::string& name, const std::function<void(Canvas&, Color)>& draw) {
        ok &= writePng(images, name, {30, 30}, [&](Canvas& c) { draw(c, grey); });
        ok &= writePng(images, name + "_pressed", {30, 30}, [&](Canvas& c) { draw(c, pressed); });
    };
    icon("community_detail_share", shareIcon);
    icon("community_detail_comment", commentIcon);
    icon("community_detail_like", [](Canvas& c, Color color) { likeIcon(c, color, false); });
    icon("community_detail_add", addIcon);
    icon("community_detail_sendmsg", messageIcon);
    ok &= writePng(images, "community_detail_like_selected", {30, 30}, [&](Canvas& c) { likeIcon(c, liked, true); });

    // The slow-life tiles.
    const double tile = 187.5;
    ok &= writePng(images, "home_article_mask", {tile, tile}, [&](Canvas& c) {
        c.fillLinearGradient(Rect(0, 0, tile, tile * 0.3), {0, 0}, Color::black().withAlpha(0.12), {0, tile * 0.3},
                             Color::clear());
    });
    ok &= writePng(images, "home_article_more_bg", {tile, tile}, [&](Canvas& c) {
        c.fillLinearGradient(Rect(0, 0, tile, tile), {0, 0}, Color::rgb(250, 205, 120), {tile, tile},
                             Color::rgb(240, 120, 110));
        for (int i = 0; i < 3; ++i) {
            c.fillRoundedRect(Rect(30 + 45 * i, 45 + 12 * i, 36, 48), 4, Color::white().withAlpha(0.35));
        }
    });
    ok &= writePng(images, "home_article_placeholder", {tile, tile}, [&](Canvas& c) {
        c.fillRect(Rect(0, 0, tile, tile), Color::rgb(236, 236, 236));
        c.strokeRoundedRect(Rect(tile / 2 - 24, tile / 2 - 18, 48, 36), 4, 2.5, Color::rgb(200, 200, 200));
        c.fillEllipse(Rect(tile / 2 - 8, tile / 2 - 8, 16, 16), Color::rgb(200, 200, 200));
    });
    // The "more" arrow sits on white rows (the subject row's "往期", the
    // impression row's button), on the slow-life tile's dark picture and on the
    // application card: a shaded disc with a white chevron shows on all of them.
    ok &= writePng(images, "home_more_large", {20, 20}, [&](Canvas& c) {
        c.fillEllipse(Rect(1, 1, 18, 18), Color::black().withAlpha(0.4));
        Path chevron;
        chevron.moveTo({8.5, 6}).lineTo({12.5, 10}).lineTo({8.5, 14});
        c.strokePath(chevron, 1.8, Color::white());
    });

    // The demo items' pictures and pages.
    size_t index = 0;
    for (const auto& item : standin::demoNewsItems()) {
        ok &= pictures::writePngFile(itemPictures + "/" + item.page + ".png", {320, 200}, 1,
                                     [&](Canvas& c) { scene(c, 320, 200, index); });
        ++index;
        ok &= pictures::writeFile(pages + "/" + item.page + ".html", standin::demoNewsPageHtml(item));
    }
    return ok ? 0 : 1;
}
