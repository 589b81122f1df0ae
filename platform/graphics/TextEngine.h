#pragma once

// Private to the graphics library: the Pango set-up shared by measuring and drawing.

#include <pango/pangocairo.h>

#include <string>
#include <vector>

#include "platform/graphics/TextMeasure.h"

namespace platform::text_engine {

// The calling thread's Pango context: resolution 72, no hinting, unrounded glyph positions.
PangoContext* threadContext();

// A new layout on the thread's context, its paragraphs left to right.
PangoLayout* newLayout();

// A description of `font` (owned by the thread; do not free).
const PangoFontDescription* describe(const Font& font);

struct InlineImage {
    int byteIndex = 0;
    std::shared_ptr<Image> image;
    Size size;
};

struct LayoutRequest {
    double width = 0;     // 0 or huge: unlimited
    double height = 0;    // 0 or huge: unlimited
    LineBreakMode mode = LineBreakMode::WordWrap;
    int maxLines = 0;     // 0: unlimited
    TextAlignment alignment = TextAlignment::Left;
    bool truncate = false;  // apply the mode's ellipsis on the last kept line
};

// A laid-out text: the layout and the number of its lines that count.
struct Laid {
    PangoLayout* layout = nullptr;
    int lines = 0;
    Size size;
    std::vector<InlineImage> images;

    Laid() = default;
    Laid(const Laid&) = delete;
    Laid& operator=(const Laid&) = delete;
    Laid(Laid&& other) noexcept;
    ~Laid();
};

Laid layoutPlain(const std::string& text, const Font& font, double lineSpacing, const LayoutRequest& request);
// The size of a plain text laid out on the thread's one reused layout.
Size measurePlain(const std::string& text, const Font& font, double lineSpacing, const LayoutRequest& request);
Laid layoutAttributed(const AttributedString& text, const LayoutRequest& request, bool withColors);

// Opens the faces and reads the font configuration ahead on a thread of its
// own, and checks there that the faces are installed. Once per process.
void warmUp();

bool isUnlimited(double extent);

// The family Pango picks on this machine when asked for `family`.
std::string resolvedFamily(const char* family);

}  // namespace platform::text_engine
