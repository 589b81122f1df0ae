/*
 * Builds pictures from PNG or JPEG bytes, files, raw pixels or one colour, and stores them as
 * 32-bit premultiplied pixels with alpha in the top byte and a scale in pixels per point. A PNG
 * read from a file keeps its bytes and is decoded the first time pixels() is called, guarded by a
 * once flag in the Pixels it points to. Named pictures are searched for under the resources'
 * images folder and kept in one process-wide cache behind a mutex, including the empty
 * placeholders for names that are not found. Encoding to JPEG or PNG and resizing give back bytes
 * or new pictures and leave the source as it is.
 */
#include "platform/graphics/Image.h"

#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageSurface.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"

namespace platform {

namespace {

// Multiplies each colour byte by alpha over 255, rounded to nearest: 200 at alpha 128 gives (25600
// + 127) / 255 = 100.
uint32_t premultiply(uint32_t straight)
{
    uint32_t a = straight >> 24;
    // Fully opaque pixels are already premultiplied.
    if (a == 255) {
        return straight;
    }
    // Fully transparent pixels become all zero, whatever colour they carried.
    if (a == 0) {
        return 0;
    }
    auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
    uint32_t r = (straight >> 16) & 0xff, g = (straight >> 8) & 0xff, b = straight & 0xff;
    return (a << 24) | (mul(r) << 16) | (mul(g) << 8) | mul(b);
}

// Inverse of premultiply, rounded to nearest and capped at 255: 100 at alpha 128 gives (25500 +
// 64) / 128 = 199, so 200 → 100 → 199 and the round trip is not always exact.
uint32_t unpremultiply(uint32_t pre)
{
    uint32_t a = pre >> 24;
    if (a == 255 || a == 0) {
        return a == 0 ? 0 : pre;
    }
    auto div = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    uint32_t r = (pre >> 16) & 0xff, g = (pre >> 8) & 0xff, b = pre & 0xff;
    return (a << 24) | (div(r) << 16) | (div(g) << 8) | div(b);
}

bool looksLikePng(const std::string& bytes)
{
    // Compares the eight-byte PNG file signature; shorter input is never taken as PNG.
    return bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0;
}

const unsigned char* bytesOf(const std::string& bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

// The size a PNG's header gives, read from its signature and IHDR alone, when the decoder takes it.
bool pngSizeTaken(const std::string& png, uint32_t& width, uint32_t& height)
{
    // Only the signature and IHDR are read, so the size can be refused before any pixel memory is
    // allocated.
    if (!png_codec::readSize(bytesOf(png), png.size(), &width, &height)) {
        return false;
    }
    if (!png_codec::sizeTaken(width, height)) {
        debugLog(LogLevel::Warning, "a PNG of %ux%u pixels is refused", static_cast<unsigned>(width),
                 static_cast<unsigned>(height));
        return false;
    }
    return true;
}

// What pngData() holds beside the pixels of `pixelBytes`: their straight
// (not premultiplied) copy, the file (at worst a little more than the
// pixels: stored, filter bytes and framing added) and the compressor.
uint64_t pngEncodingBytes(uint64_t pixelBytes)
{
    // For 1024 x 1024 pixels (4194304 bytes): 8388608 + 65536 + 1048576 = 9502720 bytes.
    return 2 * pixelBytes + pixelBytes / 64 + (1u << 20);
}

// What jpegData() holds beside the pixels of a picture of this size: the
// compressor's strips, and its output as it grows (doubling: the old buffer
// and the new at once) and its copy, for an output of up to a byte and a
// third a pixel (a photograph at quality 0.9 takes well under one).
uint64_t jpegEncodingBytes(int width, int height)
{
    // 64-bit products keep large sides from overflowing int; 1000 x 1000 gives 4000000 + 1048576 +
    // 64000 = 5112576 bytes.
    const uint64_t pixels = uint64_t(width) * uint64_t(height);
    return 4 * pixels + (1u << 20) + 64 * uint64_t(width);
}

bool looksLikeJpeg(const std::string& bytes)
{
    // Checks the JPEG start-of-image marker in the first two bytes.
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8;
}

ImagePtr decodePng(const std::string& bytes, double scale)
{
    uint32_t width = 0;
    uint32_t height = 0;
    bool hasAlpha = false;
    PixelBuffer pixels;
    // The size check runs first so that a refused size never reaches the full decode.
    if (!pngSizeTaken(bytes, width, height) ||
        !png_codec::decode(bytesOf(bytes), bytes.size(), pixels, &width, &height, &hasAlpha)) {
        return nullptr;
    }
    // Without an alpha channel (or transparency chunk) every pixel is opaque:
    // premultiplying would change nothing.
    if (hasAlpha) {
        for (uint32_t& p : pixels) {
            p = premultiply(p);
        }
    }
    return std::make_shared<Image>(static_cast<int>(width), static_cast<int>(height), std::move(pixels), scale);
}

// `eighths` is the decoded size in eighths of the full size, so 8 means full size; `used` receives
// what the codec actually used.
ImagePtr decodeJpeg(const std::string& bytes, double scale, int eighths = 8)
{
    PixelBuffer pixels;
    int width = 0, height = 0, used = eighths;
    if (!jpeg_codec::decode(bytesOf(bytes), bytes.size(), pixels, &width, &height, eighths, &used)) {
        return nullptr;
    }
    // With scale 2, 8 eighths asked for and 4 used, the picture gets scale 1: half the pixels, the
    // same size in points.
    if (used < eighths) {
        // Decoded smaller than asked to stay within the pixel bound: the
        // picture keeps its size in points with fewer pixels to each.
        scale = scale * used / eighths;
    }
    return std::make_shared<Image>(width, height, std::move(pixels), scale);
}

// Reads the whole file as binary; it fails only when the file cannot be opened.
bool readFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return true;
}

double scaleFromPath(const std::string& path)
{
    std::string stem = std::filesystem::path(path).stem().string();
    if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@3x") == 0) {
        return 3;
    }
    if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0) {
        return 2;
    }
    return 1;
}

