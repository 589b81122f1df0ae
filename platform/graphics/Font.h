#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace platform {

// A font as the screens name it. Every name maps to a face of the one
// installed CJK family (regular or bold); emoji come from the colour emoji
// face. Metrics are those of the real faces, measured through Pango.
struct Font {
    std::string name = "System";
    double size = 17;
    bool bold = false;

    static Font systemFont(double size);
    static Font boldSystemFont(double size);
    // A named face such as "Helvetica", "HelveticaNeue-Light", "STHeitiSC-Light"
    // or "Arial-BoldMT": a name containing "Bold" (or "Heavy", "Black",
    // "Semibold", "Medium") is bold, everything else regular.
    static Font named(const std::string& name, double size);

    Font withSize(double newSize) const;

    // Height of one line (ascent + descent) in points.
    double lineHeight() const;
    double ascender() const;
    // Positive: the distance below the baseline.
    double descender() const;

    // The family Pango resolves for the CJK face ("Noto Sans CJK SC" when installed).
    static std::string resolvedFamily();

    bool operator==(const Font&) const = default;
};

struct FontHash {
    std::size_t operator()(const Font& font) const;
};

}  // namespace platform

template <>
struct std::hash<platform::Font> {
    std::size_t operator()(const platform::Font& font) const { return platform::FontHash()(font); }
};
