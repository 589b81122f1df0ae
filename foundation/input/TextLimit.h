#pragma once

#include <cstddef>
#include <string>

#include "platform/ui/TextUtil.h"

namespace ui {
class TextField;
class TextView;
}  // namespace ui

// The one rule of every input held to a number of characters: the limit
// counts whole characters as a reader sees them (a letter with its combining
// marks, an emoji with its skin tone or joined parts, a flag, a character
// outside the basic plane are one each). Typing lets in the characters that
// fit and refuses whole the ones that do not; deleting is always possible.
// The counter beside an input, what the input keeps and the check on saving
// all count with characterCount, so they agree.

// Whole characters in the text.
size_t characterCount(const std::string& text);

// Whether the text has at most `limit` whole characters.
bool fitsLimit(const std::string& text, size_t limit);

// How many characters are left under `limit` (0 when the text is at or over it).
size_t charactersLeft(const std::string& text, size_t limit);

// What of `replacement`, typed over `range` (UTF-16 units, clamped) of
// `text`, goes in: the longest run of its whole characters from the start
// that fits, counting the characters the text keeps outside `range` plus the
// typed ones as they are typed (a mark or a joined piece typed alone counts
// as one, even where it then joins the character before it: nothing glues
// onto a full text). The limit is `limit`, or the characters the text has
// when it is already over it (a text set whole may be edited, not grown).
// Nor may a change make one character longer than 32 UTF-16 units (marks or
// joined pieces typed one by one onto a character stop there), unless the
// text already holds a longer one. An empty replacement (a deletion) always
// goes in.
std::string fittingReplacement(const std::string& text, ui::TextRange range, const std::string& replacement,
                               size_t limit);

// The typing gate for an input's delegate (shouldChangeCharactersInRange,
// shouldChangeTextInRange): true when the whole change fits; otherwise the
// part that fits, if any, is typed in its place (asking the delegate again)
// and the answer is false.
bool limitTyping(ui::TextField& field, ui::TextRange range, const std::string& replacement, size_t limit);
bool limitTyping(ui::TextView& view, ui::TextRange range, const std::string& replacement, size_t limit);