// A picture read from a file is named after it, as a picture of the resources would be.
std::string nameOfFile(const std::string& path)
{
    std::string name = std::filesystem::path(path).stem().string();
    for (const char* suffix : {"@2x", "@3x"}) {
        if (name.size() > 3 && name.compare(name.size() - 3, 3, suffix) == 0) {
            name.resize(name.size() - 3);
        }
    }
    return name;
}

// `images` keeps every name asked for, found or not, so a missing name is not searched for again;
// `reportedMissing` limits the missing warning to once per name until the cache is cleared.
struct NamedCache {
    std::mutex mutex;
    std::unordered_map<std::string, ImagePtr> images;
    std::set<std::string> reportedMissing;
};

NamedCache& namedCache()
{
    // Never freed: what goes at exit may still reach it.
    static auto* cache = new NamedCache;
    return *cache;
}

// Candidate files for a picture name, best first.
std::vector<std::string> candidates(const std::string& folder, const std::string& name)
{
    std::vector<std::string> stems;
    std::vector<std::string> extensions;
    std::string base = name;
    std::string extension;
    auto dot = name.rfind('.');
    // An extension counts only after the last slash and only if it is .png, .jpg or .jpeg; any
    // other stays in the base and gets .png and .jpg appended.
    if (dot != std::string::npos && name.find('/', dot) == std::string::npos) {
        std::string ext = name.substr(dot);
        if (ext == ".png" || ext == ".jpg" || ext == ".jpeg") {
            base = name.substr(0, dot);
            extension = ext;
        }
    }
    if (extension.empty()) {
        extensions = {".png", ".jpg"};
    } else {
        extensions = {extension};
    }
    stems.push_back(base);
    auto slash = base.rfind('/');
    if (slash != std::string::npos) {
        stems.push_back(base.substr(slash + 1));
    }
    std::vector<std::string> paths;
    for (const std::string& stem : stems) {
        // A stem whose third-to-last character is '@', like "star@2x", already names its scale and
        // is tried only as given.
        bool hasScale = stem.size() > 3 && stem[stem.size() - 3] == '@';
        for (const std::string& ext : extensions) {
            if (!hasScale) {
                paths.push_back(folder + "/" + stem + "@2x" + ext);
            }
            paths.push_back(folder + "/" + stem + ext);
            if (!hasScale) {
                paths.push_back(folder + "/" + stem + "@3x" + ext);
            }
        }
    }
    return paths;
}

