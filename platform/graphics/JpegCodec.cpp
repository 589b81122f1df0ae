#include "platform/graphics/JpegCodec.h"

#include <csetjmp>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <new>

#include <jpeglib.h>

#include "platform/graphics/ErrorJump.h"

namespace platform::jpeg_codec {

namespace {

void onError(j_common_ptr info);
void onMessage(j_common_ptr, int);

// libjpeg's errors jump back to where the caller set `jump`.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;

    jpeg_error_mgr* handlers()
    {
        jpeg_std_error(&base);
        base.error_exit = onError;
        base.emit_message = onMessage;
        return &base;
    }
};

void onError(j_common_ptr info)
{
    ErrorManager* manager = reinterpret_cast<ErrorManager*>(info->err);
    std::longjmp(manager->jump, 1);
}

void onMessage(j_common_ptr, int)
{
    // Warnings (a truncated file, for one) are not fatal and not printed.
}

// Called by libjpeg as it reads each row of each scan (and each marker
// between them): a file past kLargestScanCount scans ends there, as an error.
void onProgress(j_common_ptr common)
{
    if (reinterpret_cast<j_decompress_ptr>(common)->input_scan_number > kLargestScanCount) {
        common->err->error_exit(common);
    }
}

// The size libjpeg gives a picture decoded at `eighths` of it.
unsigned long long scaledSide(unsigned int side, int eighths)
{
    return (static_cast<unsigned long long>(side) * eighths + 7) / 8;
}

// The most eighths (up to `wanted`) at which the picture has no more pixels
// than allowed; 0 for a side beyond the longest (refused as corrupt) and when
// even one eighth has too many.
int fittingEighths(unsigned int width, unsigned int height, int wanted)
{
    if (width == 0 || height == 0 || width > kLargestPictureSide || height > kLargestPictureSide) {
        return 0;
    }
    for (int eighths = std::clamp(wanted, 1, 8); eighths >= 1; --eighths) {
        if (scaledSide(width, eighths) * scaledSide(height, eighths) <= kLargestPicturePixels) {
            return eighths;
        }
    }
    return 0;
}

uint64_t roundedUp(uint64_t value, uint64_t step)
{
    return (value + step - 1) / step * step;
}

// What decoding the picture whose header `info` read holds at `eighths`:
// its pixels, the strips and, when it has several scans, the coefficients of
// the whole picture, as libjpeg's coefficient controller sizes them.
uint64_t decodingBytes(j_decompress_ptr info, int eighths)
{
    uint64_t bytes = kDecoderFixedBytes + kDecoderBytesPerColumn * info->image_width +
                     scaledSide(info->image_width, eighths) * scaledSide(info->image_height, eighths) * 4;
    if (jpeg_has_multiple_scans(info)) {
        for (int c = 0; c < info->num_components; ++c) {
            const jpeg_component_info& component = info->comp_info[c];
            bytes += roundedUp(component.width_in_blocks, component.h_samp_factor) *
                     roundedUp(component.height_in_blocks, component.v_samp_factor) * sizeof(JBLOCK);
        }
    }
    return bytes;
}

}  // namespace

bool readHeader(const unsigned char* data, size_t size, Header* header, int eighths)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = errors.handlers();
    bool read = false;
    auto work = [&] {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
        read = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK && info.image_width > 0 && info.image_height > 0;
        if (read) {
            header->width = static_cast<int>(info.image_width);
            header->height = static_cast<int>(info.image_height);
            const int fitting = fittingEighths(info.image_width, info.image_height, eighths);
            header->decodingBytes = decodingBytes(&info, fitting > 0 ? fitting : 1);
        }
    };
    const bool finished = error_jump::guarded(errors.jump, work);
    jpeg_destroy_decompress(&info);
    return finished && read;
}

bool decode(const unsigned char* data, size_t size, PixelBuffer& pixels, int* width, int* height, int eighths,
            int* usedEighths)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = errors.handlers();
    jpeg_progress_mgr progress{};
    progress.progress_monitor = onProgress;
    bool decoded = false;
    int scale = eighths >= 1 && eighths < 8 ? eighths : 8;
    auto work = [&] {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
        if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
            return;
        }
        info.out_color_space = JCS_EXT_BGRA;
        scale = fittingEighths(info.image_width, info.image_height, scale);
        if (scale == 0) {
            return;
        }
        if (scale < 8) {
            info.scale_num = static_cast<unsigned int>(scale);
            info.scale_denom = 8;
        }
        // Beyond this libjpeg stops with an error (it has no backing store)
        // instead of allocating whole-picture buffers of any size.
        info.mem->max_memory_to_use = kLargestDecoderMemory;
        info.progress = &progress;
        jpeg_start_decompress(&info);
        const size_t stride = static_cast<size_t>(info.output_width) * 4;
        bool sized = info.output_width > 0 && info.output_height > 0 && info.output_width <= kLargestPictureSide &&
                     info.output_height <= kLargestPictureSide &&
                     static_cast<uint64_t>(info.output_width) * info.output_height <= kLargestPicturePixels &&
                     info.output_components == 4;
        if (sized) {
            try {
                pixels.resize(static_cast<size_t>(info.output_width) * info.output_height);
            } catch (const std::bad_alloc&) {
                sized = false;
            }
        }
        if (!sized) {
            return;
        }
        unsigned char* rows = reinterpret_cast<unsigned char*>(pixels.data());
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = rows + stride * info.output_scanline;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        decoded = true;
    };
    const bool finished = error_jump::guarded(errors.jump, work);
    jpeg_destroy_decompress(&info);
    if (!finished || !decoded) {
        return false;
    }
    *width = static_cast<int>(info.output_width);
    *height = static_cast<int>(info.output_height);
    if (usedEighths) {
        *usedEighths = scale;
    }
    return true;
}

bool encode(const unsigned char* pixels, int width, int height, int stride, int quality, unsigned char** output,
            unsigned long* outputSize)
{
    jpeg_compress_struct info;
    ErrorManager errors;
    *output = nullptr;
    *outputSize = 0;
    info.err = errors.handlers();
    auto work = [&] {
        jpeg_create_compress(&info);
        jpeg_mem_dest(&info, output, outputSize);
        info.image_width = static_cast<JDIMENSION>(width);
        info.image_height = static_cast<JDIMENSION>(height);
        info.input_components = 4;
        info.in_color_space = JCS_EXT_BGRX;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, quality, TRUE);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = const_cast<unsigned char*>(pixels) + static_cast<size_t>(stride) * info.next_scanline;
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
    };
    const bool finished = error_jump::guarded(errors.jump, work);
    jpeg_destroy_compress(&info);
    if (!finished) {
        std::free(*output);
        *output = nullptr;
        *outputSize = 0;
        return false;
    }
    return true;
}

}  // namespace platform::jpeg_codec
