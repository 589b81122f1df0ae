#include "circles/detail/ForumReplyLine.h"

#include "circles/AnonymousAuthor.h"
#include "foundation/text/ConvertToCommonEmoticonsHelper.h"
#include "foundation/text/IsolatedText.h"
#include "platform/graphics/RegexMatcher.h"

namespace reply_line {
namespace {

struct TagPicture {
    std::string name;
    platform::Size size;
};

// The picture the owner tag names, read from the tag as every picture tag is read.
const TagPicture& ownerTagPicture()
{
    static const TagPicture picture = [] {
        TagPicture p{"pomar_community_detailOwner", {30, 15}};
        platform::RegexMatcher matcher("\\[(\\w+?),(\\d+?),(\\d+?)\\]");
        if (auto match = matcher.firstMatch(kOwnerTag); match && match->groups.size() == 4) {
            p.name = match->groups[1];
            p.size = {double(platform::RegexMatcher::integerValue(match->groups[2]).value_or(30)),
                      double(platform::RegexMatcher::integerValue(match->groups[3]).value_or(15))};
        }
        return p;
    }();
    return picture;
}

// Builds the line piece by piece and remembers where each piece landed.
class Builder : public JoinedText {
public:
    // A name or the content: emoji codes become emoji first, and the piece is
    // isolated from the rest of the line.
    platform::Utf16Span appendConverted(const std::string& piece)
    {
        return appendIsolated(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(piece));
    }
};

}  // namespace

platform::Color linkColor()
{
    return platform::Color::rgb(87, 107, 149);
}

ReplyLine compose(const ReplyLineInput& reply, const std::string& topicOwnerPomar, bool isAnonymous)
{
    const bool plain = reply.toUserName == reply.userName || reply.toPomar.empty();
    const bool ownerReplies = !isAnonymous && reply.fromPomar == topicOwnerPomar;
    const bool ownerAddressed = !plain && !isAnonymous && reply.toPomar == topicOwnerPomar;

    Builder line;
    std::optional<platform::Utf16Span> tag;
    const platform::Utf16Span replier =
        line.appendConverted(anonymous_author::shownName(reply.fromPomar, reply.userName));
    // A line carries one owner tag: after the addressee when the author is addressed.
    if (ownerReplies && !ownerAddressed) {
        tag = line.append(kOwnerTag);
    }
    std::optional<platform::Utf16Span> addressee;
    if (!plain) {
        line.append("回复");
        addressee = line.appendConverted(reply.toUserName);
        if (ownerAddressed) {
            tag = line.append(kOwnerTag);
        }
    }
    line.append(":");
    line.appendConverted(reply.content);

    ReplyLine out;
    const size_t length = line.length();
    out.text = line.take();
    const platform::Font regular = platform::Font::systemFont(kFontSize);
    const platform::Font bold = platform::Font::boldSystemFont(kFontSize);
    if (tag) {
        const auto& picture = ownerTagPicture();
        out.runs.push_back(platform::RichTextRun::image(*tag, picture.name, picture.size));
    }
    out.runs.push_back(platform::RichTextRun::text({0, length}, regular));
    if (replier.length > 0) {
        out.runs.push_back(platform::RichTextRun::text(replier, bold));
    }
    if (addressee && addressee->length > 0) {
        out.runs.push_back(platform::RichTextRun::text(*addressee, bold));
    }
    // An anonymous replier's name leads nowhere.
    if (replier.length > 0 && !anonymous_author::isAnonymous(reply.fromPomar)) {
        out.runs.push_back(platform::RichTextRun::link(replier, reply.fromPomar, linkColor()));
    }
    if (addressee && addressee->length > 0) {
        out.runs.push_back(platform::RichTextRun::link(*addressee, reply.toPomar, linkColor()));
    }
    return out;
}

std::shared_ptr<platform::RichTextContainer> container(const ReplyLine& line, double width)
{
    auto made = std::make_shared<platform::RichTextContainer>(line.text, width);
    for (const auto& run : line.runs) {
        made->addRun(run);
    }
    return made;
}

}  // namespace reply_line