ImagePtr imageFromSurface(cairo_surface_t* surface, double scale)
{
    // Flushing makes Cairo finish any pending drawing before the bytes are read.
    cairo_surface_flush(surface);
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    PixelBuffer pixels(static_cast<size_t>(width) * height);
    // Copied row by row because Cairo's stride can be wider than width * 4; Cairo's ARGB32 pixels
    // are premultiplied 32-bit words, the layout used here.
    for (int y = 0; y < height; ++y) {
        std::memcpy(pixels.data() + static_cast<size_t>(y) * width, data + static_cast<size_t>(y) * stride,
                    static_cast<size_t>(width) * 4);
    }
    return std::make_shared<Image>(width, height, std::move(pixels), scale);
}

}  // namespace

// The bitmap, or the PNG file it comes from until the first use decodes it.
struct Image::Pixels {
    // Holds either decoded pixels or PNG bytes in `encoded`; pixels() turns the second into the
    // first once, under `decoded`.
    explicit Pixels(PixelBuffer pixels) : buffer(std::move(pixels)) {}
    explicit Pixels(std::string png) : encoded(std::move(png)) {}

    std::once_flag decoded;
    std::string encoded;
    PixelBuffer buffer;
};

Image::Image(int pixelWidth, int pixelHeight, std::vector<uint32_t> pixels, double scale)
    : Image(pixelWidth, pixelHeight, PixelBuffer(pixels.begin(), pixels.end()), scale)
{
}

Image::Image(int pixelWidth, int pixelHeight, PixelBuffer pixels, double scale)
    : Image(pixelWidth, pixelHeight, std::make_shared<Pixels>(std::move(pixels)), scale)
{
    // Pads with transparent zeros, or cuts, to exactly width x height, so pixelAt's indexing
    // always stays inside the buffer; negative sides were already clamped to 0.
    pixels_->buffer.resize(static_cast<size_t>(pixelWidth_) * pixelHeight_, 0);
}

// A scale of zero or below becomes 1.
Image::Image(int pixelWidth, int pixelHeight, std::shared_ptr<Pixels> pixels, double scale)
    : pixelWidth_(std::max(0, pixelWidth)),
      pixelHeight_(std::max(0, pixelHeight)),
      scale_(scale > 0 ? scale : 1),
      pixels_(std::move(pixels))
{
}

// Reads only the header, so an unreadable or refused size gives null at once while the pixels stay
// encoded until first use.
ImagePtr Image::decodedOnFirstUse(std::string png, double scale)
{
    uint32_t width = 0;
    uint32_t height = 0;
    if (!pngSizeTaken(png, width, height)) {
        return nullptr;
    }
    return ImagePtr(
        new Image(static_cast<int>(width), static_cast<int>(height), std::make_shared<Pixels>(std::move(png)), scale));
}

const PixelBuffer& Image::pixels() const
{
    Pixels& pixels = *pixels_;
    // call_once runs the decode a single time, even when several threads ask at once; a picture
    // built from pixels has nothing encoded and returns straight away.
    std::call_once(pixels.decoded, [&] {
        if (pixels.encoded.empty()) {
            return;
        }
        // Moving the bytes out and then assigning an empty string leaves `encoded` with a defined
        // empty value, whatever the move left in it.
        std::string png = std::move(pixels.encoded);
        pixels.encoded = std::string();
        ImagePtr decoded = decodePng(png, scale_);
        // The decoded pixels are kept only if they match the header's size, which width(),
        // height() and pixelAt already rely on.
        if (decoded && decoded->pixelWidth_ == pixelWidth_ && decoded->pixelHeight_ == pixelHeight_) {
            pixels.buffer = std::move(decoded->pixels_->buffer);
        } else {
            // Its header read well, the rest does not: the picture draws nothing.
            debugLog(LogLevel::Warning, "picture \"%s\" could not be decoded", name_.c_str());
            pixels.buffer.assign(static_cast<size_t>(pixelWidth_) * pixelHeight_, 0);
        }
    });
    return pixels.buffer;
}

// The format is chosen by the leading bytes; any other data gives null.
ImagePtr Image::fromData(const std::string& bytes, double scale)
{
    if (looksLikePng(bytes)) {
        return decodePng(bytes, scale);
    }
    if (looksLikeJpeg(bytes)) {
        return decodeJpeg(bytes, scale);
    }
    return nullptr;
}

