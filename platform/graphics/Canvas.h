#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextMeasure.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace platform {

enum class ContentMode {
    ScaleToFill,
    AspectFit,
    AspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

// Where a picture of `imageSize` lands inside `bounds` under `mode`.
Rect contentRect(ContentMode mode, Size imageSize, const Rect& bounds);

// A path in points, for shapes the canvas has no call for.
class Path {
public:
    Path& moveTo(Point p);
    Path& lineTo(Point p);
    Path& curveTo(Point c1, Point c2, Point end);
    // Angles in radians, clockwise from the positive x axis (y grows downwards).
    Path& arc(Point centre, double radius, double startAngle, double endAngle, bool clockwise = true);
    Path& close();
    Path& addRect(const Rect& r);
    Path& addRoundedRect(const Rect& r, double radius);
    Path& addEllipse(const Rect& r);
    bool empty() const { return ops_.empty(); }

private:
    friend class Canvas;
    struct Op {
        enum Kind { Move, Line, Curve, Arc, ArcNegative, Close } kind;
        double v[6];
    };
    std::vector<Op> ops_;
};

// Drawing in points onto a Cairo ARGB32 bitmap of size * scale pixels.
// Starts transparent. Not thread-safe; one canvas per thread.
class Canvas {
public:
    explicit Canvas(Size points, double scale = 2);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    Size size() const { return size_; }
    double scale() const { return scale_; }

    // State: transform, clip and alpha.
    void save();
    void restore();
    void translate(double dx, double dy);
    void scaleBy(double sx, double sy);
    void rotate(double radians);
    // A transform that flattens everything (a zero scale) hides what follows until restore().
    void concat(const AffineTransform& transform);
    void clipRect(const Rect& rect);
    void clipRoundedRect(const Rect& rect, double radius);
    void clipPath(const Path& path);
    // Multiplies the alpha of everything drawn until restore() (part of the saved state).
    void setAlpha(double alpha);
    double alpha() const;
    // Draws everything until endTransparencyLayer() into a layer that is then
    // composited once with `alpha` (group opacity).
    void beginTransparencyLayer(double alpha);
    void endTransparencyLayer();

    void clear(Color color = Color::clear());
    void fillRect(const Rect& rect, Color color);
    void strokeRect(const Rect& rect, double width, Color color);
    void fillRoundedRect(const Rect& rect, double radius, Color color);
    // The stroke lies inside the rectangle (as a layer border does).
    void strokeRoundedRect(const Rect& rect, double radius, double width, Color color);
    void fillEllipse(const Rect& rect, Color color);
    void strokeEllipse(const Rect& rect, double width, Color color);
    void strokeLine(Point from, Point to, double width, Color color);
    void fillPath(const Path& path, Color color);
    void strokePath(const Path& path, double width, Color color);
    // A linear gradient from `from` at `start` to `to` at `end`, filling `rect`.
    void fillLinearGradient(const Rect& rect, Point start, Color from, Point end, Color to);
    // A soft shadow of a rounded rectangle (blur radius in points).
    void drawShadow(const Rect& rect, double cornerRadius, Color color, Point offset, double blur);
    // Draws what `content` draws over the shadow its own pixels cast: their
    // coverage moved by `offset` and blurred by `blur` (points, 0 for a sharp
    // shadow), filled with `color`. The shadow is kept within `area` grown by
    // the offset and the blur (current coordinates); the content is drawn
    // whole.
    void drawWithShadow(const Rect& area, Color color, Point offset, double blur, const std::function<void()>& content);

    // Text laid out exactly as the measuring functions lay it out, top-aligned
    // in `rect`, at most `numberOfLines` lines (0: as many as fit the rect height).
    void drawText(const std::string& text, const Rect& rect, const Font& font, Color color,
                  TextAlignment alignment = TextAlignment::Left, LineBreakMode mode = LineBreakMode::TruncateTail,
                  int numberOfLines = 1, double lineSpacing = 0);
    void drawAttributed(const AttributedString& text, const Rect& rect, TextAlignment alignment = TextAlignment::Left,
                        LineBreakMode mode = LineBreakMode::WordWrap, int numberOfLines = 0);

    // Placeholders are drawn as a grey box with the picture's name. A
    // resizable picture stretches its middle. A template picture with a tint
    // is drawn in the tint colour.
    void drawImage(const Image& image, const Rect& rect, ContentMode mode = ContentMode::ScaleToFill,
                   std::optional<Color> tint = std::nullopt);

    // Output.
    bool writePng(const std::string& path);
    std::string pngData();
    ImagePtr makeImage();
    // Straight colour at a point (points, in canvas coordinates without the current transform).
    Color pixelAt(Point point);

    // The underlying context, for drawing the canvas has no call for.
    cairo_t* context() { return cr_; }

private:
    void setSource(Color color);
    void clipAway();
    void applyPath(const Path& path);
    void drawPlaceholder(const Image& image, const Rect& rect);

    Size size_;
    double scale_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    std::vector<double> alphaStack_;
    double alpha_ = 1;
    std::vector<double> layerAlphas_;
};

}  // namespace platform
