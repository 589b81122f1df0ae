#pragma once

#include <memory>
#include <string>
#include <vector>

#include "news/records/newsReplyMutualList.h"
#include "platform/graphics/RichTextContainer.h"

// The rich text of one reply under a comment, as the comment cell and the
// reply cell of the detail screen show it:
//
//   short form  "<replier>:<text>"            (no target, or the replier answering himself)
//   long form   "<replier>回复<target>:<text>"
//
// Emoji codes become emoji in every piece. The names are bold and each is a
// link run carrying its member number (the target's falls back to the
// comment author's when the reply names none). The runs cover the places
// where the text put the names, so a name that also occurs inside the other
// name or inside the reply's text is marked where it stands as a name only;
// the short form has no target run.
namespace reply_text {

inline constexpr double kFontSize = 13;
// The text is laid out this much narrower than the screen.
inline constexpr double kWidthInset = 90;
platform::Color linkColor();

struct Composed {
    std::string text;
    std::vector<platform::RichTextRun> runs;  // the whole text, the bold names, the links
};

Composed compose(const newsReplyMutualList& reply, const std::string& commentPomar);

// A container of the composed text laid out for `width` (its height computed).
std::shared_ptr<platform::RichTextContainer> container(const newsReplyMutualList& reply,
                                                       const std::string& commentPomar, double width);

}  // namespace reply_text