bool Image::pixelSizeOf(const std::string& bytes, int& pixelWidth, int& pixelHeight)
{
    PictureHeader header;
    if (!readHeader(bytes, header)) {
        return false;
    }
    pixelWidth = header.pixelWidth;
    pixelHeight = header.pixelHeight;
    return true;
}

// Fills in the pixel size and the estimated memory needed to decode and to encode, without
// decoding. A 100 x 50 PNG has 20000 pixel bytes and an encodingBytes of 20000 + 40000 + 312 +
// 1048576 = 1108888.
bool Image::readHeader(const std::string& bytes, PictureHeader& header)
{
    if (looksLikePng(bytes)) {
        uint32_t width = 0;
        uint32_t height = 0;
        if (!png_codec::readSize(bytesOf(bytes), bytes.size(), &width, &height)) {
            return false;
        }
        // PNG sides are at most 2^31 - 1.
        header.pixelWidth = static_cast<int>(width);
        header.pixelHeight = static_cast<int>(height);
        const uint64_t pixels = uint64_t(width) * height * sizeof(uint32_t);
        header.decodingBytes = pixels + png_codec::decoderBytes(width);
        header.encodingBytes = pixels + pngEncodingBytes(pixels);
        return true;
    }
    jpeg_codec::Header jpeg;
    // A header that reads as neither PNG nor JPEG gives false and leaves `header` unchanged.
    if (!looksLikeJpeg(bytes) || !jpeg_codec::readHeader(bytesOf(bytes), bytes.size(), &jpeg)) {
        return false;
    }
    header.pixelWidth = jpeg.width;
    header.pixelHeight = jpeg.height;
    header.decodingBytes = jpeg.decodingBytes;
    header.encodingBytes = uint64_t(jpeg.width) * uint64_t(jpeg.height) * sizeof(uint32_t) +
                           jpegEncodingBytes(jpeg.width, jpeg.height);
    return true;
}

ImagePtr Image::fromFile(const std::string& path)
{
    std::string bytes;
    if (!readFile(path, bytes)) {
        return nullptr;
    }
    const double scale = scaleFromPath(path);
    // A PNG keeps its bytes and decodes on first use; a JPEG is decoded here, and any other data
    // gives null.
    ImagePtr image = looksLikePng(bytes) ? decodedOnFirstUse(std::move(bytes), scale) : fromData(bytes, scale);
    if (image) {
        image->name_ = nameOfFile(path);
    }
    return image;
}

ImagePtr Image::fromFileFitting(const std::string& path, Size points)
{
    std::string bytes;
    if (!readFile(path, bytes)) {
        return nullptr;
    }
    const double scale = scaleFromPath(path);
    // The factor that fits `size` inside `points`; it is at most 1, so a picture is never
    // enlarged.
    auto fitting = [points](Size size) {
        return std::min({1.0, points.width / size.width, points.height / size.height});
    };
    ImagePtr image;
    Size whole;
    jpeg_codec::Header header;
    if (looksLikeJpeg(bytes) && jpeg_codec::readHeader(bytesOf(bytes), bytes.size(), &header)) {
        // Decoded at the fewest eighths of its size that still cover the fit.
        whole = {header.width / scale, header.height / scale};
        // A 400 x 300 point JPEG fitted to 100 x 100 has factor 0.25, so 0.25 * 8 = 2 eighths and
        // 100 x 75 pixels are decoded. The 1e-9 keeps an exact product such as 2.0 from rounding
        // up to 3 through floating-point error.
        const int eighths = std::clamp(static_cast<int>(std::ceil(fitting(whole) * 8 - 1e-9)), 1, 8);
        image = decodeJpeg(bytes, scale, eighths);
    } else {
        // Other formats are decoded at full size and only reduced below.
        image = fromData(bytes, scale);
        whole = image ? image->size() : Size{};
    }
    // A failed decode or a picture with no area gives null.
    if (!image || whole.width <= 0 || whole.height <= 0) {
        return nullptr;
    }
    const Size fitted = {whole.width * fitting(whole), whole.height * fitting(whole)};
    // The picture is resampled only when its pixels differ from the fitted size at the file's
    // scale; in the JPEG example, 100 x 75 already matches.
    if (std::lround(fitted.width * scale) != image->pixelWidth() ||
        std::lround(fitted.height * scale) != image->pixelHeight()) {
        image = image->scaledToSize(fitted);
    }
    image->name_ = nameOfFile(path);
    return image;
}

