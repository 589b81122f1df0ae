#pragma once

// Rich text of runs over one text: text runs give a range its font, link runs
// give it a colour, an underline and a data object that a tap reports, image
// runs draw a named picture in place of their range. Ranges are UTF-16
// ranges of the text; later runs win over earlier ones where they overlap,
// and an image run hides the text under it. A container is laid out for one
// text width and reports the height its text needs there.

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/ComposedCharacters.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextMeasure.h"

namespace platform {

class Canvas;

enum class RichTextUnderlineStyle { None, Single };

struct RichTextRun {
    enum class Kind { Text, Link, Image };

    Kind kind = Kind::Text;
    Utf16Span range;
    // Text runs.
    Font font = Font::systemFont(13);
    // Link runs: what a tap on the run reports (a member number as std::string, say).
    std::any data;
    Color color = Color::rgb(0, 0, 255);
    RichTextUnderlineStyle underline = RichTextUnderlineStyle::None;
    // Image runs: a picture of the application's resources, drawn at `imageSize`.
    std::string imageName;
    Size imageSize;

    static RichTextRun text(Utf16Span range, Font font);
    static RichTextRun link(Utf16Span range, std::any data, Color color,
                            RichTextUnderlineStyle underline = RichTextUnderlineStyle::None);
    static RichTextRun image(Utf16Span range, std::string name, Size size);

    // The link run's data as text, when it is text.
    const std::string* dataText() const { return std::any_cast<std::string>(&data); }
};

class RichTextContainer {
public:
    RichTextContainer(std::string text, double width);

    const std::string& text() const { return text_; }
    size_t textLength() const { return utf16Length_; }

    // Defaults of the reply lines.
    Color textColor = Color::rgb(51, 51, 51);
    double lineSpacing = 2;
    double characterSpacing = 1;
    LineBreakMode lineBreakMode = LineBreakMode::CharWrap;
    TextAlignment textAlignment = TextAlignment::Left;
    Font font = Font::systemFont(13);

    void addRun(RichTextRun run);
    // Runs whose range lies outside the text are kept but cut to it (an
    // empty cut is dropped); answers whether the run was kept.
    bool addTextRun(Utf16Span range, Font font);
    bool addLinkRun(Utf16Span range, std::any data, Color color,
                    RichTextUnderlineStyle underline = RichTextUnderlineStyle::None);
    bool addImageRun(Utf16Span range, const std::string& imageName, Size size);
    const std::vector<RichTextRun>& runs() const { return runs_; }

    double textWidth() const { return width_; }
    void setTextWidth(double width);
    // The height the text needs at the text width (whole points; 0 for an
    // empty text or a width of 0 or less).
    double textHeight() const;
    Size textSize() const;

    // The link or image run under a point of the laid-out text (top-left at
    // 0,0), or null on plain text and outside the lines.
    const RichTextRun* runAtPoint(Point point) const;
    // The UTF-16 index of the caret position nearest to the point within the
    // line under it; nothing above the first line, below the last or beside a line.
    std::optional<size_t> characterIndexAtPoint(Point point) const;

    // The flattened text as the engine draws it.
    const AttributedString& attributedString() const;
    void draw(Canvas& canvas, const Rect& rect) const;

    // Pictures of image runs, cached in memory by name (a missing picture
    // gives a placeholder of the run's size).
    static ImagePtr imageNamed(const std::string& name);
    static void clearImageCache();

private:
    struct Piece {
        size_t utf16Start = 0;
        size_t utf16End = 0;
        size_t byteStart = 0;  // in the flattened text
        size_t byteEnd = 0;
        int run = -1;  // the link or image run over the piece
    };

    bool keep(RichTextRun& run);
    void flatten() const;
    std::optional<std::pair<int, int>> hit(Point point) const;  // byte index, trailing

    std::string text_;
    std::vector<size_t> byteOffsets_;  // per UTF-16 index, plus the end
    size_t utf16Length_ = 0;
    double width_ = 0;
    std::vector<RichTextRun> runs_;

    mutable bool dirty_ = true;
    mutable double measuredWidth_ = -1;
    mutable Size measured_;
    mutable AttributedString attributed_;
    mutable std::vector<Piece> pieces_;
};

using RichTextContainerPtr = std::shared_ptr<RichTextContainer>;

}  // namespace platform
