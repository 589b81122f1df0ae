/*
 * Draws into a Cairo ARGB32 image surface whose pixel size is the point size times the scale, with
 * the context pre-scaled so that callers work in points. Path only records operations, which
 * applyPath replays into the context when a fill, stroke or clip needs them. A canvas-wide alpha_
 * multiplies every colour set through setSource and every image paint; save, transparency layers
 * and drawWithShadow push it on alphaStack_ and restore it afterwards. Text is laid out by
 * text_engine and drawn line by line through Pango, and the finished pixels leave as PNG bytes, a
 * file, an Image or a single colour.
 */
#include "platform/graphics/Canvas.h"

#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/graphics/ImageSurface.h"
#include "platform/graphics/TextEngine.h"

namespace platform {

namespace {

// Carries the output string into libpng's write callback and the last error message out of its
// error callback.
struct PngSink {
    std::string* out;
    const char* error = nullptr;
};

void pngWrite(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<PngSink*>(png_get_io_ptr(png))->out->append(reinterpret_cast<const char*>(data), length);
}

void pngFlush(png_structp) {}

void pngError(png_structp png, png_const_charp message)
{
    static_cast<PngSink*>(png_get_error_ptr(png))->error = message;
    // libpng requires its error callback not to return; the jump goes back to the setjmp in
    // encodePng.
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// Encodes premultiplied BGRA rows as cairo's own writer lays them out (RGB when
// every pixel is opaque, else straight RGBA), at compression level 1 without
// row filters: the same pixels, several times faster. `row` holds one output row.
// No objects with destructors live here: libpng leaves by longjmp on errors.
bool encodePng(const unsigned char* data, int width, int height, int stride, bool opaque, unsigned char* row,
               PngSink* sink)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, pngError, pngWarning);
    if (!png) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Every later libpng failure lands here; the structs are freed, and the partly written bytes
    // stay in the sink, which pngData then discards.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, sink, pngWrite, pngFlush);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        // Cairo stores each ARGB32 pixel as a native-endian 32-bit word, so alpha is the top byte
        // whatever the byte order.
        const uint32_t* in = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        unsigned char* out = row;
        for (int x = 0; x < width; ++x) {
            const uint32_t pixel = in[x];
            const uint32_t a = pixel >> 24;
            uint32_t r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
            if (opaque) {
                *out++ = static_cast<unsigned char>(r);
                *out++ = static_cast<unsigned char>(g);
                *out++ = static_cast<unsigned char>(b);
                continue;
            }
            if (a == 0) {
                // A fully transparent pixel carries no colour, so its channels are written as
                // zero.
                r = g = b = 0;
            } else if (a != 255) {
                // Undoes premultiplication with rounding: alpha 128 and a stored red of 64 give
                // (64·255 + 64) / 128 = 128.
                r = (r * 255 + a / 2) / a;
                g = (g * 255 + a / 2) / a;
                b = (b * 255 + a / 2) / a;
            }
            *out++ = static_cast<unsigned char>(r);
            *out++ = static_cast<unsigned char>(g);
            *out++ = static_cast<unsigned char>(b);
            *out++ = static_cast<unsigned char>(a);
        }
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

void roundedRectPath(cairo_t* cr, const Rect& r, double radius)
{
    double x = r.minX(), y = r.minY(), w = std::abs(r.width()), h = std::abs(r.height());
    // The radius is at most half the shorter side: a 10 by 4 rectangle with radius 5 gets corners
    // of radius 2.
    double rad = std::clamp(radius, 0.0, std::min(w, h) / 2);
    if (rad <= 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    cairo_new_sub_path(cr);
    // The arcs run from the top-right corner clockwise on screen, and each cairo_arc joins its
    // start to the previous arc's end with a straight edge.
    cairo_arc(cr, x + w - rad, y + rad, rad, -M_PI / 2, 0);
    cairo_arc(cr, x + w - rad, y + h - rad, rad, 0, M_PI / 2);
    cairo_arc(cr, x + rad, y + h - rad, rad, M_PI / 2, M_PI);
    cairo_arc(cr, x + rad, y + rad, rad, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void ellipsePath(cairo_t* cr, const Rect& r)
{
    double w = std::abs(r.width()), h = std::abs(r.height());
    if (w <= 0 || h <= 0) {
        return;
    }
    // The scaling turns a unit circle into the ellipse; the path keeps that shape after the
    // restore, while a line width set later is not scaled with it.
    cairo_save(cr);
    cairo_translate(cr, r.midX(), r.midY());
    cairo_scale(cr, w / 2, h / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    cairo_restore(cr);
}

}  // namespace

// ScaleToFill and Redraw fill the bounds, and the aspect modes scale the image uniformly and
// centre it. Every other mode keeps the image's natural size, centred first and then moved to the
// side chosen in the second switch.
Rect contentRect(ContentMode mode, Size imageSize, const Rect& bounds)
{
    double iw = imageSize.width, ih = imageSize.height;
    double bw = bounds.width(), bh = bounds.height();
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
        return bounds;
    case ContentMode::AspectFit:
    case ContentMode::AspectFill: {
        if (iw <= 0 || ih <= 0) {
            return bounds;
        }
        // For a 200 by 100 image in 100 by 100 bounds, AspectFit takes 0.5 and gives 100 by 50 at
        // y + 25; AspectFill takes 1 and gives 200 by 100 at x - 50, overflowing both sides.
        double s = mode == ContentMode::AspectFit ? std::min(bw / iw, bh / ih) : std::max(bw / iw, bh / ih);
        double w = iw * s, h = ih * s;
        return Rect(bounds.x() + (bw - w) / 2, bounds.y() + (bh - h) / 2, w, h);
    }
    default:
        break;
    }
    // Modes not listed below keep the centred position on both axes.
    double x = bounds.x() + (bw - iw) / 2;
    double y = bounds.y() + (bh - ih) / 2;
    switch (mode) {
    case ContentMode::Top:
        y = bounds.y();
        break;
    case ContentMode::Bottom:
        y = bounds.maxY() - ih;
        break;
    case ContentMode::Left:
        x = bounds.x();
        break;
    case ContentMode::Right:
        x = bounds.maxX() - iw;
        break;
    case ContentMode::TopLeft:
        x = bounds.x();
        y = bounds.y();
        break;
    case ContentMode::TopRight:
        x = bounds.maxX() - iw;
        y = bounds.y();
        break;
    case ContentMode::BottomLeft:
        x = bounds.x();
        y = bounds.maxY() - ih;
        break;
    case ContentMode::BottomRight:
        x = bounds.maxX() - iw;
        y = bounds.maxY() - ih;
        break;
    default:
        break;
    }
    return Rect(x, y, iw, ih);
}

// Path

Path& Path::moveTo(Point p)
{
    ops_.push_back({Op::Move, {p.x, p.y}});
    return *this;
}

Path& Path::lineTo(Point p)
{
    ops_.push_back({Op::Line, {p.x, p.y}});
    return *this;
}

Path& Path::curveTo(Point c1, Point c2, Point end)
{
    ops_.push_back({Op::Curve, {c1.x, c1.y, c2.x, c2.y, end.x, end.y}});
    return *this;
}

Path& Path::arc(Point centre, double radius, double startAngle, double endAngle, bool clockwise)
{
    // Clockwise maps to cairo_arc, whose angles increase downwards on screen because y grows
    // downwards.
    ops_.push_back({clockwise ? Op::Arc : Op::ArcNegative, {centre.x, centre.y, radius, startAngle, endAngle}});
    return *this;
}

Path& Path::close()
{
    ops_.push_back({Op::Close, {}});
    return *this;
}

Path& Path::addRect(const Rect& r)
{
    return moveTo({r.minX(), r.minY()})
        .lineTo({r.maxX(), r.minY()})
        .lineTo({r.maxX(), r.maxY()})
        .lineTo({r.minX(), r.maxY()})
        .close();
}

Path& Path::addRoundedRect(const Rect& r, double radius)
{
    double rad = std::clamp(radius, 0.0, std::min(std::abs(r.width()), std::abs(r.height())) / 2);
    if (rad <= 0) {
        return addRect(r);
    }
    double x = r.minX(), y = r.minY(), w = std::abs(r.width()), h = std::abs(r.height());
    // The start point lies on the top edge; each arc is joined to the previous one by a straight
    // line, and these joins form the straight edges.
    moveTo({x + rad, y});
    arc({x + w - rad, y + rad}, rad, -M_PI / 2, 0);
    arc({x + w - rad, y + h - rad}, rad, 0, M_PI / 2);
    arc({x + rad, y + h - rad}, rad, M_PI / 2, M_PI);
    arc({x + rad, y + rad}, rad, M_PI, 3 * M_PI / 2);
    return close();
}

Path& Path::addEllipse(const Rect& r)
{
    // Four cubic quarters.
    const double k = 0.5522847498;
    double cx = r.midX(), cy = r.midY(), rx = std::abs(r.width()) / 2, ry = std::abs(r.height()) / 2;
    moveTo({cx + rx, cy});
    curveTo({cx + rx, cy + k * ry}, {cx + k * rx, cy + ry}, {cx, cy + ry});
    curveTo({cx - k * rx, cy + ry}, {cx - rx, cy + k * ry}, {cx - rx, cy});
    curveTo({cx - rx, cy - k * ry}, {cx - k * rx, cy - ry}, {cx, cy - ry});
    curveTo({cx + k * rx, cy - ry}, {cx + rx, cy - k * ry}, {cx + rx, cy});
    return close();
}

// Canvas

Canvas::Canvas(Size points, double scale) : size_(points), scale_(scale > 0 ? scale : 1)
{
    // The small subtraction stops a product such as 375 × 2 that lands a hair above a whole number
    // from gaining an extra pixel; at least one pixel is kept, so Cairo always gets a surface of
    // real size.
    int width = std::max(1, static_cast<int>(std::ceil(points.width * scale_ - 1e-9)));
    int height = std::max(1, static_cast<int>(std::ceil(points.height * scale_ - 1e-9)));
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cr_ = cairo_create(surface_);
    // Scaling the context once lets every drawing call work in points.
    cairo_scale(cr_, scale_, scale_);
}

Canvas::~Canvas()
{
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void Canvas::save()
{
    cairo_save(cr_);
    alphaStack_.push_back(alpha_);
}

void Canvas::restore()
{
    // A restore without a matching save is ignored, which also keeps Cairo's save stack from being
    // popped too far.
    if (alphaStack_.empty()) {
        return;
    }
    cairo_restore(cr_);
    alpha_ = alphaStack_.back();
    alphaStack_.pop_back();
}

void Canvas::translate(double dx, double dy)
{
    cairo_translate(cr_, dx, dy);
}

void Canvas::scaleBy(double sx, double sy)
{
    if (sx == 0 || sy == 0) {
        // A zero scale would make the matrix singular, which puts the Cairo context into an error
        // state; clipping everything away draws nothing instead.
        clipAway();
        return;
    }
    cairo_scale(cr_, sx, sy);
}

void Canvas::rotate(double radians)
{
    cairo_rotate(cr_, radians);
}

void Canvas::concat(const AffineTransform& t)
{
    if (t.a * t.d - t.b * t.c == 0) {
        clipAway();  // a flattened drawing shows nothing (Cairo would fail on the matrix)
        return;
    }
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr_, &m);
}

void Canvas::clipAway()
{
    // The empty clip lasts until the restore that matches an earlier save.
    cairo_new_path(cr_);
    cairo_rectangle(cr_, 0, 0, 0, 0);
    cairo_clip(cr_);
}

void Canvas::clipRect(const Rect& rect)
{
    cairo_rectangle(cr_, rect.minX(), rect.minY(), std::abs(rect.width()), std::abs(rect.height()));
    cairo_clip(cr_);
}

void Canvas::clipRoundedRect(const Rect& rect, double radius)
{
    roundedRectPath(cr_, rect, radius);
    cairo_clip(cr_);
}

void Canvas::clipPath(const Path& path)
{
    applyPath(path);
    cairo_clip(cr_);
}

void Canvas::setAlpha(double alpha)
{
    alpha_ = std::clamp(alpha, 0.0, 1.0);
}

double Canvas::alpha() const
{
    return alpha_;
}

void Canvas::beginTransparencyLayer(double alpha)
{
    // The layer's own alpha is combined with the current one: with alpha_ 0.5 and a layer alpha of
    // 0.8 the group is painted at 0.4. Inside the layer alpha_ starts at 1, so the content is not
    // faded twice.
    layerAlphas_.push_back(std::clamp(alpha, 0.0, 1.0) * alpha_);
    alphaStack_.push_back(alpha_);
    cairo_push_group(cr_);
    alpha_ = 1;
}

void Canvas::endTransparencyLayer()
{
    // Without a begun layer there is no group to pop.
    if (layerAlphas_.empty()) {
        return;
    }
    double alpha = layerAlphas_.back();
    layerAlphas_.pop_back();
    alpha_ = alphaStack_.back();
    alphaStack_.pop_back();
    cairo_pop_group_to_source(cr_);
    cairo_paint_with_alpha(cr_, alpha);
}

void Canvas::setSource(Color color)
{
    // Every colour drawn through here is faded by the current alpha.
    cairo_set_source_rgba(cr_, color.r, color.g, color.b, color.a * alpha_);
}

void Canvas::applyPath(const Path& path)
{
    // Starts from an empty path, so nothing left from a previous operation is filled or clipped
    // along with it.
    cairo_new_path(cr_);
    for (const Path::Op& op : path.ops_) {
        switch (op.kind) {
        case Path::Op::Move:
            cairo_move_to(cr_, op.v[0], op.v[1]);
            break;
        case Path::Op::Line:
            cairo_line_to(cr_, op.v[0], op.v[1]);
            break;
        case Path::Op::Curve:
            cairo_curve_to(cr_, op.v[0], op.v[1], op.v[2], op.v[3], op.v[4], op.v[5]);
            break;
        case Path::Op::Arc:
            cairo_arc(cr_, op.v[0], op.v[1], op.v[2], op.v[3], op.v[4]);
            break;
        case Path::Op::ArcNegative:
            cairo_arc_negative(cr_, op.v[0], op.v[1], op.v[2], op.v[3], op.v[4]);
            break;
        case Path::Op::Close:
            cairo_close_path(cr_);
            break;
        }
    }
}

void Canvas::clear(Color color)
{
    cairo_save(cr_);
    // SOURCE replaces pixels, transparency included, instead of blending over them; the current
    // alpha is not applied, but the clip still is.
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr_, color.r, color.g, color.b, color.a);
    cairo_paint(cr_);
    cairo_restore(cr_);
}

void Canvas::fillRect(const Rect& rect, Color color)
{
    if (color.a <= 0) {
        return;
    }
    cairo_new_path(cr_);
    cairo_rectangle(cr_, rect.minX(), rect.minY(), std::abs(rect.width()), std::abs(rect.height()));
    setSource(color);
    cairo_fill(cr_);
}

void Canvas::strokeRect(const Rect& rect, double width, Color color)
{
    // A radius of 0 gives square corners on both the outer and the inner outline.
    strokeRoundedRect(rect, 0, width, color);
}

void Canvas::fillRoundedRect(const Rect& rect, double radius, Color color)
{
    if (color.a <= 0) {
        return;
    }
    cairo_new_path(cr_);
    roundedRectPath(cr_, rect, radius);
    setSource(color);
    cairo_fill(cr_);
}

void Canvas::strokeRoundedRect(const Rect& rect, double radius, double width, Color color)
{
    if (color.a <= 0 || width <= 0) {
        return;
    }
    // Inside the edge: fill the ring between the outline and the outline inset by the width.
    cairo_new_path(cr_);
    roundedRectPath(cr_, rect, radius);
    // With width 1, a 10 by 10 rectangle is paired with an 8 by 8 inner one, and even-odd filling
    // paints only the ring between them. When the width swallows the whole rectangle the inner
    // path is left out and the whole shape is filled.
    Rect inner = rect.insetBy(width, width);
    if (!inner.isEmpty()) {
        roundedRectPath(cr_, inner, std::max(0.0, radius - width));
    }
    cairo_save(cr_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    setSource(color);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void Canvas::fillEllipse(const Rect& rect, Color color)
{
    if (color.a <= 0) {
        return;
    }
    cairo_new_path(cr_);
    ellipsePath(cr_, rect);
    setSource(color);
    cairo_fill(cr_);
}

void Canvas::strokeEllipse(const Rect& rect, double width, Color color)
{
    if (color.a <= 0 || width <= 0) {
        return;
    }
    cairo_new_path(cr_);
    // A stroke is centred on its path, so insetting by half the width keeps the line inside
    // `rect`.
    ellipsePath(cr_, rect.insetBy(width / 2, width / 2));
    setSource(color);
    cairo_set_line_width(cr_, width);
    cairo_stroke(cr_);
}

void Canvas::strokeLine(Point from, Point to, double width, Color color)
{
    if (color.a <= 0 || width <= 0) {
        return;
    }
    cairo_new_path(cr_);
    cairo_move_to(cr_, from.x, from.y);
    cairo_line_to(cr_, to.x, to.y);
    setSource(color);
    cairo_set_line_width(cr_, width);
    // Butt caps end the line exactly at its endpoints.
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(cr_);
}

void Canvas::fillPath(const Path& path, Color color)
{
    if (color.a <= 0 || path.empty()) {
        return;
    }
    applyPath(path);
    setSource(color);
    cairo_fill(cr_);
}

void Canvas::strokePath(const Path& path, double width, Color color)
{
    if (color.a <= 0 || width <= 0 || path.empty()) {
        return;
    }
    applyPath(path);
    setSource(color);
    cairo_set_line_width(cr_, width);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr_);
}

void Canvas::fillLinearGradient(const Rect& rect, Point start, Color from, Point end, Color to)
{
    // The gradient's points are in the current user space; both stops carry the current alpha.
    cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    cairo_pattern_add_color_stop_rgba(pattern, 0, from.r, from.g, from.b, from.a * alpha_);
    cairo_pattern_add_color_stop_rgba(pattern, 1, to.r, to.g, to.b, to.a * alpha_);
    cairo_new_path(cr_);
    cairo_rectangle(cr_, rect.minX(), rect.minY(), std::abs(rect.width()), std::abs(rect.height()));
    cairo_set_source(cr_, pattern);
    cairo_fill(cr_);
    // cairo_set_source holds its own reference, so the pattern can be destroyed right after the
    // fill.
    cairo_pattern_destroy(pattern);
}

void Canvas::drawShadow(const Rect& rect, double cornerRadius, Color color, Point offset, double blur)
{
    if (color.a <= 0) {
        return;
    }
    Rect shadow = rect.offsetBy(offset.x, offset.y);
    // One ring per device pixel of blur, between 1 and 24: blur 4 at scale 2 gives 8 rings.
    int steps = std::clamp(static_cast<int>(std::ceil(blur * scale_)), 1, 24);
    if (blur <= 0) {
        fillRoundedRect(shadow, cornerRadius, color);
        return;
    }
    // Stacked rings fading outwards approximate a Gaussian blur well enough for screenshots.
    double stepAlpha = color.a / steps;
    // Widest ring first, each at color.a / steps, so the centre, under every ring, is darkest and
    // the outer rings are fainter. With blur 4 and 8 rings, ring i widens the shadow by i / 4 on
    // each side.
    for (int i = steps; i >= 1; --i) {
        double spread = blur * i / steps;
        fillRoundedRect(shadow.insetBy(-spread / 2, -spread / 2), cornerRadius + spread / 2,
                        color.withAlpha(stepAlpha));
    }
}

namespace {

// One pass of a box blur of `radius` pixels over `count` samples `step` apart.
void boxBlurLine(unsigned char* first, int count, int step, int radius, std::vector<unsigned char>& scratch)
{
    // The line is copied first because the averages are written back into the same memory they are
    // read from.
    scratch.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        scratch[static_cast<size_t>(i)] = first[i * step];
    }
    const int window = 2 * radius + 1;
    int sum = 0;
    // Samples outside the line count as zero, so the edges fade towards transparent.
    for (int i = -radius; i <= radius; ++i) {
        sum += i >= 0 && i < count ? scratch[static_cast<size_t>(i)] : 0;
    }
    for (int i = 0; i < count; ++i) {
        // The window sum is rounded to a mean and then slides by one sample: the one leaving on
        // the left is subtracted and the one entering on the right is added.
        first[i * step] = static_cast<unsigned char>((sum + window / 2) / window);
        int leaving = i - radius;
        int entering = i + radius + 1;
        sum -= leaving >= 0 ? scratch[static_cast<size_t>(leaving)] : 0;
        sum += entering < count ? scratch[static_cast<size_t>(entering)] : 0;
    }
}

// Blurs an A8 surface in place: three box passes each way come close to a
// Gaussian whose standard deviation is half of `radius` (pixels), as a layer's
// shadow radius is taken.
void blurAlpha(cairo_surface_t* mask, double radius)
{
    double sigma = radius / 2;
    if (sigma < 0.5) {
        return;
    }
    // Three passes of a box of radius r together have variance r(r + 1), so r is the positive root
    // of r² + r = sigma²: radius 8 gives sigma 4 and r = round(3.53) = 4.
    int box = std::max(1, static_cast<int>(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    // Flushing before touching the bytes and marking them dirty afterwards keeps Cairo's view and
    // the raw memory in agreement.
    cairo_surface_flush(mask);
    unsigned char* data = cairo_image_surface_get_data(mask);
    int width = cairo_image_surface_get_width(mask);
    int height = cairo_image_surface_get_height(mask);
    int stride = cairo_image_surface_get_stride(mask);
    std::vector<unsigned char> scratch;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y) {
            boxBlurLine(data + y * stride, width, 1, box, scratch);
        }
        for (int x = 0; x < width; ++x) {
            // Columns are visited with the row stride as the step.
            boxBlurLine(data + x, height, stride, box, scratch);
        }
    }
    cairo_surface_mark_dirty(mask);
}

}  // namespace

void Canvas::drawWithShadow(const Rect& area, Color color, Point offset, double blur,
                            const std::function<void()>& content)
{
    // With no visible shadow the content is drawn directly, with no group.
    if (color.a <= 0 || alpha_ <= 0) {
        content();
        return;
    }
    alphaStack_.push_back(alpha_);
    // The content is rendered into a group at full alpha; the canvas alpha is applied once, when
    // the group is painted below.
    alpha_ = 1;
    cairo_push_group(cr_);
    content();
    cairo_pattern_t* drawn = cairo_pop_group(cr_);
    alpha_ = alphaStack_.back();
    alphaStack_.pop_back();

    // The region the shadow can reach, in device pixels.
    blur = std::max(0.0, blur);
    // The shadow reaches twice the blur, which is four sigma, past the offset area, plus a pixel.
    // The four corners are mapped to device space, so a rotated or scaled context still gets a
    // covering box.
    Rect reach = area.offsetBy(offset.x, offset.y).insetBy(-2 * blur - 1, -2 * blur - 1);
    double xs[4] = {reach.minX(), reach.maxX(), reach.minX(), reach.maxX()};
    double ys[4] = {reach.minY(), reach.minY(), reach.maxY(), reach.maxY()};
    double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(cr_, &xs[i], &ys[i]);
        left = std::min(left, xs[i]);
        right = std::max(right, xs[i]);
        top = std::min(top, ys[i]);
        bottom = std::max(bottom, ys[i]);
    }
    int x0 = std::max(0, static_cast<int>(std::floor(left)));
    int y0 = std::max(0, static_cast<int>(std::floor(top)));
    // The box is clipped to the surface, so a shadow that falls entirely off the canvas skips the
    // mask.
    int x1 = std::min(cairo_image_surface_get_width(surface_), static_cast<int>(std::ceil(right)));
    int y1 = std::min(cairo_image_surface_get_height(surface_), static_cast<int>(std::ceil(bottom)));
    if (x1 > x0 && y1 > y0) {
        cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, x1 - x0, y1 - y0);
        cairo_t* shadow = cairo_create(mask);
        // The mask's origin is the box's corner; on top of that, the canvas's own transform plus
        // the shadow offset puts the content where its shadow falls.
        cairo_translate(shadow, -x0, -y0);
        cairo_matrix_t matrix;
        cairo_get_matrix(cr_, &matrix);
        cairo_transform(shadow, &matrix);
        cairo_translate(shadow, offset.x, offset.y);
        cairo_set_source(shadow, drawn);
        // Only the content's alpha reaches an A8 surface, and that alpha is the shape the shadow
        // takes.
        cairo_paint(shadow);
        cairo_destroy(shadow);
        double blurX = blur, blurY = 0;
        // The blur is given in user units; mapping it as a distance turns it into device pixels,
        // including any scale or rotation.
        cairo_user_to_device_distance(cr_, &blurX, &blurY);
        blurAlpha(mask, std::hypot(blurX, blurY));
        cairo_save(cr_);
        // The mask is in device pixels, so it is applied with the identity matrix at the box's
        // corner; the shadow colour still carries alpha_ through setSource.
        cairo_identity_matrix(cr_);
        setSource(color);
        cairo_mask_surface(cr_, mask, x0, y0);
        cairo_restore(cr_);
        cairo_surface_destroy(mask);
    }
    // The content is painted after its shadow, so it lies on top.
    cairo_save(cr_);
    cairo_set_source(cr_, drawn);
    cairo_paint_with_alpha(cr_, alpha_);
    cairo_restore(cr_);
    cairo_pattern_destroy(drawn);
}

namespace {

// Draws the counted lines of a laid-out text with its top-left at `origin`.
void showLines(cairo_t* cr, const text_engine::Laid& laid, Point origin)
{
    PangoLayoutIter* iter = pango_layout_get_iter(laid.layout);
    int index = 0;
    do {
        // Only the first laid.lines lines are drawn, even when the layout holds more.
        if (index >= laid.lines) {
            break;
        }
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        PangoRectangle inLayout, inLine;
        pango_layout_iter_get_line_extents(iter, nullptr, &inLayout);
        pango_layout_line_get_extents(line, nullptr, &inLine);
        double baseline = pango_units_to_double(pango_layout_iter_get_baseline(iter));
        // pango_cairo_show_layout_line draws from the current point as the line's baseline start;
        // the difference of the two extents gives the line's horizontal place within the layout,
        // such as an indent from alignment.
        cairo_move_to(cr, origin.x + pango_units_to_double(inLayout.x - inLine.x), origin.y + baseline);
        pango_cairo_show_layout_line(cr, line);
        ++index;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
}

double alignmentOffset(const text_engine::Laid& laid, double width, TextAlignment alignment)
{
    // A negative width means the layout was given none, so Pango did no alignment and the offset
    // comes from the measured size: centring 80 points of text in 100 gives 10.
    if (pango_layout_get_width(laid.layout) >= 0) {
        return 0;  // Pango aligns the lines within its width
    }
    switch (alignment) {
    case TextAlignment::Center:
        return (width - laid.size.width) / 2;
    case TextAlignment::Right:
        return width - laid.size.width;
    default:
        return 0;
    }
}

text_engine::LayoutRequest drawingRequest(const Rect& rect, TextAlignment alignment, LineBreakMode mode,
                                          int numberOfLines)
{
    text_engine::LayoutRequest request;
    // Negative extents become 0, as do negative line counts; truncation is always requested for
    // drawing.
    request.width = rect.width() > 0 ? rect.width() : 0;
    request.height = rect.height() > 0 ? rect.height() : 0;
    request.mode = mode;
    request.maxLines = std::max(0, numberOfLines);
    request.alignment = alignment;
    request.truncate = true;
    return request;
}

}  // namespace

void Canvas::drawText(const std::string& text, const Rect& rect, const Font& font, Color color,
                      TextAlignment alignment, LineBreakMode mode, int numberOfLines, double lineSpacing)
{
    if (text.empty() || color.a <= 0) {
        return;
    }
    text_engine::Laid laid =
        text_engine::layoutPlain(text, font, lineSpacing, drawingRequest(rect, alignment, mode, numberOfLines));
    cairo_save(cr_);
    if (mode == LineBreakMode::Clip) {
        // The clip reaches one font size above and below the rectangle, so tall glyphs are cut
        // only at the sides.
        cairo_rectangle(cr_, rect.minX(), rect.minY() - font.size, std::abs(rect.width()),
                        std::abs(rect.height()) + 2 * font.size);
        cairo_clip(cr_);
    }
    setSource(color);
    showLines(cr_, laid, {rect.x() + alignmentOffset(laid, rect.width(), alignment), rect.y()});
    cairo_restore(cr_);
}

void Canvas::drawAttributed(const AttributedString& text, const Rect& rect, TextAlignment alignment,
                            LineBreakMode mode, int numberOfLines)
{
    if (text.empty()) {
        return;
    }
    text_engine::Laid laid =
        text_engine::layoutAttributed(text, drawingRequest(rect, alignment, mode, numberOfLines), true);
    Point origin{rect.x() + alignmentOffset(laid, rect.width(), alignment), rect.y()};
    // With alpha below 1 the whole text is drawn into a group and faded once, so overlapping
    // glyphs and pictures do not show through each other.
    bool grouped = alpha_ < 1;
    cairo_save(cr_);
    if (grouped) {
        cairo_push_group(cr_);
    }
    // Black is the source for runs that carry no colour attribute of their own.
    cairo_set_source_rgba(cr_, 0, 0, 0, 1);
    showLines(cr_, laid, origin);
    // Inline pictures sit on the baseline of their line.
    for (const text_engine::InlineImage& inlineImage : laid.images) {
        int line = 0, x = 0;
        pango_layout_index_to_line_x(laid.layout, inlineImage.byteIndex, FALSE, &line, &x);
        // Pictures on lines past the drawn ones are skipped, as are entries without an image.
        if (line >= laid.lines || !inlineImage.image) {
            continue;
        }
        PangoRectangle position;
        pango_layout_index_to_pos(laid.layout, inlineImage.byteIndex, &position);
        PangoLayoutIter* iter = pango_layout_get_iter(laid.layout);
        // Walks the iterator to the picture's line to read that line's baseline.
        for (int i = 0; i < line && pango_layout_iter_next_line(iter); ++i) {
        }
        double baseline = pango_units_to_double(pango_layout_iter_get_baseline(iter));
        pango_layout_iter_free(iter);
        double left = origin.x + pango_units_to_double(position.x);
        // The picture's left edge is the character's x position in the layout, shifted by the
        // drawing origin.
        drawImage(*inlineImage.image,
                  Rect(left, origin.y + baseline - inlineImage.size.height, inlineImage.size.width,
                       inlineImage.size.height),
                  ContentMode::ScaleToFill);
    }
    if (grouped) {
        cairo_pop_group_to_source(cr_);
        cairo_paint_with_alpha(cr_, alpha_);
    }
    cairo_restore(cr_);
}

void Canvas::drawPlaceholder(const Image& image, const Rect& rect)
{
    cairo_save(cr_);
    clipRect(rect);
    fillRect(rect, Color::rgb(221, 221, 221));
    // The outline is at most 1 point, and thinner for tiny rectangles: a placeholder 2 points high
    // gets 0.5.
    strokeRect(rect, std::min(1.0, std::min(rect.width(), rect.height()) / 4), Color::rgb(170, 170, 170));
    if (!image.name().empty() && rect.width() > 8 && rect.height() > 8) {
        // The label's font size is a quarter of the height, kept between 6 and 12: a box 40 points
        // high uses 10.
        double size = std::clamp(rect.height() / 4, 6.0, 12.0);
        Rect textRect = rect.insetBy(2, 0);
        Font font = Font::systemFont(size);
        double lineHeight = font.lineHeight();
        // One line, centred vertically on the box.
        textRect.origin.y = rect.midY() - lineHeight / 2;
        textRect.size.height = lineHeight;
        drawText(image.name(), textRect, font, Color::rgb(102, 102, 102), TextAlignment::Center,
                 LineBreakMode::TruncateMiddle, 1);
    }
    cairo_restore(cr_);
}

void Canvas::drawImage(const Image& image, const Rect& rect, ContentMode mode, std::optional<Color> tint)
{
    // An empty target or an image without pixels draws nothing.
    if (rect.isEmpty() || image.pixelWidth() == 0 || image.pixelHeight() == 0) {
        return;
    }
    Rect target = contentRect(mode, image.size(), rect);
    if (image.isPlaceholder()) {
        // A placeholder image is drawn as a labelled grey box in the fitted rectangle.
        drawPlaceholder(image, target);
        return;
    }
    // The surface from surfaceOf is released at the end of this method.
    cairo_surface_t* source = surfaceOf(image);
    // A tint applies only to template images: the tint colour is painted through the image's
    // alpha.
    bool tinted = tint && image.renderingMode() == RenderingMode::AlwaysTemplate;
    bool whole = !image.isResizable();
    // Draws the pixel rectangle `from` (pixels) of the picture into `to` (points). A
    // part is copied out first so that smoothing at its edges never reaches its neighbours.
    auto patch = [&](double fx, double fy, double fw, double fh, const Rect& to) {
        int px = static_cast<int>(std::lround(fx)), py = static_cast<int>(std::lround(fy));
        int pw = static_cast<int>(std::lround(fw)), ph = static_cast<int>(std::lround(fh));
        if (pw <= 0 || ph <= 0 || to.width() <= 0 || to.height() <= 0) {
            return;
        }
        // For a whole image the shared surface is used as is; only the parts of a nine-patch pay
        // for a copy.
        cairo_surface_t* part = source;
        if (!whole) {
            part = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
            cairo_surface_flush(part);
            unsigned char* data = cairo_image_surface_get_data(part);
            int stride = cairo_image_surface_get_stride(part);
            for (int row = 0; row < ph; ++row) {
                // Rows are copied from the image's pixel buffer, which has no padding, into the
                // part's padded rows, four bytes per pixel.
                std::memcpy(data + static_cast<size_t>(row) * stride,
                            image.pixels().data() + static_cast<size_t>(py + row) * image.pixelWidth() + px,
                            static_cast<size_t>(pw) * 4);
            }
            cairo_surface_mark_dirty(part);
        }
        cairo_save(cr_);
        cairo_new_path(cr_);
        cairo_rectangle(cr_, to.x(), to.y(), to.width(), to.height());
        if (!whole) {
            // Neighbouring parts meet on whole pixels: each pixel is drawn by
            // the one part whose rectangle holds its centre, so no seam shows
            // where two parts' soft edges would overlap.
            cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
        }
        cairo_clip(cr_);
        // The clip is already set, so switching antialiasing back affects only the painting that
        // follows.
        cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
        cairo_translate(cr_, to.x(), to.y());
        // The source is stretched so that the part's pw by ph pixels fill the target rectangle.
        cairo_scale(cr_, to.width() / pw, to.height() / ph);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(part);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        if (tinted) {
            cairo_set_source_rgba(cr_, tint->r, tint->g, tint->b, tint->a * alpha_);
            cairo_mask(cr_, pattern);
        } else {
            cairo_set_source(cr_, pattern);
            cairo_paint_with_alpha(cr_, alpha_);
        }
        cairo_pattern_destroy(pattern);
        cairo_restore(cr_);
        if (part != source) {
            cairo_surface_destroy(part);
        }
    };
    double pw = image.pixelWidth(), ph = image.pixelHeight(), s = image.scale();
    if (!image.isResizable()) {
        patch(0, 0, pw, ph, target);
    } else {
        // Nine patches: the caps keep their size, the middle stretches.
        EdgeInsets caps = image.capInsets();
        // The caps keep their size while both fit; in a smaller target they
        // share it in their proportion.
        auto fitCaps = [](double first, double second, double extent, double& a, double& b) {
            first = std::max(0.0, first);
            second = std::max(0.0, second);
            double sum = first + second;
            // Caps that do not fit share the extent in proportion: left 10 and right 30 in a width
            // of 20 shrink by 0.5 to 5 and 15.
            double shrink = sum > extent && sum > 0 ? std::max(0.0, extent) / sum : 1;
            a = first * shrink;
            b = second * shrink;
        };
        double left, right, top, bottom;
        fitCaps(caps.left, caps.right, target.width(), left, right);
        fitCaps(caps.top, caps.bottom, target.height(), top, bottom);
        // Source boundaries in pixels: caps are in points, so they are multiplied by the image
        // scale and clamped to the image, and the middle never gets a negative size.
        double xs[4] = {0, std::clamp(caps.left * s, 0.0, pw), std::clamp(pw - caps.right * s, 0.0, pw), pw};
        double ys[4] = {0, std::clamp(caps.top * s, 0.0, ph), std::clamp(ph - caps.bottom * s, 0.0, ph), ph};
        xs[2] = std::max(xs[2], xs[1]);
        ys[2] = std::max(ys[2], ys[1]);
        double tx[4] = {target.x(), target.x() + left, target.maxX() - right, target.maxX()};
        double ty[4] = {target.y(), target.y() + top, target.maxY() - bottom, target.maxY()};
        // Where two patches meet falls on a whole device pixel: a seam between
        // them partly covered by each would let the background show through.
        for (int i = 1; i < 3; ++i) {
            double x = tx[i], y = target.y();
            cairo_user_to_device(cr_, &x, &y);
            // Snapped to the nearest device pixel and mapped back: at scale 2, a boundary at 10.3
            // points lands on pixel 21 and becomes 10.5.
            x = std::round(x);
            cairo_device_to_user(cr_, &x, &y);
            tx[i] = std::clamp(x, tx[0], tx[3]);
            x = target.x();
            y = ty[i];
            cairo_user_to_device(cr_, &x, &y);
            y = std::round(y);
            cairo_device_to_user(cr_, &x, &y);
            ty[i] = std::clamp(y, ty[0], ty[3]);
        }
        // Snapping may push the two inner boundaries past each other, so the middle column and row
        // are kept at zero size or more.
        tx[2] = std::max(tx[2], tx[1]);
        ty[2] = std::max(ty[2], ty[1]);
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                // Row by row, then column by column, each of the nine source rectangles is drawn
                // into its target rectangle; patch skips those with no pixels or no area.
                patch(xs[column], ys[row], xs[column + 1] - xs[column], ys[row + 1] - ys[row],
                      Rect(tx[column], ty[row], tx[column + 1] - tx[column], ty[row + 1] - ty[row]));
            }
        }
    }
    cairo_surface_destroy(source);
}

