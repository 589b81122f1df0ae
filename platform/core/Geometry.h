/*
 * Defines plain value types for layout (points, sizes, rectangles, edge insets) and a 2D affine
 * transform. A rectangle's min and max accessors normalise negative sizes. However, isEmpty treats
 * a negative size as empty, so such rectangles never intersect. Transforms use the row-vector
 * form, so concat applies this transform first and its argument second.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace platform {

// Points (1/2 pixel on the 2x screens the program draws for).
struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    Rect(Point o, Size s) : origin(o), size(s) {}

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    // With a negative width the origin is the right edge: Rect(10,0,-4,2) has minX 6 and maxX 10.
    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }

    // Half-open: a point on the max edge is outside, so Rect(0,0,2,2) does not contain (2,1).
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    bool intersects(const Rect& r) const
    {
        return !isEmpty() && !r.isEmpty() && minX() < r.maxX() && r.minX() < maxX() && minY() < r.maxY() &&
               r.minY() < maxY();
    }
    Rect intersection(const Rect& r) const
    {
        double x0 = std::max(minX(), r.minX()), y0 = std::max(minY(), r.minY());
        double x1 = std::min(maxX(), r.maxX()), y1 = std::min(maxY(), r.maxY());
        // Rectangles that only touch give the zero rectangle: Rect(0,0,2,2) with Rect(2,0,2,2)
        // gives x0 = x1 = 2.
        if (x1 <= x0 || y1 <= y0) {
            return Rect();
        }
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    Rect offsetBy(double dx, double dy) const { return Rect(origin.x + dx, origin.y + dy, size.width, size.height); }
    Rect insetBy(double dx, double dy) const
    {
        // Positive insets shrink both sides: Rect(0,0,10,10).insetBy(2,3) is (2,3,6,4). Large
        // insets give negative sizes, which isEmpty then reports as empty.
        return Rect(origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy);
    }
    bool operator==(const Rect&) const = default;
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    bool operator==(const EdgeInsets&) const = default;

    Rect inset(const Rect& r) const
    {
        return Rect(r.x() + left, r.y() + top, r.width() - left - right, r.height() - top - bottom);
    }
};

// An affine transform [a b 0; c d 0; tx ty 1], applied as x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform rotation(double radians)
    {
        double cs = std::cos(radians), sn = std::sin(radians);
        // With x' = a*x + c*y, a positive angle turns (1,0) towards (0,1).
        return {cs, sn, -sn, cs, 0, 0};
    }
    static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }

    bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
    // This transform followed by `t`.
    AffineTransform concat(const AffineTransform& t) const
    {
        // translation(1,0).concat(scale(2,2)) maps (0,0) to (2,0): it translates first, then
        // scales.
        return {a * t.a + b * t.c,       a * t.b + b * t.d,       c * t.a + d * t.c,
                c * t.b + d * t.d,       tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
    }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    AffineTransform inverted() const
    {
        double det = a * d - b * c;
        if (det == 0) {
            // A singular transform has no inverse and comes back unchanged.
            return *this;
        }
        // scale(2,4) inverts to scale(0.5,0.25), and translation(x,y) to translation(-x,-y).
        return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }
    bool operator==(const AffineTransform&) const = default;
};

}  // namespace platform
