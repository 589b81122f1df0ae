#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/graphics/Font.h"

namespace platform {

// The lines of a plain text that is being edited, laid out (word wrap, no
// line spacing) in one font at one width and kept between edits. Told what
// changed, it lays out again from the line before the change only until its
// new lines start where old ones did, so a keystroke costs the few lines
// around it whatever the length of the text. Its size and line count are
// those of measureText and lineCount for the whole text.
//
// Used on one thread. A text whose edits were not all told (its length is
// not the one expected) is laid out whole again.
class TextLines {
public:
    TextLines() = default;
    TextLines(const TextLines&) = delete;
    TextLines& operator=(const TextLines&) = delete;
    ~TextLines();

    // Bytes [offset, offset + removed) of the text became `inserted` bytes.
    void edited(size_t offset, size_t removed, size_t inserted);
    // The text was replaced as a whole: the next question lays it out whole.
    void reset();

    // The bounding size of `text` (as it is after the edits told) in `font`
    // at `width` (0 or huge: unlimited). Unrounded; an empty text is {0, 0}.
    Size size(const std::string& text, const Font& font, double width);
    // The number of lines of `text` (0 for an empty text).
    int lineCount(const std::string& text, const Font& font, double width);

    // Lines laid out since this object was made: what the edits cost.
    size_t linesLaidOut() const { return laidOut_; }

private:
    struct Line {
        size_t start = 0;     // byte offset in the text
        int height = 0;       // Pango units
        int width = 0;        // Pango units
        bool midWord = false;  // the break after it is no break opportunity (a word wider than a line)
        bool stale = false;    // an edit changed its text: it is laid out again
    };

    void update(const std::string& text, const Font& font, double width);
    // Each false when the text is no UTF-8 (Pango mends such a text, so its
    // lines cannot be kept by byte offset).
    bool layoutWhole(const std::string& text);
    // Lays out text[from, to) on its own and appends its lines.
    bool layoutPiece(const std::string& text, size_t from, size_t to, std::vector<Line>& out);
    bool relayoutChanged(const std::string& text);

    std::vector<Line> lines_;
    Font font_;
    double width_ = -1;
    bool valid_ = false;
    size_t textSize_ = 0;
    bool dirty_ = false;
    size_t dirtyBegin_ = 0;
    size_t dirtyEnd_ = 0;
    Size size_;
    size_t laidOut_ = 0;
    void* layout_ = nullptr;  // the PangoLayout reused for every piece
    void* attributes_ = nullptr;
};

}  // namespace platform
