#pragma once

#include <string>

namespace platform {

// A colour with straight (not premultiplied) components, each 0..1.
struct Color {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 0;

    // Components 0..255 and an alpha 0..1.
    static Color rgb(int r, int g, int b, double a = 1);
    // Components 0..1.
    static Color rgbf(double r, double g, double b, double a = 1);
    // White level and alpha, each 0..1.
    static Color white(double level, double alpha);

    // Six hexadecimal digits, with an optional "#" or "0x" in front and white
    // space around; anything else gives the clear colour. Components are read
    // as single-precision values, the way the screens' hex helper reads them.
    static Color fromHex(const std::string& text);

    static Color clear() { return {0, 0, 0, 0}; }
    static Color white() { return {1, 1, 1, 1}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color gray() { return {0.5, 0.5, 0.5, 1}; }
    static Color lightGray() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
    static Color darkGray() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }
    static Color red() { return {1, 0, 0, 1}; }
    static Color green() { return {0, 1, 0, 1}; }
    static Color blue() { return {0, 0, 1, 1}; }
    static Color yellow() { return {1, 1, 0, 1}; }
    static Color orange() { return {1, 0.5, 0, 1}; }
    static Color cyan() { return {0, 1, 1, 1}; }
    static Color magenta() { return {1, 0, 1, 1}; }
    static Color purple() { return {0.5, 0, 0.5, 1}; }
    static Color brown() { return {0.6, 0.4, 0.2, 1}; }
    // The platform's default tint (buttons, links): RGB 0, 122, 255.
    static Color systemBlue() { return rgb(0, 122, 255); }

    Color withAlpha(double alpha) const { return {r, g, b, alpha}; }
    bool isClear() const { return a <= 0; }
    // "#RRGGBB" or "#RRGGBBAA" when not opaque (for dumps and logs).
    std::string hexString() const;

    bool operator==(const Color&) const = default;
};

}  // namespace platform
