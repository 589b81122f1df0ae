// The PNG decoder reads only the chunks the pixels depend on, and gives the
// pixels libpng's simplified reading gives: every kind of PNG, and every
// picture of the resources, decodes to the same pixels.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Sandbox.h"
#include "platform/graphics/Image.h"
#include "tests/support/HostilePictures.h"

using namespace platform;

namespace {

// A kind of PNG, as an encoder writes it.
struct PngKind {
    const char* name;
    int colorType;
    int bitDepth;
    bool interlaced = false;
    bool transparency = false;  // a tRNS chunk
    double gamma = 0;           // a gAMA chunk when not 0
    bool sRGB = false;          // an sRGB chunk
    bool chromaticities = false;
    bool texts = false;  // tEXt, zTXt and iTXt chunks before and after the image data
};

// A sample value of a pattern that reaches every value of `bits`.
unsigned sampleAt(int x, int y, int channel, int bits)
{
    const unsigned top = (1u << bits) - 1;
    return ((x * 37 + y * 91 + channel * 53) * 2654435761u >> 7) & top;
}

void writeToString(png_structp png, png_bytep data, size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void flushNothing(png_structp) {}

void addTexts(png_structp png, png_infop info, const char* key)
{
    png_text texts[3] = {};
    std::string keys[3] = {std::string(key) + " plain", std::string(key) + " compressed",
                           std::string(key) + " international"};
    const int compressions[3] = {PNG_TEXT_COMPRESSION_NONE, PNG_TEXT_COMPRESSION_zTXt, PNG_ITXT_COMPRESSION_zTXt};
    std::string text(5000, 'w');
    for (int i = 0; i < 3; ++i) {
        texts[i].compression = compressions[i];
        texts[i].key = keys[i].data();
        texts[i].text = text.data();
        texts[i].text_length = text.size();
    }
    png_set_text(png, info, texts, 3);
}

// A 37 x 23 picture of the kind, written with libpng's full interface.
std::string pngOfKind(const PngKind& kind)
{
    const int width = 37;
    const int height = 23;
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, writeToString, flushNothing);
    png_set_IHDR(png, info, width, height, kind.bitDepth, kind.colorType,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette(1u << kind.bitDepth);
    std::vector<png_byte> alphas(palette.size());
    if (kind.colorType == PNG_COLOR_TYPE_PALETTE) {
        for (size_t i = 0; i < palette.size(); ++i) {
            palette[i] = {png_byte(i * 7), png_byte(255 - i), png_byte(i * 3 + 40)};
            alphas[i] = png_byte(i * 29);
        }
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    }
    if (kind.transparency) {
        png_color_16 colour = {
            0, png_uint_16(sampleAt(3, 4, 0, kind.bitDepth)), png_uint_16(sampleAt(3, 4, 1, kind.bitDepth)),
            png_uint_16(sampleAt(3, 4, 2, kind.bitDepth)), png_uint_16(sampleAt(3, 4, 0, kind.bitDepth))};
        png_set_tRNS(png, info, alphas.data(), kind.colorType == PNG_COLOR_TYPE_PALETTE ? int(alphas.size() / 2) : 0,
                     &colour);
    }
    if (kind.gamma > 0) {
        png_set_gAMA(png, info, kind.gamma);
    }
    if (kind.sRGB) {
        png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    }
    if (kind.chromaticities) {
        png_set_cHRM(png, info, 0.3127, 0.329, 0.64, 0.33, 0.3, 0.6, 0.15, 0.06);
    }
    if (kind.texts) {
        addTexts(png, info, "Before");
    }
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    std::vector<png_byte> row(png_get_rowbytes(png, info));
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y) {
            // Samples packed big-endian into the row, as PNG stores them.
            std::fill(row.begin(), row.end(), 0);
            for (int x = 0; x < width; ++x) {
                for (int c = 0; c < channels; ++c) {
                    const unsigned value = sampleAt(x, y, c, kind.bitDepth);
                    const size_t bit = size_t(x * channels + c) * kind.bitDepth;
                    if (kind.bitDepth == 16) {
                        row[bit / 8] = png_byte(value >> 8);
                        row[bit / 8 + 1] = png_byte(value);
                    } else {
                        row[bit / 8] |= png_byte(value << (8 - kind.bitDepth - bit % 8));
                    }
                }
            }
            png_write_row(png, row.data());
        }
    }
    if (kind.texts) {
        addTexts(png, info, "After");
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The picture as libpng's simplified reading gives it (straight B, G, R, A),
// written again as an 8-bit PNG of those very samples: the decoder's pixels
// of it are the reference for the original's.
std::string asReadSimply(const std::string& png)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
        return {};
    }
    image.format = PNG_FORMAT_BGRA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        return {};
    }
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr)) {
        return {};
    }
    out.resize(size);
    return out;
}

