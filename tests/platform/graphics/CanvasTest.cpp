/*
 * Checks Canvas drawing by reading pixels back in point coordinates, mostly at scales 1 to 3, so
 * results must not depend on device pixels. Two helpers do the comparing: one matches colours
 * within a tolerance, the other scans a rectangle one device pixel at a time for anything off a
 * background colour. The text tests compare what is drawn with measureText and lineCount, and the
 * image tests check the rectangles from contentRect, the stretching of caps and tinting. The PNG
 * tests decode output through cairo and compare it with cairo's own encoder working on the same
 * pixel buffer.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <memory>
#include <vector>

#include <cmath>
#include <string>

#include "platform/graphics/Canvas.h"

using namespace platform;

namespace {

// The default tolerance of 1.5/255 allows about one 8-bit rounding step per channel.
void expectColor(Color actual, Color expected, const std::string& where, double tolerance = 1.5 / 255)
{
    EXPECT_NEAR(actual.r, expected.r, tolerance) << where;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << where;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << where;
    EXPECT_NEAR(actual.a, expected.a, tolerance) << where;
}

// Whether any pixel of the rectangle (points) differs from `background`.
bool hasInk(Canvas& canvas, const Rect& rect, Color background)
{
    // A step of 1/scale visits each device pixel once, for example every 0.5 points at scale 2.
    double step = 1 / canvas.scale();
    for (double y = rect.minY(); y < rect.maxY(); y += step) {
        for (double x = rect.minX(); x < rect.maxX(); x += step) {
            Color c = canvas.pixelAt({x, y});
            // The four channel differences are summed, and only a total above 0.05 counts as ink,
            // so faint antialiasing noise is ignored.
            if (std::abs(c.r - background.r) + std::abs(c.g - background.g) + std::abs(c.b - background.b) +
                    std::abs(c.a - background.a) >
                0.05) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

TEST(Canvas, FillsLandOnTheirPointsAtEveryScale)
{
    // Probes sit just inside and just outside the rectangle's edges; at scale 1, x = 9.5 falls in
    // the pixel covering 9..10, which lies wholly outside the fill.
    for (double scale : {1.0, 2.0, 3.0}) {
        Canvas canvas({50, 40}, scale);
        EXPECT_EQ(canvas.pixelAt({25, 20}), Color::clear()) << "starts transparent";
        canvas.fillRect(Rect(10, 10, 20, 10), Color::fromHex("#f8d71c"));
        std::string at = " at scale " + std::to_string(scale);
        expectColor(canvas.pixelAt({10, 10}), Color::fromHex("#f8d71c"), "top-left" + at);
        expectColor(canvas.pixelAt({29.9, 19.9}), Color::fromHex("#f8d71c"), "bottom-right" + at);
        EXPECT_EQ(canvas.pixelAt({9.5, 10}), Color::clear()) << at;
        EXPECT_EQ(canvas.pixelAt({30.1, 15}), Color::clear()) << at;
        EXPECT_EQ(canvas.pixelAt({15, 20.1}), Color::clear()) << at;
    }
}

TEST(Canvas, TransformsMoveWhatIsDrawn)
{
    Canvas canvas({100, 100}, 2);
    canvas.save();
    canvas.translate(50, 50);
    canvas.fillRect(Rect(0, 0, 10, 10), Color::red());
    // After translate(50, 50) and then a scale of 2, Rect(10, 0, 5, 5) maps to x 70..80 and y
    // 50..60.
    canvas.concat(AffineTransform::scale(2, 2));
    canvas.fillRect(Rect(10, 0, 5, 5), Color::blue());  // lands on 70..80, 50..60
    canvas.restore();
    canvas.fillRect(Rect(0, 0, 10, 10), Color::green());  // the transform is gone again
    expectColor(canvas.pixelAt({55, 55}), Color::red(), "translated");
    expectColor(canvas.pixelAt({79, 59}), Color::blue(), "scaled");
    // (69, 55) lies in the gap between the red square (50..60) and the blue one (70..80).
    EXPECT_EQ(canvas.pixelAt({69, 55}), Color::clear());
    expectColor(canvas.pixelAt({5, 5}), Color::green(), "restored");

    // A flattening transform hides what is drawn under it, and only that.
    for (AffineTransform flat : {AffineTransform::scale(0, 1), AffineTransform::scale(1e-300, 0)}) {
        canvas.save();
        canvas.concat(flat);
        canvas.fillRect(Rect(0, 0, 100, 100), Color::red());
        canvas.restore();
    }
    expectColor(canvas.pixelAt({5, 5}), Color::green(), "nothing drawn while flattened");
    // Never painted by any fill, so it must still be transparent.
    EXPECT_EQ(canvas.pixelAt({30, 30}), Color::clear());
    canvas.fillRect(Rect(90, 90, 10, 10), Color::blue());
    expectColor(canvas.pixelAt({95, 95}), Color::blue(), "drawing again after restore");
}

TEST(Canvas, ClipsLimitDrawingUntilRestored)
{
    Canvas canvas({100, 100}, 2);
    canvas.save();
    canvas.clipRect(Rect(10, 10, 30, 30));
    canvas.fillRect(Rect(0, 0, 100, 100), Color::red());
    canvas.restore();
    expectColor(canvas.pixelAt({20, 20}), Color::red(), "inside");
    EXPECT_EQ(canvas.pixelAt({5, 5}), Color::clear());
    EXPECT_EQ(canvas.pixelAt({45, 20}), Color::clear());

    canvas.save();
    canvas.clipRoundedRect(Rect(50, 50, 40, 40), 15);
    canvas.fillRect(Rect(0, 0, 100, 100), Color::blue());
    canvas.restore();
    expectColor(canvas.pixelAt({70, 70}), Color::blue(), "rounded centre");
    expectColor(canvas.pixelAt({70, 50.2}), Color::blue(), "rounded edge middle");
    // (50.5, 50.5) is 14.5·√2 ≈ 20.5 points from the corner arc's centre at (65, 65), beyond the
    // radius of 15.
    EXPECT_EQ(canvas.pixelAt({50.5, 50.5}), Color::clear()) << "corner outside the radius";
    EXPECT_EQ(canvas.pixelAt({89.5, 89.5}), Color::clear()) << "corner outside the radius";

    canvas.fillRect(Rect(0, 90, 10, 10), Color::green());
    expectColor(canvas.pixelAt({5, 95}), Color::green(), "no clip after restore");
}

TEST(Canvas, AlphaAndTransparencyLayers)
{
    // Alpha applies to each drawing: an overlap of two half-transparent fills is darker.
    Canvas direct({40, 20}, 1);
    direct.clear(Color::white());
    direct.save();
    // Set inside save, so restore brings alpha back to 1, as checked below.
    direct.setAlpha(0.5);
    direct.fillRect(Rect(0, 0, 30, 20), Color::red());
    direct.fillRect(Rect(10, 0, 30, 20), Color::red());
    direct.restore();
    EXPECT_EQ(direct.alpha(), 1);
    // Red at alpha 0.5 over white halves green and blue to 0.5; a second fill over the overlap
    // halves them again to 0.25.
    expectColor(direct.pixelAt({5, 5}), Color::rgbf(1, 0.5, 0.5), "single", 0.01);
    expectColor(direct.pixelAt({20, 5}), Color::rgbf(1, 0.25, 0.25), "overlap", 0.01);

    // A transparency layer composites its contents once: the overlap looks like the rest.
    Canvas layered({40, 20}, 1);
    layered.clear(Color::white());
    // The layer's contents are composited once at 0.5, so the overlap gets the same 0.5 as single
    // coverage.
    layered.beginTransparencyLayer(0.5);
    layered.fillRect(Rect(0, 0, 30, 20), Color::red());
    layered.fillRect(Rect(10, 0, 30, 20), Color::red());
    layered.endTransparencyLayer();
    expectColor(layered.pixelAt({5, 5}), Color::rgbf(1, 0.5, 0.5), "layer single", 0.01);
    expectColor(layered.pixelAt({20, 5}), Color::rgbf(1, 0.5, 0.5), "layer overlap", 0.01);
    layered.fillRect(Rect(0, 0, 5, 5), Color::blue());
    expectColor(layered.pixelAt({1, 1}), Color::blue(), "after the layer");
}

// A shadow falls from the pixels drawn, not from the box they are drawn in:
// a disc casts a disc, moved by the offset; a blur softens its edge and
// reaches past it, and the content stays on top, unchanged.
TEST(Canvas, ShadowsFallFromWhatIsDrawn)
{
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        // A disc at (30, 30) of radius 20; its shadow 20 further right and down.
        Canvas sharp({100, 100}, scale);
        sharp.clear(Color::white());
        // The disc is centred at (30, 30) with radius 20, and its shadow is centred at (50, 50).
        // (58, 58) is about 11.3 points from the shadow's centre and about 39.6 from the disc's.
        // (12, 12) and (68, 32) are each about 25.5 points from their own circle's centre, inside
        // its box but outside the circle.
        sharp.drawWithShadow(Rect(0, 0, 100, 100), Color::black(), {20, 20}, 0,
                             [&] { sharp.fillEllipse(Rect(10, 10, 40, 40), Color::red()); });
        expectColor(sharp.pixelAt({30, 30}), Color::red(), "the disc on top");
        expectColor(sharp.pixelAt({58, 58}), Color::black(), "its shadow");
        expectColor(sharp.pixelAt({12, 12}), Color::white(), "the disc's box outside the disc");
        expectColor(sharp.pixelAt({68, 32}), Color::white(), "the shadow's box outside its disc");
        expectColor(sharp.pixelAt({90, 10}), Color::white(), "far away");

        Canvas soft({100, 100}, scale);
        soft.clear(Color::white());
        soft.drawWithShadow(Rect(0, 0, 100, 100), Color::black(), {20, 20}, 6,
                            [&] { soft.fillEllipse(Rect(10, 10, 40, 40), Color::red()); });
        expectColor(soft.pixelAt({30, 30}), Color::red(), "the disc on top, blurred shadow");
        EXPECT_LT(soft.pixelAt({58, 58}).r, 0.1) << "the middle of the shadow stays dark";
        // (50, 70) lies exactly on the shadow's edge, 20 points below its centre, so a blur of 6
        // leaves it mid-grey. (50, 73) is 3 points out and still tinted, and (50, 88) is 18 points
        // out, beyond the blur.
        double edge = soft.pixelAt({50, 70}).r;
        EXPECT_GT(edge, 0.25) << "the shadow's edge is softened";
        EXPECT_LT(edge, 0.75) << "the shadow's edge is softened";
        EXPECT_LT(soft.pixelAt({50, 73}).r, 0.97) << "the blur reaches past the edge";
        expectColor(soft.pixelAt({50, 88}), Color::white(), "beyond the blur");
    }

    // Under a transparency layer the shadow and the content fade together.
    Canvas faded({40, 40}, 1);
    faded.clear(Color::white());
    faded.beginTransparencyLayer(0.5);
    // The shadow is offset 10 to the right, so x 20..30 holds only shadow, and black at 0.5 over
    // white gives grey 0.5.
    faded.drawWithShadow(Rect(0, 0, 40, 40), Color::black(), {10, 0}, 0,
                         [&] { faded.fillRect(Rect(0, 0, 20, 20), Color::red()); });
    faded.endTransparencyLayer();
    expectColor(faded.pixelAt({5, 5}), Color::rgbf(1, 0.5, 0.5), "faded content", 0.01);
    expectColor(faded.pixelAt({25, 5}), Color::rgbf(0.5, 0.5, 0.5), "faded shadow", 0.01);
}

TEST(Canvas, BordersLieInsideTheirRectangle)
{
    Canvas canvas({60, 60}, 2);
    // A 2-point border inside the rectangle covers x 10..12 and 48..50; 9.8 is outside it and 12.2
    // is in the hollow.
    canvas.strokeRoundedRect(Rect(10, 10, 40, 40), 0, 2, Color::red());
    expectColor(canvas.pixelAt({10.2, 30}), Color::red(), "left border");
    expectColor(canvas.pixelAt({49.8, 30}), Color::red(), "right border");
    EXPECT_EQ(canvas.pixelAt({9.8, 30}), Color::clear()) << "outside";
    EXPECT_EQ(canvas.pixelAt({12.2, 30}), Color::clear()) << "inside the border";
    EXPECT_EQ(canvas.pixelAt({30, 30}), Color::clear()) << "centre";

    // A 1-point line at y = 55: 55.2 falls on it and 56.2 beyond it.
    canvas.strokeLine({0, 55}, {60, 55}, 1, Color::blue());
    expectColor(canvas.pixelAt({30, 55.2}), Color::blue(), "line");
    EXPECT_EQ(canvas.pixelAt({30, 56.2}), Color::clear());
    canvas.fillEllipse(Rect(0, 0, 10, 10), Color::green());
    expectColor(canvas.pixelAt({5, 5}), Color::green(), "ellipse centre");
    // The corner of the ellipse's bounding box lies outside the ellipse.
    EXPECT_EQ(canvas.pixelAt({0.2, 0.2}), Color::clear()) << "ellipse corner";
}

TEST(Canvas, TextStaysWithinItsMeasuredBox)
{
    Font font = Font::systemFont(14);
    const std::string text = "这是一段需要换行的文字，用来检查绘制与测量是否一致";
    double width = 120;
    // The measured width is the widest wrapped line, and no ink may fall more than 1 point right
    // of it.
    Size measured = measureText(text, font, {width, 0});
    int lines = lineCount(text, font, width);
    ASSERT_GE(lines, 3);
    struct Case {
        int numberOfLines;
        int drawnLines;
    };
    // numberOfLines 0 draws every line that lineCount reports; 1 and 2 cap the text at that many
    // lines.
    const Case cases[] = {{0, lines}, {1, 1}, {2, 2}};
    for (const Case& c : cases) {
        Canvas canvas({200, 200}, 2);
        canvas.clear(Color::white());
        canvas.drawText(text, Rect(10, 10, width, 180), font, Color::black(), TextAlignment::Left,
                        LineBreakMode::WordWrap, c.numberOfLines);
        // The bottom of the drawn text is the top (10) plus the drawn lines times lineHeight. The
        // last line's band must hold ink; below the bottom, right of the measured width and above
        // the top must hold none.
        double bottom = 10 + c.drawnLines * font.lineHeight();
        std::string at = "lines " + std::to_string(c.numberOfLines);
        EXPECT_TRUE(hasInk(canvas, Rect(10, bottom - font.lineHeight(), width, font.lineHeight()), Color::white()))
            << at;
        EXPECT_FALSE(hasInk(canvas, Rect(0, bottom, 200, 200 - bottom), Color::white())) << at;
        EXPECT_FALSE(hasInk(canvas, Rect(10 + measured.width + 1, 0, 200 - 11 - measured.width, 200), Color::white()))
            << at;
        EXPECT_FALSE(hasInk(canvas, Rect(0, 0, 200, 10), Color::white())) << at;
    }
}

// A wrapped text cut by its line limit ends its last line with "…": that
// line is drawn otherwise than the same line of the whole text, the lines
// above it alike. A text that fits is drawn alike either way.
TEST(Canvas, CutTextEndsWithAnEllipsis)
{
    const Font font = Font::systemFont(14);
    const std::string text = "周末约了几个朋友去西湖边骑车，风很舒服，路上还遇到一家很不错的咖啡馆，下次一起去吧";
    const double width = 288;  // a topic summary on a 320-point screen
    // More than two lines are needed so that a limit of 2 really cuts the text.
    ASSERT_GT(lineCount(text, font, width), 2);
    const double line = font.lineHeight();
    for (LineBreakMode mode : {LineBreakMode::WordWrap, LineBreakMode::CharWrap}) {
        auto drawn = [&](const std::string& shown, int lines) {
            auto canvas = std::make_unique<Canvas>(Size{300, 100}, 2);
            canvas->clear(Color::white());
            canvas->drawText(shown, Rect(6, 10, width, 80), font, Color::black(), TextAlignment::Left, mode, lines);
            return canvas;
        };
        // Exact equality, checked every half point, which is each device pixel at scale 2.
        auto same = [](Canvas& a, Canvas& b, const Rect& rect) {
            for (double y = rect.minY(); y < rect.maxY(); y += 0.5) {
                for (double x = rect.minX(); x < rect.maxX(); x += 0.5) {
                    if (!(a.pixelAt({x, y}) == b.pixelAt({x, y}))) {
                        return false;
                    }
                }
            }
            return true;
        };
        auto cut = drawn(text, 2);
        auto whole = drawn(text, 0);
        EXPECT_TRUE(same(*cut, *whole, Rect(0, 10, 300, line))) << "the first line";
        EXPECT_FALSE(same(*cut, *whole, Rect(0, 10 + line, 300, line))) << "the second line ends with the ellipsis";
        // The band starts 1 point below the second line and its height 89 − 2·line reaches y =
        // 100, the canvas bottom.
        EXPECT_FALSE(hasInk(*cut, Rect(0, 10 + 2 * line + 1, 300, 89 - 2 * line), Color::white())) << "two lines";
        const std::string shortText = "周末一起去骑车";
        auto shortCut = drawn(shortText, 2);
        auto shortWhole = drawn(shortText, 0);
        EXPECT_TRUE(same(*shortCut, *shortWhole, Rect(0, 0, 300, 100))) << "a text that fits";
    }
}

TEST(Canvas, TextAlignmentPlacesTheLine)
{
    Font font = Font::systemFont(14);
    double textWidth = measureText("一二", font, {0, 0}).width;  // 28 points
    struct Case {
        TextAlignment alignment;
        double left;
    };
    const Case cases[] = {
        {TextAlignment::Left, 0}, {TextAlignment::Center, (100 - textWidth) / 2}, {TextAlignment::Right, 100 - textWidth}};
    for (const Case& c : cases) {
        for (LineBreakMode mode : {LineBreakMode::TruncateTail, LineBreakMode::Clip}) {
            Canvas canvas({100, 20}, 2);
            canvas.drawText("一二", Rect(0, 0, 100, 20), font, Color::black(), c.alignment, mode, 1);
            // The canvas is never cleared, so ink is anything not transparent. For Left the band
            // is zero-wide, and the check passes trivially.
            EXPECT_FALSE(hasInk(canvas, Rect(0, 0, c.left, 20), Color::clear())) << c.left;
            EXPECT_TRUE(hasInk(canvas, Rect(c.left, 0, textWidth, 20), Color::clear())) << c.left;
            EXPECT_FALSE(hasInk(canvas, Rect(c.left + textWidth + 0.5, 0, 100 - c.left - textWidth - 0.5, 20),
                                Color::clear()))
                << c.left;
        }
    }
}

TEST(Canvas, ContentModesPlaceThePicture)
{
    Rect bounds(10, 20, 100, 50);
    Size picture{40, 20};
    struct Case {
        ContentMode mode;
        Rect expected;
    };
    // The 40×20 picture in the 100×50 bounds: AspectFit scales by min(2.5, 2.5) = 2.5 and fills
    // the bounds exactly. Center gives x = 10 + 30 = 40 and y = 20 + 15 = 35; Right and Bottom
    // push to x = 70 and y = 50.
    const Case cases[] = {
        {ContentMode::ScaleToFill, bounds},
        {ContentMode::AspectFit, Rect(10, 20, 100, 50)},
        {ContentMode::Center, Rect(40, 35, 40, 20)},
        {ContentMode::Top, Rect(40, 20, 40, 20)},
        {ContentMode::Bottom, Rect(40, 50, 40, 20)},
        {ContentMode::Left, Rect(10, 35, 40, 20)},
        {ContentMode::Right, Rect(70, 35, 40, 20)},
        {ContentMode::TopLeft, Rect(10, 20, 40, 20)},
        {ContentMode::TopRight, Rect(70, 20, 40, 20)},
        {ContentMode::BottomLeft, Rect(10, 50, 40, 20)},
        {ContentMode::BottomRight, Rect(70, 50, 40, 20)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(contentRect(c.mode, picture, bounds), c.expected) << static_cast<int>(c.mode);
    }
    Size tall{20, 40};
    // For the 20×40 picture, AspectFit scales by min(5, 1.25) to 25×50 at x = 10 + 37.5 = 47.5.
    // AspectFill scales by 5 to 100×200 at y = 20 − 75 = −55.
    EXPECT_EQ(contentRect(ContentMode::AspectFit, tall, bounds), Rect(47.5, 20, 25, 50));
    EXPECT_EQ(contentRect(ContentMode::AspectFill, tall, bounds), Rect(10, -55, 100, 200));

    Canvas canvas({120, 80}, 2);
    ImagePtr red = Image::solid(Color::red(), tall, 2);
    // The fitted picture covers x 47.5..72.5, so (60, 45) is inside it and (45, 45) is left of it.
    canvas.drawImage(*red, bounds, ContentMode::AspectFit);
    expectColor(canvas.pixelAt({60, 45}), Color::red(), "fitted");
    EXPECT_EQ(canvas.pixelAt({45, 45}), Color::clear()) << "left of the fitted picture";
}

TEST(Canvas, StretchableAndTemplatePictures)
{
    // A 10x10 picture: red frame 3 points wide around a blue middle.
    Canvas source({10, 10}, 2);
    source.fillRect(Rect(0, 0, 10, 10), Color::red());
    source.fillRect(Rect(3, 3, 4, 4), Color::blue());
    // 3-point caps match the red frame, so in any target the caps stay red and only the blue
    // middle stretches.
    ImagePtr framed = source.makeImage()->resizableImage({3, 3, 3, 3});
    EXPECT_TRUE(framed->isResizable());

    Canvas canvas({100, 40}, 2);
    canvas.drawImage(*framed, Rect(0, 0, 100, 40));
    expectColor(canvas.pixelAt({1.5, 20}), Color::red(), "left cap keeps its width");
    expectColor(canvas.pixelAt({4, 20}), Color::blue(), "middle stretches");
    expectColor(canvas.pixelAt({96, 20}), Color::blue(), "middle stretches");
    expectColor(canvas.pixelAt({98.5, 20}), Color::red(), "right cap");
    expectColor(canvas.pixelAt({50, 1.5}), Color::red(), "top cap");

    // Uneven caps keep their sizes while they fit together, though one is more
    // than half the target; in a narrower target they share it in proportion.
    Canvas uneven({20, 10}, 2);
    uneven.fillRect(Rect(0, 0, 2, 10), Color::red());
    uneven.fillRect(Rect(2, 0, 3, 10), Color::green());
    uneven.fillRect(Rect(5, 0, 15, 10), Color::blue());
    // The caps are 2 on the left and 15 on the right, matching the red 0..2 and blue 5..20 of the
    // source picture. In 24 points the green middle spans 2..9. In 10 points the 17 points of caps
    // scale by 10/17, about 1.18 and 8.82.
    ImagePtr wideRight = uneven.makeImage()->resizableImage({0, 2, 0, 15});
    Canvas fits({24, 10}, 2);
    fits.drawImage(*wideRight, Rect(0, 0, 24, 10));
    expectColor(fits.pixelAt({1, 5}), Color::red(), "left cap");
    expectColor(fits.pixelAt({5, 5}), Color::green(), "the middle");
    expectColor(fits.pixelAt({10, 5}), Color::blue(), "the wide right cap keeps its 15 points");
    expectColor(fits.pixelAt({23, 5}), Color::blue(), "the wide right cap keeps its 15 points");
    Canvas narrow({10, 10}, 2);
    narrow.drawImage(*wideRight, Rect(0, 0, 10, 10));
    expectColor(narrow.pixelAt({0.25, 5}), Color::red(), "a narrower left cap");
    expectColor(narrow.pixelAt({5, 5}), Color::blue(), "the right cap takes the rest");

    // The parts meet without a seam, also where their edges fall between pixels.
    ImagePtr solid = Image::solid(Color::red(), {10, 10}, 2)->resizableImage({3.3, 3.3, 3.3, 3.3});
    Canvas seams({60, 30}, 2);
    seams.clear(Color::white());
    seams.drawImage(*solid, Rect(0.3, 0.3, 50.55, 20.45));
    for (double x = 1.25; x < 50; x += 0.5) {
        expectColor(seams.pixelAt({x, 10}), Color::red(), "across, at " + std::to_string(x));
    }
    for (double y = 1.25; y < 20; y += 0.5) {
        expectColor(seams.pixelAt({25, y}), Color::red(), "down, at " + std::to_string(y));
    }

    // A template picture is drawn in the tint, using the picture's shape.
    ImagePtr mark = Image::solid(Color::black(), {10, 10}, 2)->withRenderingMode(RenderingMode::AlwaysTemplate);
    Canvas tinted({10, 10}, 2);
    tinted.drawImage(*mark, Rect(0, 0, 10, 10), ContentMode::ScaleToFill, Color::systemBlue());
    expectColor(tinted.pixelAt({5, 5}), Color::systemBlue(), "template in the tint");
    ImagePtr original = Image::solid(Color::black(), {10, 10}, 2);
    tinted.drawImage(*original, Rect(0, 0, 10, 10), ContentMode::ScaleToFill, Color::systemBlue());
    expectColor(tinted.pixelAt({5, 5}), Color::black(), "an ordinary picture ignores the tint");
}

TEST(Canvas, PlaceholdersDrawAsNeutralBoxes)
{
    Canvas canvas({100, 60}, 2);
    // A placeholder must draw an opaque grey box (equal channels) with its name written over the
    // middle.
    canvas.drawImage(*Image::placeholder("avatar_default"), Rect(0, 0, 100, 60));
    Color corner = canvas.pixelAt({3, 3});
    EXPECT_EQ(corner.a, 1);
    EXPECT_NEAR(corner.r, corner.g, 1e-9);
    EXPECT_NEAR(corner.g, corner.b, 1e-9);
    EXPECT_TRUE(hasInk(canvas, Rect(10, 20, 80, 20), corner)) << "the picture's name is written in the box";
}

// Snapshots are written by our own encoder: read back, they hold exactly the
// pixels cairo's own PNG writer gives for the same surface, opaque or not.
TEST(Canvas, PngOutputMatchesCairosWriterPixelForPixel)
{
    // Keeps the read position for cairo's read callback, which returns READ_ERROR when fewer than
    // the requested bytes remain, so a short stream fails to decode instead of reading past the
    // end.
    struct Reader {
        const std::string* bytes;
        size_t at = 0;
    };
    auto decode = [](const std::string& bytes) {
        Reader reader{&bytes};
        cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(
            [](void* closure, unsigned char* data, unsigned int length) {
                auto* r = static_cast<Reader*>(closure);
                if (r->bytes->size() - r->at < length) {
                    return CAIRO_STATUS_READ_ERROR;
                }
                std::memcpy(data, r->bytes->data() + r->at, length);
                r->at += length;
                return CAIRO_STATUS_SUCCESS;
            },
            &reader);
        // Copied row by row because the stride may be wider than width × 4.
        std::vector<uint32_t> pixels;
        EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
        if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
            const int width = cairo_image_surface_get_width(surface);
            const int height = cairo_image_surface_get_height(surface);
            const int stride = cairo_image_surface_get_stride(surface);
            for (int y = 0; y < height; ++y) {
                auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface) + y * stride);
                pixels.insert(pixels.end(), row, row + width);
            }
        }
        cairo_surface_destroy(surface);
        return pixels;
    };
    for (bool opaque : {true, false}) {
        SCOPED_TRACE(opaque ? "opaque" : "translucent");
        Canvas canvas({40, 24}, 2);
        if (opaque) {
            canvas.fillRect(Rect(0, 0, 40, 24), Color::white());
        }
        // The alphas of 0.37 and 0.02 put rounding of low-alpha pixels to the test.
        canvas.fillRect(Rect(0, 0, 15, 20), Color::rgb(12, 200, 99));
        canvas.fillRoundedRect(Rect(15, 0, 15, 20), 4, Color::rgb(30, 60, 90, 0.37));
        canvas.fillRoundedRect(Rect(20, 4, 18, 18), 9, Color::rgb(250, 3, 7, 0.02));
        ImagePtr image = canvas.makeImage();
        // Wraps the image's own pixel buffer as ARGB32 with a stride of width × 4, so both
        // encoders read exactly the same bytes; cairo only reads the buffer when writing PNG.
        cairo_surface_t* reference = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image->pixels().data())), CAIRO_FORMAT_ARGB32,
            image->pixelWidth(), image->pixelHeight(), image->pixelWidth() * 4);
        std::string cairoBytes;
        cairo_surface_write_to_png_stream(
            reference,
            [](void* closure, const unsigned char* data, unsigned int length) {
                static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
                return CAIRO_STATUS_SUCCESS;
            },
            &cairoBytes);
        cairo_surface_destroy(reference);
        const std::string ours = canvas.pngData();
        ASSERT_FALSE(ours.empty());
        std::vector<uint32_t> expected = decode(cairoBytes);
        // 40×24 points at scale 2 gives 80×48 pixels.
        ASSERT_EQ(expected.size(), 80u * 48u);
        // Decoded pixels are compared instead of bytes, so differences in compression do not
        // matter.
        EXPECT_TRUE(decode(ours) == expected);
    }
}

TEST(Canvas, PngOutputDecodesToTheSamePixels)
{
    Canvas canvas({30, 20}, 2);
    canvas.fillRect(Rect(0, 0, 15, 20), Color::rgb(12, 200, 99));
    canvas.fillRoundedRect(Rect(15, 0, 15, 20), 4, Color::rgb(0, 0, 0, 0.5));
    // Decoding at scale 2 must give back the 30×20 point size.
    ImagePtr decoded = Image::fromData(canvas.pngData(), 2);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(), (Size{30, 20}));
    for (Point p : {Point{5, 5}, Point{22, 10}, Point{15.2, 0.2}}) {
        // Decoded images are read by device pixel, so point coordinates are doubled; the tolerance
        // allows one 8-bit step.
        expectColor(decoded->pixelAt(int(p.x * 2), int(p.y * 2)), canvas.pixelAt(p), "png", 1.0 / 255 + 1e-9);
    }
}
