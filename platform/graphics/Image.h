#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/graphics/Color.h"

namespace platform {

class Image;
using ImagePtr = std::shared_ptr<Image>;

// A vector whose new elements are left uninitialised: decoders write every
// pixel, so the buffer is not zero-filled first.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <class U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept
    {
    }
    template <class U>
    void construct(U* at) noexcept
    {
        ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Args>
    void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};
using PixelBuffer = std::vector<uint32_t, UninitializedAllocator<uint32_t>>;

// The most pixels a decoded picture may have (50 megapixels, 200 MB of
// pixels): a larger PNG is refused as a picture that cannot be read, a
// larger JPEG is decoded at a fraction of its size that fits (keeping its
// size in points). Decoders read the size from the header first, so an
// oversized picture costs no large allocation.
inline constexpr uint64_t kLargestPicturePixels = 50'000'000;

// What the header of PNG or JPEG bytes says of the picture, read without
// decoding it (a PNG's signature and IHDR chunk; a JPEG's markers up to its
// first scan, none of its data), and the most memory working on it holds.
struct PictureHeader {
    int pixelWidth = 0;
    int pixelHeight = 0;
    // Decoding it (Image::fromData): its pixels and the decoder's own
    // buffers, the whole picture's coefficients of a progressive JPEG among them.
    uint64_t decodingBytes = 0;
    // Encoding its decoded pixels again in its own format (pngData or
    // jpegData), the pixels included (the decoder is gone by then).
    uint64_t encodingBytes = 0;
};

// How a picture is drawn where a tint applies (bar items, buttons).
enum class RenderingMode { Automatic, AlwaysOriginal, AlwaysTemplate };

// An immutable bitmap: premultiplied ARGB32 pixels (native-endian 32-bit
// words, as Cairo keeps them) with a scale (1, 2 or 3 pixels per point).
// Safe to share between threads. A PNG read from a file (the resources' among
// them) is kept as it is until its pixels are first asked for: a screen that
// lays out but never draws it costs only its size. Copies share the pixels.
class Image {
public:
    // A picture of the resources: BundleInfo::resourcePath() + "/images/",
    // trying "name@2x.png", then "name.png" (a name may end in ".png" or
    // ".jpg"). Cached. A missing file gives missing(name).
    static ImagePtr named(const std::string& name);
    // Decodes PNG or JPEG bytes; nullptr for anything else, corrupt data or a
    // PNG beyond kLargestPicturePixels. What the pixels do not depend on is
    // not worked on: a PNG's texts, ICC profile and other ancillary chunks
    // are passed over uninflated; a JPEG of more scans than encoders write
    // (a few dozen) is refused at the first scan past them.
    static ImagePtr fromData(const std::string& bytes, double scale = 1);
    // The size in pixels that the header of PNG or JPEG bytes gives, read
    // without decoding the picture; false for anything else or a header the
    // library rejects.
    static bool pixelSizeOf(const std::string& bytes, int& pixelWidth, int& pixelHeight);
    // The same with what decoding and encoding the picture again hold (PictureHeader).
    static bool readHeader(const std::string& bytes, PictureHeader& header);
    // Reads a PNG or JPEG file; "@2x"/"@3x" before the extension sets the scale.
    // The picture is named after the file (without folder, scale and extension).
    // A PNG whose data turns out corrupt past its header draws nothing.
    static ImagePtr fromFile(const std::string& path);
    // The same, no larger than fits `points` (its proportions kept, never
    // enlarged): a JPEG is decoded straight at a smaller size where it can be.
    static ImagePtr fromFileFitting(const std::string& path, Size points);
    // Premultiplied ARGB32 pixels, pixelWidth * pixelHeight words.
    static ImagePtr fromPixels(int pixelWidth, int pixelHeight, std::vector<uint32_t> pixels, double scale = 1);
    static ImagePtr fromPixels(int pixelWidth, int pixelHeight, PixelBuffer pixels, double scale = 1);
    static ImagePtr solid(Color color, Size points, double scale = 2);
    // The stand-in for a picture that could not be found.
    static ImagePtr placeholder(const std::string& name, Size points = {30, 30});
    // A picture that is not there: no pixels (it draws nothing and has no
    // size), keeps the name and counts as a placeholder. The first use of
    // each name logs one line.
    static ImagePtr missing(const std::string& name);
    static void clearNamedCache();

    Image(int pixelWidth, int pixelHeight, std::vector<uint32_t> pixels, double scale);
    Image(int pixelWidth, int pixelHeight, PixelBuffer pixels, double scale);

    // Size in points.
    Size size() const { return {pixelWidth_ / scale_, pixelHeight_ / scale_}; }
    double scale() const { return scale_; }
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    const PixelBuffer& pixels() const;
    // Straight colour of a pixel (pixel coordinates); clear outside.
    Color pixelAt(int x, int y) const;
    std::size_t bytesSize() const { return static_cast<std::size_t>(pixelWidth_) * pixelHeight_ * sizeof(uint32_t); }

    const std::string& name() const { return name_; }
    bool isPlaceholder() const { return placeholder_; }

    // Encoders; quality 0..1. Empty text on failure.
    std::string jpegData(double quality) const;
    std::string pngData() const;

    ImagePtr scaledToSize(Size points) const;
    // A copy drawn into a transparent bitmap clipped to rounded corners.
    ImagePtr withRoundedCorners(double radius) const;
    // A stretchable copy: the caps keep their size, the middle stretches.
    ImagePtr resizableImage(EdgeInsets capInsets) const;
    bool isResizable() const { return resizable_; }
    EdgeInsets capInsets() const { return capInsets_; }
    ImagePtr withRenderingMode(RenderingMode mode) const;
    RenderingMode renderingMode() const { return renderingMode_; }

private:
    struct Pixels;
    Image(int pixelWidth, int pixelHeight, std::shared_ptr<Pixels> pixels, double scale);
    static ImagePtr decodedOnFirstUse(std::string png, double scale);

    int pixelWidth_ = 0;
    int pixelHeight_ = 0;
    double scale_ = 1;
    std::shared_ptr<Pixels> pixels_;
    std::string name_;
    bool placeholder_ = false;
    bool resizable_ = false;
    EdgeInsets capInsets_;
    RenderingMode renderingMode_ = RenderingMode::Automatic;
};

}  // namespace platform
