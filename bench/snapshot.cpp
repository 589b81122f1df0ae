// A snapshot of a screen: our PNG encoder against bare libpng encoding the same
// surface at compression level 1 without row filters.
#include <benchmark/benchmark.h>
#include <png.h>

#include <string>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"

namespace {

using namespace platform;

// A screen-like picture: a bar, rows of text and a few rounded shapes on white.
Canvas& screen()
{
    // The canvas is drawn once, on the first call, and kept for the whole run, so both benchmarks
    // encode exactly the same pixels and the drawing is never timed.
    static Canvas* canvas = [] {
        auto* c = new Canvas({375, 667}, 2);
        c->fillRect(Rect(0, 0, 375, 667), Color::white());
        c->fillRect(Rect(0, 0, 375, 64), Color::rgb(250, 80, 120));
        for (int row = 0; row < 11; ++row) {
            // Rows are 54 points apart below the 64-point bar: row 0 starts at y 64 and row 10 at
            // y 604, under the rounded button drawn last at y 600.
            double y = 64 + row * 54;
            // The red part wraps at 255: row 9 gives 270 % 255 = 15.
            c->fillEllipse(Rect(12, y + 7, 40, 40), Color::rgb(30 * row % 255, 120, 200));
            c->drawText("第" + std::to_string(row) + "条 今天天气不错，我们一起去看电影吧", Rect(60, y + 8, 300, 20),
                        Font::systemFont(15), Color::black());
            c->drawText("十分钟前", Rect(60, y + 30, 200, 16), Font::systemFont(12), Color::rgb(150, 150, 150));
            c->fillRect(Rect(0, y + 53.5, 375, 0.5), Color::rgb(220, 220, 220));
        }
        c->fillRoundedRect(Rect(20, 600, 335, 44), 22, Color::rgb(250, 80, 120, 0.9));
        return c;
    }();
    return *canvas;
}

void BM_SnapshotPng(benchmark::State& state)
{
    Canvas& canvas = screen();
    size_t bytes = 0;
    for (auto _ : state) {
        // The whole canvas is encoded again on every iteration; the size of the last result
        // becomes the "bytes" counter, so it can be set beside the bare libpng size.
        std::string png = canvas.pngData();
        bytes = png.size();
        benchmark::DoNotOptimize(png);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SnapshotPng)->Unit(benchmark::kMillisecond);

// libpng hands each piece of encoded output here in order; the io pointer is the std::string
// passed to png_set_write_fn, so the pieces are appended to it.
void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// The floor: libpng at level 1, no filters, RGB rows converted from the same pixels.
void BM_BareLibpngLevel1(benchmark::State& state)
{
    // The image is taken once, outside the loop, so only the row conversion and the encoding are
    // timed.
    ImagePtr image = screen().makeImage();
    const int width = image->pixelWidth();
    const int height = image->pixelHeight();
    std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
    size_t bytes = 0;
    for (auto _ : state) {
        std::string out;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // libpng jumps back here on an error; the run is then marked as failed and the loop is
        // left.
        if (setjmp(png_jmpbuf(png))) {
            state.SkipWithError("libpng failed");
            break;
        }
        png_set_write_fn(png, &out, appendBytes, nullptr);
        png_set_compression_level(png, 1);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        // The output is 8-bit RGB with no alpha, so the conversion below drops each pixel's top
        // byte: 0xFFFA5078 gives the bytes FA, 50, 78.
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        const uint32_t* pixels = image->pixels().data();
        for (int y = 0; y < height; ++y) {
            unsigned char* out3 = row.data();
            for (int x = 0; x < width; ++x) {
                // The index is computed in size_t, so the product y * width cannot overflow int.
                uint32_t p = pixels[static_cast<size_t>(y) * width + x];
                *out3++ = static_cast<unsigned char>(p >> 16);
                *out3++ = static_cast<unsigned char>(p >> 8);
                *out3++ = static_cast<unsigned char>(p);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, info);
        // Both structs are freed on every iteration, so each encode starts from fresh libpng
        // state.
        png_destroy_write_struct(&png, &info);
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BareLibpngLevel1)->Unit(benchmark::kMillisecond);

}  // namespace
