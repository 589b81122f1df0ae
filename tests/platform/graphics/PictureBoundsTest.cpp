// What a picture costs to read is bounded by what it shows, whoever made it:
// its size comes from its header alone, a PNG's ancillary chunks are passed
// over uninflated, a JPEG's scans are bounded, and decoding holds no more
// than the header says it will.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/graphics/PictureBounds.h"
#include "tests/support/AllocationWatch.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/InflatedBytes.h"

using namespace platform;
using testing_support::AllocationWatch;
using testing_support::compressedTextChunk;
using testing_support::pngChunk;
using testing_support::pngWithChunks;

namespace {

// A picture of a table: what it is, its bytes.
struct HostilePicture {
    const char* what;
    std::string bytes;
};

// A smooth photograph-like picture of width x height.
ImagePtr smoothPhoto(int width, int height)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels[size_t(y) * width + x] = 0xff000000u | uint32_t(x * 255 / width) << 16 |
                                            uint32_t(y * 255 / height) << 8 | uint32_t((x + y) & 0xff);
        }
    }
    return Image::fromPixels(width, height, std::move(pixels), 1);
}

}  // namespace

// A picture's size is read from its header alone: a PNG's signature and
// IHDR, a JPEG's markers up to its first scan. What follows may be cut
// short, damaged or huge: the size reads all the same, for a few kilobytes.
TEST(PictureBoundsTest, ASizeIsReadFromTheHeaderAlone)
{
    const std::string texts = pngWithChunks(64, std::vector<std::string>(40, compressedTextChunk(7'500'000)));
    std::string damaged = texts;
    for (size_t at = 40; at < damaged.size(); at += 97) {
        damaged[at] = char(~damaged[at]);  // chunk lengths, names, texts and CRCs
    }
    const std::string jpeg = testing_support::progressiveJpegSaying(4000, 6000, true);
    const size_t scan = jpeg.find("\xFF\xDA");
    ASSERT_NE(scan, std::string::npos);
    const HostilePicture pictures[] = {
        {"a PNG of forty texts of 7.5 MB", texts},
        {"that PNG cut short after its header", texts.substr(0, 33 + 20)},
        {"that PNG damaged after its header", damaged},
        {"a JPEG whose first scan is garbage", jpeg.substr(0, scan + 12) + std::string(5000, '\x17')},
        {"a JPEG of 20,000 scans", testing_support::progressiveJpegOfScans(4000, 6000, 20'000)},
    };
    const int sides[][2] = {{64, 64}, {64, 64}, {64, 64}, {4000, 6000}, {4000, 6000}};
    for (size_t i = 0; i < std::size(pictures); ++i) {
        SCOPED_TRACE(pictures[i].what);
        AllocationWatch watch;
        const uint64_t inflated = testing_support::inflatedBytes();
        int width = 0;
        int height = 0;
        ASSERT_TRUE(Image::pixelSizeOf(pictures[i].bytes, width, height));
        EXPECT_EQ(width, sides[i][0]);
        EXPECT_EQ(height, sides[i][1]);
        EXPECT_EQ(testing_support::inflatedBytes(), inflated) << "bytes inflated";
        if (watch.available()) {
            EXPECT_LT(watch.total(), (size_t(128) << 10)) << "all it allocated";
        }
    }
    // The rest of a damaged picture still keeps it from decoding.
    EXPECT_EQ(Image::fromData(texts.substr(0, 33 + 20)), nullptr);
}

// A PNG's texts, ICC profile and other ancillary chunks are passed over:
// neither inflated nor kept, wherever they stand, so a small picture that
// carries gigabytes of compressed text costs what its pixels cost and
// decodes to them, however long a chunk says it is.
TEST(PictureBoundsTest, APngsAncillaryChunksAreNeitherInflatedNorKept)
{
    const std::string text = compressedTextChunk(7'500'000);
    const std::string profile = pngChunk("iCCP", std::string("Profile\0\0", 9) + text.substr(8 + 9, text.size() - 21));
    const std::string international =
        pngChunk("iTXt", std::string("Note\0\1\0\0\0", 9) + text.substr(8 + 9, text.size() - 21));
    const std::vector<std::string> hundred(100, text);
    const HostilePicture pictures[] = {
        {"a hundred compressed texts before the image", pngWithChunks(8, hundred)},
        {"a hundred compressed texts after the image", pngWithChunks(8, {}, hundred)},
        {"a compressed international text and an ICC profile", pngWithChunks(8, {international, profile})},
        {"a thousand plain texts",
         pngWithChunks(8, std::vector<std::string>(1000, pngChunk("tEXt", "Key\0" + std::string(1000, 't'))))},
        {"a text longer than libpng reads any chunk into memory",
         pngWithChunks(8, {pngChunk("tEXt", std::string(kLargestPngChunk + 1, 't'))})},
    };
    const ImagePtr plain = Image::fromData(pngWithChunks(8, {}));
    ASSERT_TRUE(plain);
    for (const HostilePicture& picture : pictures) {
        SCOPED_TRACE(picture.what);
        AllocationWatch watch;
        const uint64_t inflated = testing_support::inflatedBytes();
        const ImagePtr decoded = Image::fromData(picture.bytes);
        ASSERT_TRUE(decoded);
        EXPECT_TRUE(decoded->pixels() == plain->pixels());
        // Its image data alone: eight rows of a filter byte and eight grey samples.
        EXPECT_EQ(testing_support::inflatedBytes() - inflated, 8u * 9) << "bytes inflated";
        if (watch.available()) {
            EXPECT_LT(watch.total(), (size_t(512) << 10)) << "all it allocated";
        }
    }
}

// A JPEG of more scans than encoders write is refused at the first scan
// past them, however little data its scans carry; one of libjpeg's own
// progression, or of as many scans as are taken, decodes.
TEST(PictureBoundsTest, AJpegOfMoreScansThanEncodersWriteIsRefused)
{
    using testing_support::progressiveJpegOfScans;
    const struct {
        const char* what;
        std::string bytes;
        bool decodes;
    } cases[] = {
        {"libjpeg's own progression of a grey picture", testing_support::progressiveJpegSaying(64, 48, false), true},
        {"libjpeg's own progression of a colour picture", testing_support::progressiveJpegSaying(64, 48, true), true},
        {"as many scans as are taken", progressiveJpegOfScans(64, 48, kLargestScanCount), true},
        {"one scan more", progressiveJpegOfScans(64, 48, kLargestScanCount + 1), false},
        {"20,000 scans of a 4000 x 6000 picture", progressiveJpegOfScans(4000, 6000, 20'000), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ImagePtr image = Image::fromData(c.bytes);
        EXPECT_EQ(image != nullptr, c.decodes);
        if (image) {
            int width = 0;
            int height = 0;
            ASSERT_TRUE(Image::pixelSizeOf(c.bytes, width, height));
            EXPECT_EQ(image->pixelWidth(), width);
            EXPECT_EQ(image->pixelHeight(), height);
        }
    }
}

// What the header says decoding a picture holds, and decoding and encoding
// it again in its own format, is at least what they hold (and decoding no
// more than a little above): a progressive JPEG's coefficients of the whole
// picture counted, a baseline one's not.
TEST(PictureBoundsTest, DecodingHoldsNoMoreThanItsHeaderSays)
{
    const ImagePtr photo = smoothPhoto(900, 700);
    const HostilePicture pictures[] = {
        {"an opaque PNG", photo->pngData()},
        {"a PNG with alpha", photo->withRoundedCorners(100)->pngData()},
        {"a baseline JPEG", photo->jpegData(0.9)},
        {"a progressive colour JPEG", testing_support::progressiveJpegSaying(2000, 1500, true)},
        {"a progressive grey JPEG", testing_support::progressiveJpegSaying(2000, 1500, false)},
    };
    for (const HostilePicture& picture : pictures) {
        SCOPED_TRACE(picture.what);
        PictureHeader header;
        ASSERT_TRUE(Image::readHeader(picture.bytes, header));
        {
            AllocationWatch watch;
            const ImagePtr image = Image::fromData(picture.bytes);
            ASSERT_TRUE(image);
            if (!watch.available()) {
                GTEST_SKIP() << "allocations are seen in the sanitizers' builds only";
            }
            EXPECT_LE(watch.peakGrowth(), header.decodingBytes);
            EXPECT_LE(header.decodingBytes, watch.peakGrowth() + (size_t(2) << 20));
        }
        AllocationWatch watch;
        const ImagePtr image = Image::fromData(picture.bytes);
        const bool png = picture.bytes.rfind("\x89PNG", 0) == 0;
        EXPECT_FALSE((png ? image->pngData() : image->jpegData(0.9)).empty());
        EXPECT_LE(watch.peakGrowth(), std::max(header.decodingBytes, header.encodingBytes));
    }
}