void expectDecodedAs(const std::string& png, const std::string& reference, const std::string& what)
{
    SCOPED_TRACE(what);
    ASSERT_FALSE(reference.empty()) << "libpng's simplified reading refused it";
    const ImagePtr decoded = Image::fromData(png);
    const ImagePtr expected = Image::fromData(reference);
    ASSERT_TRUE(decoded);
    ASSERT_TRUE(expected);
    ASSERT_EQ(decoded->pixelWidth(), expected->pixelWidth());
    ASSERT_EQ(decoded->pixelHeight(), expected->pixelHeight());
    const auto& a = decoded->pixels();
    const auto& b = expected->pixels();
    const auto first = std::mismatch(a.begin(), a.end(), b.begin());
    EXPECT_TRUE(first.first == a.end()) << "first different pixel " << (first.first - a.begin()) << ": " << std::hex
                                        << *first.first << " instead of " << *first.second;
}

}  // namespace

TEST(PngDecodingTest, EveryKindOfPngDecodesAsLibpngsSimplifiedReadingDoes)
{
    const PngKind kinds[] = {
        {"grey, 1 bit", PNG_COLOR_TYPE_GRAY, 1},
        {"grey, 2 bits", PNG_COLOR_TYPE_GRAY, 2},
        {"grey, 4 bits, interlaced", PNG_COLOR_TYPE_GRAY, 4, true},
        {"grey, 8 bits, a transparent grey", PNG_COLOR_TYPE_GRAY, 8, false, true},
        {"grey, 16 bits (linear)", PNG_COLOR_TYPE_GRAY, 16},
        {"grey, 16 bits, interlaced, sRGB", PNG_COLOR_TYPE_GRAY, 16, true, false, 0, true},
        {"grey and alpha, 8 bits", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        {"grey and alpha, 16 bits", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
        {"RGB, 8 bits", PNG_COLOR_TYPE_RGB, 8},
        {"RGB, 8 bits, a transparent colour", PNG_COLOR_TYPE_RGB, 8, false, true},
        {"RGB, 8 bits, gamma 1.0", PNG_COLOR_TYPE_RGB, 8, false, false, 1.0},
        {"RGB, 16 bits, interlaced", PNG_COLOR_TYPE_RGB, 16, true},
        {"RGB, 16 bits, gamma 1/2.2 and chromaticities", PNG_COLOR_TYPE_RGB, 16, false, false, 1 / 2.2, false, true},
        {"RGBA, 8 bits", PNG_COLOR_TYPE_RGB_ALPHA, 8},
        {"RGBA, 8 bits, interlaced, gamma 0.8", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false, 0.8},
        {"RGBA, 16 bits", PNG_COLOR_TYPE_RGB_ALPHA, 16},
        {"palette of 256", PNG_COLOR_TYPE_PALETTE, 8},
        {"palette of 256, half of it transparent", PNG_COLOR_TYPE_PALETTE, 8, false, true},
        {"palette of 16, interlaced, transparent", PNG_COLOR_TYPE_PALETTE, 4, true, true},
        {"RGBA, 8 bits, texts before and after the image", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, 0, false, false,
         true},
    };
    for (const PngKind& kind : kinds) {
        const std::string png = pngOfKind(kind);
        ASSERT_FALSE(png.empty()) << kind.name;
        // An interlaced picture is compared with itself not interlaced (the
        // simplified reading of libpng 1.6.39 misplaces the rows of 16-bit
        // interlaced pictures).
        PngKind progressive = kind;
        progressive.interlaced = false;
        expectDecodedAs(png, asReadSimply(pngOfKind(progressive)), kind.name);
    }
    // Made byte by byte, with many compressed texts: the same as without them.
    const std::string texts =
        testing_support::pngWithChunks(8, std::vector<std::string>(20, testing_support::compressedTextChunk(100'000)));
    expectDecodedAs(texts, asReadSimply(texts), "a grey PNG with twenty compressed texts");
}

// Every PNG of the resources (the app's pictures and the demo's) decodes to
// the pixels it always had.
TEST(PngDecodingTest, EveryPictureOfTheResourcesDecodesAsBefore)
{
    const std::string resources = BundleInfo::resourcePath();
    int pictures = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(resources)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".png") {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        expectDecodedAs(bytes.str(), asReadSimply(bytes.str()), entry.path().string().substr(resources.size()));
        ++pictures;
    }
    EXPECT_GT(pictures, 100);
}