ImagePtr Image::fromPixels(int pixelWidth, int pixelHeight, std::vector<uint32_t> pixels, double scale)
{
    return std::make_shared<Image>(pixelWidth, pixelHeight, std::move(pixels), scale);
}

ImagePtr Image::fromPixels(int pixelWidth, int pixelHeight, PixelBuffer pixels, double scale)
{
    return std::make_shared<Image>(pixelWidth, pixelHeight, std::move(pixels), scale);
}

ImagePtr Image::solid(Color color, Size points, double scale)
{
    // 10 x 4 points at scale 2 give 20 x 8 pixels.
    int width = std::max(0, static_cast<int>(std::lround(points.width * scale)));
    int height = std::max(0, static_cast<int>(std::lround(points.height * scale)));
    // Channels are clamped to 0–1 and rounded, so alpha 0.5 gives byte 128, and then premultiplied
    // once for the whole fill.
    auto byte = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    uint32_t straight = (byte(color.a) << 24) | (byte(color.r) << 16) | (byte(color.g) << 8) | byte(color.b);
    return std::make_shared<Image>(width, height,
                                   PixelBuffer(static_cast<size_t>(width) * height, premultiply(straight)), scale);
}

ImagePtr Image::placeholder(const std::string& name, Size points)
{
    // A light grey at scale 2, marked as a placeholder and carrying the name it stands for.
    ImagePtr image = solid(Color::rgb(204, 204, 204), points, 2);
    image->name_ = name;
    image->placeholder_ = true;
    return image;
}

ImagePtr Image::named(const std::string& name)
{
    NamedCache& cache = namedCache();
    {
        // Only the lookup and the insert take the lock, so reading files does not hold up other
        // lookups.
        std::lock_guard lock(cache.mutex);
        auto found = cache.images.find(name);
        if (found != cache.images.end()) {
            return found->second;
        }
    }
    ImagePtr image;
    // An empty name is never searched for and becomes a missing picture.
    if (!name.empty()) {
        std::string folder = BundleInfo::resourcePath() + "/images";
        for (const std::string& path : candidates(folder, name)) {
            if (std::filesystem::exists(path)) {
                // The first candidate that exists and decodes wins; one that exists but fails is
                // logged and the search goes on.
                image = fromFile(path);
                if (image) {
                    break;
                }
                debugLog("picture \"%s\" could not be decoded", path.c_str());
            }
        }
    }
    if (image) {
        // fromFile named the picture after its file; the name asked for replaces that name.
        image->name_ = name;
    } else {
        image = missing(name);
    }
    std::lock_guard lock(cache.mutex);
    // emplace leaves any entry another thread added meanwhile, and this call still returns the
    // picture it loaded itself.
    cache.images.emplace(name, image);
    return image;
}

ImagePtr Image::missing(const std::string& name)
{
    // Zero pixels at scale 2, marked as a placeholder; insert's result makes the warning appear
    // only the first time a name is missing.
    auto image = std::make_shared<Image>(0, 0, std::vector<uint32_t>{}, 2);
    image->name_ = name;
    image->placeholder_ = true;
    NamedCache& cache = namedCache();
    std::lock_guard lock(cache.mutex);
    if (cache.reportedMissing.insert(name).second) {
        debugLog(LogLevel::Warning, "picture \"%s\" is missing", name.c_str());
    }
    return image;
}

void Image::clearNamedCache()
{
    NamedCache& cache = namedCache();
    std::lock_guard lock(cache.mutex);
    // Clearing `reportedMissing` too lets a name still missing after the clear be warned about
    // again.
    cache.images.clear();
    cache.reportedMissing.clear();
}

Color Image::pixelAt(int x, int y) const
{
    // Points outside the pixels give a clear colour; points inside give straight (not
    // premultiplied) components from 0 to 1.
    if (x < 0 || y < 0 || x >= pixelWidth_ || y >= pixelHeight_) {
        return Color::clear();
    }
    uint32_t p = unpremultiply(pixels()[static_cast<size_t>(y) * pixelWidth_ + x]);
    return {((p >> 16) & 0xff) / 255.0, ((p >> 8) & 0xff) / 255.0, (p & 0xff) / 255.0, (p >> 24) / 255.0};
}

