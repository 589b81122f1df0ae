#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/RichTextContainer.h"

// The rich text of one inline reply, as the floor cells of the topic page
// and of the floor page draw it:
//
//   plain form      "<replier>:<content>"               (no addressee, or the replier answering himself)
//   addressed form  "<replier>回复<addressee>:<content>"
//
// with the owner tag picture after the topic author's name (after the
// addressee's when both are the author; never in an anonymous topic), the
// names bold and each name a link that carries its member number. Emoji
// codes are turned into emoji in every piece, and each name and the content
// stand between isolate marks (`isolatedText`), so that no direction mark a
// member typed turns the rest of the line around; the runs cover the places the
// composition put the names, so a name that also occurs inside another name
// or inside the content is marked where it stands as a name only. The only
// picture of a line is the owner tag the line composes: text in a name or in
// the content that looks like a picture tag is shown as text.
struct ReplyLineInput {
    std::string userName;    // the replier
    std::string toUserName;  // the addressee
    std::string fromPomar;
    std::string toPomar;
    std::string content;
};

struct ReplyLine {
    std::string text;
    std::vector<platform::RichTextRun> runs;  // image runs, the whole line, the names, the links
};

namespace reply_line {

// The picture tag put after the topic author's name.
inline constexpr const char* kOwnerTag = "[pomar_community_detailOwner,30,15]";
// Link colour of the names.
platform::Color linkColor();
inline constexpr double kFontSize = 13;

// Composes the line; `topicOwnerPomar` is the topic author's member number.
ReplyLine compose(const ReplyLineInput& reply, const std::string& topicOwnerPomar, bool isAnonymous);

// A container of the line laid out for `width` (the reply lines' defaults kept).
std::shared_ptr<platform::RichTextContainer> container(const ReplyLine& line, double width);

}  // namespace reply_line
