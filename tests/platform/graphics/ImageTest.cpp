/*
 * Checks how Image is decoded, encoded, named, cached, fitted, scaled and clipped. Pictures come
 * from a Canvas, a synthetic photo, hand-altered PNG and JPEG headers, or files in a temporary
 * resource folder. NamedImageTest points the bundle's resource path at that folder and clears the
 * named cache around each test, so lookups see only the files a test writes. Several tests also
 * capture log lines through setLogSink, restoring the previous sink before counting mentions.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"
#include "tests/support/AllocationWatch.h"
#include "tests/support/LoopTest.h"

using namespace platform;

namespace {

// A picture with smooth colour gradients and a fine grain of light and dark, like a photograph.
ImagePtr makePhoto(int width, int height)
{
    // Pixels are packed as 0xAARRGGBB, one uint32_t each, row by row.
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // A fixed-seed linear congruential step, so every run produces the same grain and the
            // JPEG size comparisons stay repeatable.
            seed = seed * 1103515245u + 12345u;
            // Takes bits above the lowest 16 of the seed and maps them to an offset from -10 to
            // +10 added to every channel of the pixel.
            int grain = static_cast<int>((seed >> 16) % 21) - 10;
            auto channel = [grain](double v) { return static_cast<uint32_t>(std::clamp(v + grain, 0.0, 255.0)); };
            // Red rises across the width, green down the height, and blue along the diagonal, all
            // starting at 30 so the grain never hits the clamp at 0.
            uint32_t r = channel(30 + 190.0 * x / width);
            uint32_t g = channel(30 + 190.0 * y / height);
            uint32_t b = channel(30 + 95.0 * (x + y) / (width + height));
            pixels[static_cast<size_t>(y) * width + x] = 0xff000000u | (r << 16) | (g << 8) | b;
        }
    }
    // The last argument is the scale, so the size in points equals the size in pixels.
    return Image::fromPixels(width, height, std::move(pixels), 1);
}

// Compares all four channels separately, with `where` naming the failing sample.
void expectNear(Color actual, Color expected, double tolerance, const std::string& where)
{
    EXPECT_NEAR(actual.r, expected.r, tolerance) << where;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << where;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << where;
    EXPECT_NEAR(actual.a, expected.a, tolerance) << where;
}

}  // namespace

// An opaque snapshot is written without an alpha channel; read back, every
// pixel is the canvas's own, opaque, as when it had one.
TEST(Image, OpaquePngWithoutAlphaDecodesToTheSamePixels)
{
    Canvas canvas({9, 5}, 1);
    // The white fill leaves every pixel opaque, even under the translucent rounded rectangle,
    // which is what lets the PNG drop its alpha channel.
    canvas.fillRect(Rect(0, 0, 9, 5), Color::white());
    canvas.fillRect(Rect(1, 1, 4, 3), Color::rgb(12, 34, 56));
    canvas.fillRoundedRect(Rect(4, 0, 5, 5), 2, Color::rgb(200, 10, 90, 0.6));
    ImagePtr original = canvas.makeImage();
    std::string png = canvas.pngData();
    ASSERT_GT(png.size(), 26u);
    // Byte 25 is the colour-type byte of the IHDR chunk: 8 bytes of signature, 4 of length, 4 of
    // type, 4 each of width and height, and 1 of bit depth come before it. Type 2 is RGB without
    // alpha.
    EXPECT_EQ(static_cast<unsigned char>(png[25]), 2) << "colour type RGB";
    ImagePtr decoded = Image::fromData(png, 1);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->pixels() == original->pixels());
}

TEST(Image, PngKeepsEveryPixelIncludingTransparency)
{
    Canvas canvas({8, 4}, 1);
    canvas.fillRect(Rect(0, 0, 4, 4), Color::rgb(255, 136, 0));
    canvas.fillRect(Rect(4, 0, 2, 4), Color::rgb(0, 0, 255, 0.5));
    ImagePtr original = canvas.makeImage();
    std::string png = original->pngData();
    ASSERT_FALSE(png.empty());
    // Decoding at scale 2 keeps the 8x4 pixels but halves the size in points to 4x2.
    ImagePtr decoded = Image::fromData(png, 2);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixelWidth(), 8);
    EXPECT_EQ(decoded->pixelHeight(), 4);
    EXPECT_EQ(decoded->size(), (Size{4, 2}));
    for (int x = 0; x < 8; ++x) {
        // One 8-bit rounding step of slack, plus a tiny margin for the floating-point comparison.
        expectNear(decoded->pixelAt(x, 1), original->pixelAt(x, 1), 1.0 / 255 + 1e-9, "x " + std::to_string(x));
    }
    expectNear(decoded->pixelAt(0, 0), Color::rgb(255, 136, 0), 1.0 / 255, "opaque");
    EXPECT_NEAR(decoded->pixelAt(5, 0).a, 0.5, 1.0 / 255);
    // Columns 6 and 7 were never painted, so they must come back fully transparent, not black.
    EXPECT_EQ(decoded->pixelAt(7, 0).a, 0);
}

TEST(Image, JpegQualityTradesBytesForFidelity)
{
    ImagePtr photo = makePhoto(240, 160);
    std::vector<double> qualities = {0.1, 0.3, 0.6, 0.9, 1.0};
    size_t previous = 0;
    for (double quality : qualities) {
        std::string jpeg = photo->jpegData(quality);
        ASSERT_FALSE(jpeg.empty()) << quality;
        // Each higher quality must give strictly more bytes than the one before it.
        EXPECT_GT(jpeg.size(), previous) << "quality " << quality;
        previous = jpeg.size();
        ImagePtr decoded = Image::fromData(jpeg);
        ASSERT_TRUE(decoded) << quality;
        EXPECT_EQ(decoded->pixelWidth(), 240);
        EXPECT_EQ(decoded->pixelHeight(), 160);
        EXPECT_EQ(decoded->pixelAt(10, 10).a, 1);
    }
    // At full quality the colours come back close to the original.
    ImagePtr best = Image::fromData(photo->jpegData(1.0));
    for (Point p : {Point{8, 8}, Point{120, 80}, Point{230, 150}}) {
        expectNear(best->pixelAt(int(p.x), int(p.y)), photo->pixelAt(int(p.x), int(p.y)), 6.0 / 255, "full quality");
    }
}

TEST(Image, CorruptOrForeignDataGivesNothing)
{
    ImagePtr photo = makePhoto(32, 32);
    std::string png = photo->pngData();
    std::string jpeg = photo->jpegData(0.6);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"text", "<html>not found</html>"},
        {"json", "{\"success\":0}"},
        {"png signature only", png.substr(0, 8)},
        {"png cut in its header", png.substr(0, 20)},
        {"png with garbage after the signature", png.substr(0, 8) + std::string(200, '\x07')},
        {"jpeg start marker only", jpeg.substr(0, 2)},
        {"jpeg cut in its header", jpeg.substr(0, 30)},
        {"jpeg start marker and garbage", std::string("\xFF\xD8\xFF\xE0") + std::string(300, 'z')},
        {"jpeg wider than a picture may be", Image::solid(Color::white(), {20001, 2}, 1)->jpegData(0.5)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Image::fromData(c.bytes), nullptr) << c.name;
    }
}

namespace {

uint32_t pngChunkCrc(const std::string& bytes)
{
    // zlib's crc32 started from 0 is the CRC that PNG chunks use.
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Writes `value` as `length` bytes, most significant first, starting at `at`; the string must
// already have room for them.
void putBigEndian(std::string& bytes, size_t at, uint32_t value, int length)
{
    for (int i = 0; i < length; ++i) {
        bytes[at + i] = static_cast<char>(value >> (8 * (length - 1 - i)));
    }
}

// A small PNG whose header says it is width x height (its CRC mended, so
// only the missing picture data gives it away).
std::string pngSaying(uint32_t width, uint32_t height)
{
    // A real 4x4 PNG supplies every chunk, so only the IHDR dimensions and their CRC need
    // rewriting.
    std::string png = Image::solid(Color::green(), {4, 4}, 1)->pngData();
    // Signature (8), IHDR length (4), "IHDR" (4), width, height, ..., CRC after its 13 bytes.
    putBigEndian(png, 16, width, 4);
    putBigEndian(png, 20, height, 4);
    // The CRC covers the chunk type and its 13 data bytes, 17 bytes from offset 12, and is stored
    // right after them at offset 8 + 4 + 4 + 13 = 29.
    putBigEndian(png, 29, pngChunkCrc(png.substr(12, 17)), 4);
    return png;
}

// A small JPEG whose frame header says it is width x height; `progressive`
// marks the frame as progressive (whose decoding holds the whole picture's coefficients).
std::string jpegSaying(uint16_t width, uint16_t height, bool progressive)
{
    // The 16x16 picture's compressed data stays this small, so a decoder that trusts the header
    // would have to allocate for the large size before finding the data too short.
    std::string jpeg = Image::solid(Color::green(), {16, 16}, 1)->jpegData(0.8);
    // Finds the baseline frame marker (SOF0); an encoder that wrote another frame type would fail
    // the expectation below and get the picture back unaltered.
    const size_t frame = jpeg.find("\xFF\xC0");
    EXPECT_NE(frame, std::string::npos);
    if (frame == std::string::npos) {
        return jpeg;
    }
    // Marker (2), length (2), precision (1), height (2), width (2).
    putBigEndian(jpeg, frame + 5, height, 2);
    putBigEndian(jpeg, frame + 7, width, 2);
    if (progressive) {
        // Changing the marker byte from SOF0 to SOF2 relabels the frame as progressive without
        // touching the rest.
        jpeg[frame + 1] = '\xC2';
    }
    return jpeg;
}

}  // namespace

// A picture whose header gives more than the allowed pixels is never decoded
// whole: a PNG is refused, a JPEG decoded at a fraction of its size that fits
// (its size in points kept), and neither allocates its whole size first.
TEST(Image, PicturesBeyondThePixelBoundAreRefusedOrDownscaledWithoutAHugeAllocation)
{
    const struct {
        const char* what;
        std::string bytes;
        // `points` also serves as the expected outcome: a width of 0 means the picture must be
        // refused.
        Size points;  // {0, 0}: refused
    } cases[] = {
        {"a PNG of 20000 x 20000", pngSaying(20000, 20000), {}},
        {"a PNG of 10000 x 6000", pngSaying(10000, 6000), {}},
        {"a JPEG of 20000 x 20000", jpegSaying(20000, 20000, false), {20000, 20000}},
        {"a progressive JPEG of 20000 x 20000", jpegSaying(20000, 20000, true), {}},
    };
    const std::string folder = testing_support::makeTempFolder("oversized");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder + "/picture.img";
        // The temporary stream is destroyed at the end of the statement, so the file is flushed
        // and closed before it is read back.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        for (bool fromFile : {false, true}) {
            SCOPED_TRACE(fromFile ? "read from a file" : "decoded from bytes");
            // Watches allocations only while this decode runs, so it sees the largest single block
            // the decode requests.
            testing_support::AllocationWatch watch;
            ImagePtr image = fromFile ? Image::fromFile(path) : Image::fromData(c.bytes);
            if (image) {
                // Forces a lazily decoded picture to decode while the watch is still active.
                image->pixels();  // a picture decoded on first use is decoded here
            }
            EXPECT_EQ(image != nullptr, c.points.width > 0);
            if (image) {
                EXPECT_LE(uint64_t(image->pixelWidth()) * image->pixelHeight(), kLargestPicturePixels);
                // A decoded JPEG must have fewer pixels across than its header claims, yet about
                // the same size in points, so its scale is below 1.
                EXPECT_LT(image->pixelWidth(), int(c.points.width));
                EXPECT_NEAR(image->size().width, c.points.width, 8);
                EXPECT_NEAR(image->size().height, c.points.height, 8);
            }
            // The allocation bound is checked only where the watch can track allocations. It
            // allows 4 bytes per pixel of the largest accepted picture.
            if (watch.available()) {
                EXPECT_LE(watch.largest(), kLargestPicturePixels * 4) << "the largest allocation";
            }
        }
    }
    std::filesystem::remove_all(folder);
}

class NamedImageTest : public testing_support::LoopTest {
protected:
    void SetUp() override
    {
        LoopTest::SetUp();
        // The resource path is global state; it is saved here and restored in TearDown so other
        // tests see the real bundle.
        originalResources_ = BundleInfo::resourcePath();
        resources_ = home() + "/resources";
        std::filesystem::create_directories(resources_ + "/images/overlay");
        BundleInfo::setResourcePath(resources_);
        // Clearing the named cache keeps images looked up by earlier tests from answering names
        // this test's files should resolve.
        Image::clearNamedCache();
    }

    void TearDown() override
    {
        BundleInfo::setResourcePath(originalResources_);
        Image::clearNamedCache();
        LoopTest::TearDown();
    }

    void writePicture(const std::string& file, Size points, double scale, Color color, bool asJpeg = false)
    {
        // The file holds points times scale pixels, such as 50x50 for {25, 25} at 2.
        ImagePtr image = Image::solid(color, points, scale);
        std::ofstream out(resources_ + "/images/" + file, std::ios::binary);
        std::string bytes = asJpeg ? image->jpegData(0.9) : image->pngData();
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    std::string originalResources_;
    std::string resources_;
};

TEST_F(NamedImageTest, FindsTheBestFileForAName)
{
    writePicture("tab_home@2x.png", {25, 25}, 2, Color::red());
    writePicture("tab_home.png", {25, 25}, 1, Color::blue());
    writePicture("back.png", {12, 20}, 1, Color::green());
    writePicture("banner.jpg", {40, 10}, 1, Color::white());
    writePicture("overlay/error@2x.png", {37, 37}, 2, Color::black());
    struct Case {
        const char* name;
        Size size;
        double scale;
        Color pixel;
    };
    const Case cases[] = {
        {"tab_home", {25, 25}, 2, Color::red()},  // the 2x file first
        {"tab_home.png", {25, 25}, 2, Color::red()},
        {"back", {12, 20}, 1, Color::green()},
        {"back.png", {12, 20}, 1, Color::green()},
        {"banner.jpg", {40, 10}, 1, Color::white()},
        {"banner", {40, 10}, 1, Color::white()},
        {"overlay/error.png", {37, 37}, 2, Color::black()},
        {"Overlay.bundle/back.png", {12, 20}, 1, Color::green()},  // a bundle folder that is not there
    };
    for (const Case& c : cases) {
        ImagePtr image = Image::named(c.name);
        ASSERT_TRUE(image) << c.name;
        EXPECT_FALSE(image->isPlaceholder()) << c.name;
        EXPECT_EQ(image->name(), c.name);
        EXPECT_EQ(image->size(), c.size) << c.name;
        EXPECT_EQ(image->scale(), c.scale) << c.name;
        expectNear(image->pixelAt(1, 1), c.pixel, 2.0 / 255, c.name);
    }
    // The cache hands back the same object for a repeated name.
    EXPECT_EQ(Image::named("tab_home"), Image::named("tab_home"));
}

// A picture read from a file is named after it, so dumps can say what shows.
TEST_F(NamedImageTest, APictureFromAFileIsNamedAfterIt)
{
    writePicture("introductory1_iPhone6@2x.png", {10, 10}, 2, Color::red());
    writePicture("overlay/splash.jpg", {10, 10}, 1, Color::blue(), true);
    // The name drops the folder, the @2x suffix and the extension.
    const std::pair<const char*, const char*> cases[] = {{"introductory1_iPhone6@2x.png", "introductory1_iPhone6"},
                                                         {"overlay/splash.jpg", "splash"}};
    for (const auto& [file, name] : cases) {
        ImagePtr image = Image::fromFile(resources_ + "/images/" + file);
        ASSERT_TRUE(image) << file;
        EXPECT_EQ(image->name(), name);
        EXPECT_FALSE(image->isPlaceholder());
    }
}

TEST_F(NamedImageTest, MissingOrUnreadablePicturesDrawNothingAndAreLoggedOnce)
{
    std::vector<std::string> lines;
    LogSink previous = setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    std::ofstream(resources_ + "/images/broken.png") << "not a picture";
    // The empty name must also give a named placeholder rather than null.
    for (const char* name : {"no_such_picture", "no_such_picture.png", "broken", ""}) {
        ImagePtr image = Image::named(name);
        ASSERT_TRUE(image) << name;
        EXPECT_TRUE(image->isPlaceholder()) << name;
        EXPECT_EQ(image->name(), name);
        EXPECT_EQ(image->size(), (Size{0, 0})) << name;
        Canvas canvas({20, 20}, 2);
        canvas.drawImage(*image, Rect(0, 0, 20, 20));
        EXPECT_EQ(canvas.pixelAt({10, 10}).a, 0) << name << " draws nothing";
    }
    // Repeated lookups, and asking for the missing picture directly, must not add log lines beyond
    // the first.
    Image::named("no_such_picture");
    Image::missing("no_such_picture");
    setLogSink(previous);
    auto mentions = [&lines](const std::string& quoted) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(quoted) != std::string::npos; });
    };
    EXPECT_EQ(mentions("\"no_such_picture\" is missing"), 1);
    EXPECT_EQ(mentions("\"broken\" is missing"), 1);
    // A placeholder keeps being answered from the cache, not looked up again.
    ImagePtr first = Image::named("no_such_picture");
    // Writing the file afterwards does not help while the placeholder is cached; only clearing the
    // cache makes the next lookup find it.
    writePicture("no_such_picture.png", {5, 5}, 1, Color::red());
    EXPECT_EQ(Image::named("no_such_picture"), first);
    Image::clearNamedCache();
    EXPECT_FALSE(Image::named("no_such_picture")->isPlaceholder());
}

// A picture of the resources is decoded when its pixels are first needed:
// by any thread, once, for the picture and its copies alike.
TEST_F(NamedImageTest, PixelsDecodedOnFirstUseAreTheFilesOnEveryThread)
{
    writePicture("badge@2x.png", {30, 20}, 2, Color::rgb(200, 40, 90, 0.5));
    ImagePtr image = Image::named("badge");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (Size{30, 20}));
    // 30x20 points at scale 2 is 60x40 pixels of 4 bytes each. This is known from the header
    // before any pixel is decoded.
    EXPECT_EQ(image->bytesSize(), 60u * 40 * 4);
    ImagePtr tinted = image->withRenderingMode(RenderingMode::AlwaysTemplate);
    ImagePtr stretched = image->resizableImage({2, 2, 2, 2});
    const ImagePtr expected = Image::fromFile(resources_ + "/images/badge@2x.png");
    ASSERT_TRUE(expected);
    std::vector<std::thread> threads;
    std::vector<const PixelBuffer*> seen(6);
    for (size_t i = 0; i < seen.size(); ++i) {
        // Two threads for each of the picture, its template copy and its resizable copy, all
        // racing on the first decode.
        const ImagePtr& one = i % 3 == 0 ? image : i % 3 == 1 ? tinted : stretched;
        // Each thread holds its own ImagePtr copy and writes only its own slot of `seen`, so
        // threads share nothing but the image.
        threads.emplace_back([&seen, i, one] { seen[i] = &one->pixels(); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const PixelBuffer* pixels : seen) {
        EXPECT_EQ(pixels, seen.front()) << "copies share one bitmap";
    }
    EXPECT_TRUE(std::equal(image->pixels().begin(), image->pixels().end(), expected->pixels().begin(),
                           expected->pixels().end()));
    expectNear(tinted->pixelAt(5, 5), Color::rgb(200, 40, 90, 0.5), 4.0 / 255, "the copy");
    EXPECT_EQ(image->pngData(), expected->pngData());
}

TEST_F(NamedImageTest, APictureCorruptAfterItsHeaderKeepsItsSizeAndDrawsNothing)
{
    std::vector<std::string> lines;
    LogSink previous = setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    const std::string png = Image::solid(Color::red(), {40, 40}, 2)->pngData();
    const size_t data = png.find("IDAT");
    ASSERT_NE(data, std::string::npos);
    // Every chunk before the pixel data whole, then the data cut short.
    std::ofstream(resources_ + "/images/cut@2x.png", std::ios::binary) << png.substr(0, data + 12);
    ImagePtr image = Image::named("cut");
    ASSERT_TRUE(image);
    // The size comes from the intact header even though the pixel data is unusable.
    EXPECT_EQ(image->size(), (Size{40, 40}));
    Canvas canvas({40, 40}, 2);
    canvas.drawImage(*image, Rect(0, 0, 40, 40));
    EXPECT_EQ(canvas.pixelAt({20, 20}).a, 0);
    // The failed decode still yields a full 80x80 buffer, 40 points at scale 2, of transparent
    // pixels instead of none.
    EXPECT_EQ(image->pixels().size(), 80u * 80);
    EXPECT_EQ(image->pixelAt(10, 10).a, 0);
    setLogSink(previous);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("\"cut\" could not be decoded") != std::string::npos;
                            }),
              1);
}

// A photo read to fit the screen: a JPEG is decoded straight at the fewest
// eighths of its size that cover the fit, then scaled the rest of the way; it
// comes out as the whole decode scaled down would.
TEST_F(NamedImageTest, APictureReadToFitIsScaledDownAndNeverUp)
{
    const ImagePtr photo = makePhoto(1536, 2048);
    const std::string folder = resources_ + "/images/";
    std::ofstream(folder + "photo.jpg", std::ios::binary) << photo->jpegData(0.95);
    std::ofstream(folder + "photo.png", std::ios::binary) << photo->pngData();
    std::ofstream(folder + "small@2x.jpg", std::ios::binary) << makePhoto(200, 100)->jpegData(0.9);
    std::ofstream(folder + "cut.jpg", std::ios::binary) << photo->jpegData(0.9).substr(0, 40);
    struct Case {
        const char* file;
        Size fit;
        Size size;
        double scale;
    };
    const Case cases[] = {
        {"photo.jpg", {375, 667}, {375, 500}, 1},     {"photo.png", {375, 667}, {375, 500}, 1},
        {"photo.jpg", {2000, 3000}, {1536, 2048}, 1},  // never enlarged
        {"photo.jpg", {100, 100}, {75, 100}, 1},      {"small@2x.jpg", {375, 667}, {100, 50}, 2},
        {"small@2x.jpg", {50, 50}, {50, 25}, 2},
    };
    const ImagePtr whole = Image::fromFile(folder + "photo.jpg");
    for (const Case& c : cases) {
        ImagePtr image = Image::fromFileFitting(folder + c.file, c.fit);
        ASSERT_TRUE(image) << c.file;
        EXPECT_EQ(image->size(), c.size) << c.file << " in " << c.fit.width;
        EXPECT_EQ(image->scale(), c.scale) << c.file;
        EXPECT_EQ(image->name(), std::string(c.file).substr(0, std::string(c.file).find_first_of("@.")));
    }
    const ImagePtr fitted = Image::fromFileFitting(folder + "photo.jpg", {375, 667});
    const ImagePtr expected = whole->scaledToSize({375, 500});
    for (Point p : {Point{20, 20}, Point{187, 250}, Point{360, 480}}) {
        // The fitted decode goes through reduced JPEG decoding and then scaling, so it may differ
        // from scaling the whole decode by up to 12 of 255.
        expectNear(fitted->pixelAt(int(p.x), int(p.y)), expected->pixelAt(int(p.x), int(p.y)), 12.0 / 255,
                   "the fitted photo");
    }
    // A truncated or absent file gives null here, not a placeholder as Image::named does.
    EXPECT_EQ(Image::fromFileFitting(folder + "cut.jpg", {375, 667}), nullptr);
    EXPECT_EQ(Image::fromFileFitting(folder + "not-there.jpg", {375, 667}), nullptr);
}

// Uses the real resource path, not the fixture's folder, so these two pictures must ship with the
// project as 37x37 points at 2x.
TEST(Image, ProjectPicturesForTheLoadingOverlayExist)
{
    for (const char* name : {"error.png", "success.png"}) {
        ImagePtr image = Image::named(name);
        ASSERT_TRUE(image);
        EXPECT_FALSE(image->isPlaceholder()) << name;
        EXPECT_EQ(image->size(), (Size{37, 37})) << name;
        EXPECT_EQ(image->scale(), 2) << name;
    }
}

TEST(Image, ScalingKeepsTheLayoutOfThePicture)
{
    Canvas canvas({40, 20}, 2);
    canvas.fillRect(Rect(0, 0, 20, 20), Color::red());
    canvas.fillRect(Rect(20, 0, 20, 20), Color::blue());
    ImagePtr original = canvas.makeImage();
    EXPECT_EQ(original->size(), (Size{40, 20}));
    // 40x20 points at scale 2 is 80x40 pixels, 4 bytes each.
    EXPECT_EQ(original->bytesSize(), 80u * 40u * 4u);
    for (Size target : {Size{20, 10}, Size{80, 40}, Size{10, 30}}) {
        ImagePtr scaled = original->scaledToSize(target);
        EXPECT_EQ(scaled->size(), target);
        EXPECT_EQ(scaled->scale(), 2);
        int w = scaled->pixelWidth(), h = scaled->pixelHeight();
        // Samples one pixel in from each side at mid-height, so a scaler that smeared or swapped
        // the halves would fail, including the unequal {10, 30} target.
        expectNear(scaled->pixelAt(1, h / 2), Color::red(), 0.02, "left");
        expectNear(scaled->pixelAt(w - 2, h / 2), Color::blue(), 0.02, "right");
    }
}

TEST(Image, RoundedCornersAreTransparent)
{
    // 20 points at scale 2 is 40x40 pixels, with a corner radius of 8 points.
    ImagePtr rounded = Image::solid(Color::red(), {20, 20}, 2)->withRoundedCorners(8);
    EXPECT_EQ(rounded->size(), (Size{20, 20}));
    EXPECT_EQ(rounded->pixelAt(0, 0).a, 0);
    EXPECT_EQ(rounded->pixelAt(39, 39).a, 0);
    expectNear(rounded->pixelAt(20, 20), Color::red(), 1e-9, "centre");
    // The middle of the top edge lies between the rounded corners and must stay fully opaque red.
    expectNear(rounded->pixelAt(20, 0), Color::red(), 1e-9, "edge middle");
}