std::string Image::jpegData(double quality) const
{
    if (bytesSize() == 0) {
        return {};
    }
    // Quality 0.9 gives 90; 0 would give 0, which is raised to 1.
    int q = static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
    q = std::clamp(q, 1, 100);
    unsigned char* output = nullptr;
    unsigned long size = 0;
    // Premultiplied pixels without their alpha: transparency comes out over black.
    if (!jpeg_codec::encode(reinterpret_cast<const unsigned char*>(pixels().data()), pixelWidth_, pixelHeight_,
                            pixelWidth_ * 4, q, &output, &size)) {
        return {};
    }
    // The codec's output buffer is copied into the string and then released with free.
    std::string bytes(reinterpret_cast<const char*>(output), size);
    std::free(output);
    return bytes;
}

std::string Image::pngData() const
{
    if (bytesSize() == 0) {
        return {};
    }
    const PixelBuffer& source = pixels();
    // PNG stores straight alpha, so the pixels are unpremultiplied into a copy first; this is the
    // straight copy counted by pngEncodingBytes.
    std::vector<uint32_t> straight(source.size());
    std::transform(source.begin(), source.end(), straight.begin(), unpremultiply);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(pixelWidth_);
    image.height = static_cast<png_uint_32>(pixelHeight_);
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    // With no buffer, libpng's memory writer only reports the size it needs; the second call then
    // writes into a buffer of that size.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, straight.data(), pixelWidth_ * 4, nullptr)) {
        return {};
    }
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, straight.data(), pixelWidth_ * 4, nullptr)) {
        return {};
    }
    // The size written can be smaller than the estimate, so the string is cut to it.
    bytes.resize(size);
    return bytes;
}

ImagePtr Image::scaledToSize(Size points) const
{
    // 100 x 50 points at scale 2 give 200 x 100 pixels; each side is at least one pixel, and the
    // scale does not change.
    int width = std::max(1, static_cast<int>(std::lround(points.width * scale_)));
    int height = std::max(1, static_cast<int>(std::lround(points.height * scale_)));
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // A picture with no pixels leaves the new surface as Cairo creates it: transparent.
    if (pixelWidth_ > 0 && pixelHeight_ > 0) {
        cairo_t* cr = cairo_create(target);
        cairo_surface_t* source = surfaceOf(*this);
        cairo_scale(cr, static_cast<double>(width) / pixelWidth_, static_cast<double>(height) / pixelHeight_);
        cairo_set_source_surface(cr, source, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        // PAD repeats the edge pixels, so filtering near the border does not blend in transparency
        // from outside the picture.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(source);
    }
    // The name, placeholder flag and rendering mode carry over to the resized picture.
    ImagePtr scaled = imageFromSurface(target, scale_);
    cairo_surface_destroy(target);
    scaled->name_ = name_;
    scaled->placeholder_ = placeholder_;
    scaled->renderingMode_ = renderingMode_;
    return scaled;
}

ImagePtr Image::withRoundedCorners(double radius) const
{
    // Redrawn through a Canvas of the same size and scale, clipped to a rounded rectangle, so the
    // corners outside it stay transparent.
    Canvas canvas(size(), scale_);
    canvas.clipRoundedRect(Rect({0, 0}, size()), radius);
    canvas.drawImage(*this, Rect({0, 0}, size()));
    ImagePtr rounded = canvas.makeImage();
    rounded->name_ = name_;
    return rounded;
}

ImagePtr Image::resizableImage(EdgeInsets capInsets) const
{
    // A copy of this picture with the cap insets set; this picture is left unchanged.
    auto copy = std::make_shared<Image>(*this);
    copy->resizable_ = true;
    copy->capInsets_ = capInsets;
    return copy;
}

ImagePtr Image::withRenderingMode(RenderingMode mode) const
{
    // A copy with only the rendering mode changed.
    auto copy = std::make_shared<Image>(*this);
    copy->renderingMode_ = mode;
    return copy;
}

}  // namespace platform