bool Canvas::writePng(const std::string& path)
{
    std::string bytes = pngData();
    // An encoding failure returns without creating or emptying the file.
    if (bytes.empty()) {
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream state after the write tells whether all bytes were written.
    return static_cast<bool>(out);
}

std::string Canvas::pngData()
{
    cairo_surface_flush(surface_);
    const int width = cairo_image_surface_get_width(surface_);
    const int height = cairo_image_surface_get_height(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    if (!data || width <= 0 || height <= 0) {
        return {};
    }
    // A single pixel that is not fully opaque switches the whole picture to RGBA; a fully opaque
    // canvas is written as RGB.
    bool opaque = true;
    for (int y = 0; y < height && opaque; ++y) {
        const uint32_t* in = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            if ((in[x] >> 24) != 255) {
                opaque = false;
                break;
            }
        }
    }
    std::string bytes;
    // Reserves one byte per pixel as a first guess at the compressed size.
    bytes.reserve(static_cast<size_t>(width) * height);
    std::vector<unsigned char> row(static_cast<size_t>(width) * 4);
    PngSink sink{&bytes};
    if (!encodePng(data, width, height, stride, opaque, row.data(), &sink)) {
        return {};
    }
    return bytes;
}

ImagePtr Canvas::makeImage()
{
    cairo_surface_flush(surface_);
    int width = cairo_image_surface_get_width(surface_);
    int height = cairo_image_surface_get_height(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    PixelBuffer pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        std::memcpy(pixels.data() + static_cast<size_t>(y) * width, data + static_cast<size_t>(y) * stride,
                    static_cast<size_t>(width) * 4);
    }
    // The canvas scale goes with the pixels, so the image's size in points matches the canvas.
    return Image::fromPixels(width, height, std::move(pixels), scale_);
}

Color Canvas::pixelAt(Point point)
{
    cairo_surface_flush(surface_);
    int width = cairo_image_surface_get_width(surface_);
    int height = cairo_image_surface_get_height(surface_);
    // Points are turned into the pixel that contains them.
    int x = static_cast<int>(std::floor(point.x * scale_));
    int y = static_cast<int>(std::floor(point.y * scale_));
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return Color::clear();
    }
    const unsigned char* row = cairo_image_surface_get_data(surface_) + static_cast<size_t>(y) * cairo_image_surface_get_stride(surface_);
    uint32_t p;
    std::memcpy(&p, row + static_cast<size_t>(x) * 4, 4);
    double a = (p >> 24) / 255.0;
    if (a <= 0) {
        return Color::clear();
    }
    // Cairo keeps premultiplied colour, so each channel is divided by alpha and capped at 1
    // against rounding: alpha 128 with red 64 reads as about 0.5 red.
    auto channel = [a](uint32_t c) { return std::min(1.0, c / 255.0 / a); };
    return {channel((p >> 16) & 0xff), channel((p >> 8) & 0xff), channel(p & 0xff), a};
}

}  // namespace platform
