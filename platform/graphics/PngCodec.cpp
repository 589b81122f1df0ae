#include "platform/graphics/PngCodec.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/graphics/ErrorJump.h"
#include "platform/graphics/PictureBounds.h"

namespace platform::png_codec {

namespace {

// The signature (8 bytes) and the IHDR chunk (length, type, 13 bytes, CRC).
constexpr size_t kHeaderBytes = 8 + 4 + 4 + 13 + 4;

// The bytes libpng reads, up to `end`; asking for more ends the reading.
struct Source {
    const unsigned char* data = nullptr;
    size_t end = 0;
    size_t offset = 0;
    bool pastEnd = false;  // it asked for bytes past `end`
};

void readSource(png_structp png, png_bytep out, size_t length)
{
    Source& source = *static_cast<Source*>(png_get_io_ptr(png));
    if (length > source.end - source.offset) {
        source.pastEnd = true;
        png_error(png, "read past the end");
    }
    std::memcpy(out, source.data + source.offset, length);
    source.offset += length;
}

[[noreturn]] void onError(png_structp png, png_const_charp)
{
    std::longjmp(*static_cast<std::jmp_buf*>(png_get_error_ptr(png)), 1);
}

void onWarning(png_structp, png_const_charp)
{
    // Warnings (a damaged ancillary chunk, for one) are not fatal and not printed.
}

// A reader of `source` whose errors jump to `jump`; nullptr when libpng has no memory for it.
png_structp makeReader(std::jmp_buf& jump, Source& source)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &jump, onError, onWarning);
    if (png) {
        png_set_read_fn(png, &source, readSource);
    }
    return png;
}

// What the decoder reads of a picture: the chunks its pixels depend on, as
// libpng's simplified reading takes them but for the ICC profile (which it
// reads only to check it); each chunk and the picture within bounds.
void boundReading(png_structp png)
{
    png_set_benign_errors(png, 1);
    png_set_user_limits(png, kLargestPictureSide, kLargestPictureSide);
    png_set_chunk_malloc_max(png, kLargestPngChunk);
    png_set_chunk_cache_max(png, kPngChunkCache);
    // Every ancillary chunk libpng knows, and every unknown one, passed over unread...
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    // ...but for those the pixels' conversion reads (the transparency chunk is never passed over).
    static const png_byte kRead[] = {'b', 'K',  'G', 'D', '\0', 'c', 'H',  'R', 'M', '\0', 'g', 'A', 'M',
                                     'A', '\0', 's', 'B', 'I',  'T', '\0', 's', 'R', 'G',  'B', '\0'};
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, kRead, sizeof kRead / 5);
}

// Sets the conversion to 8-bit B, G, R, A as the simplified reading sets it;
// whether the picture has alpha of its own.
bool convertToBgra(png_structp png, png_infop info)
{
    const png_byte colorType = png_get_color_type(png, info);
    const bool sixteenBits = png_get_bit_depth(png, info) == 16;
    const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_set_expand(png);
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0) {
        png_set_gray_to_rgb(png);
    }
    // A file without gamma of its own: 16-bit samples are linear, 8-bit ones sRGB.
    png_set_alpha_mode_fixed(png, PNG_ALPHA_PNG, sixteenBits ? PNG_GAMMA_LINEAR : PNG_DEFAULT_sRGB);
    if (sixteenBits) {
        png_set_scale_16(png);
    }
    if (!alpha) {
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    }
    png_set_alpha_mode_fixed(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
    png_set_bgr(png);
    return alpha;
}

}  // namespace

bool sizeTaken(uint32_t width, uint32_t height)
{
    return width > 0 && height > 0 && width <= kLargestPictureSide && height <= kLargestPictureSide &&
           static_cast<uint64_t>(width) * height <= kLargestPicturePixels;
}

bool readSize(const unsigned char* data, size_t size, uint32_t* width, uint32_t* height)
{
    Source source{data, std::min(size, kHeaderBytes)};
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::jmp_buf jump;
    auto work = [&] {
        png = makeReader(jump, source);
        info = png ? png_create_info_struct(png) : nullptr;
        if (info) {
            // Handles the signature and IHDR (its CRC and values checked),
            // then asks for the next chunk: past the header, which ends it.
            png_read_info(png, info);
        }
    };
    error_jump::guarded(jump, work);
    const bool read =
        source.pastEnd && info && png_get_image_width(png, info) > 0 && png_get_image_height(png, info) > 0;
    if (read) {
        *width = png_get_image_width(png, info);
        *height = png_get_image_height(png, info);
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return read;
}

bool decode(const unsigned char* data, size_t size, PixelBuffer& pixels, uint32_t* width, uint32_t* height,
            bool* hasAlpha)
{
    if (!readSize(data, size, width, height) || !sizeTaken(*width, *height)) {
        return false;
    }
    Source source{data, size};
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::jmp_buf jump;
    bool decoded = false;
    auto work = [&] {
        png = makeReader(jump, source);
        info = png ? png_create_info_struct(png) : nullptr;
        if (!info) {
            return;
        }
        boundReading(png);
        png_read_info(png, info);
        *hasAlpha = convertToBgra(png, info);
        int passes = png_set_interlace_handling(png);
        png_read_update_info(png, info);
        const size_t stride = static_cast<size_t>(*width) * 4;
        if (png_get_image_width(png, info) != *width || png_get_image_height(png, info) != *height ||
            png_get_rowbytes(png, info) != stride) {
            return;
        }
        try {
            pixels.resize(static_cast<size_t>(*width) * *height);
        } catch (const std::bad_alloc&) {
            return;
        }
        auto* rows = reinterpret_cast<png_bytep>(pixels.data());
        while (passes-- > 0) {
            for (uint32_t y = 0; y < *height; ++y) {
                png_read_row(png, rows + stride * y, nullptr);
            }
        }
        decoded = true;
    };
    const bool finished = error_jump::guarded(jump, work);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return finished && decoded;
}

uint64_t decoderBytes(uint32_t width)
{
    // Two rows of the widest samples (16-bit RGBA) and their filtering, and the inflater's window.
    return kDecoderFixedBytes + 4 * 8 * static_cast<uint64_t>(width);
}

}  // namespace platform::png_codec
