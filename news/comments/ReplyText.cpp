#include "news/comments/ReplyText.h"

#include "foundation/text/ConvertToCommonEmoticonsHelper.h"
#include "foundation/text/IsolatedText.h"
#include "platform/ui/TextUtil.h"

namespace reply_text {
namespace {

// Builds the text piece by piece and remembers where each piece landed; a
// name or the content has its emoji codes turned into emoji and is isolated
// from the rest of the text.
class Pieces : public JoinedText {
public:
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

Composed compose(const newsReplyMutualList& reply, const std::string& commentPomar)
{
    const bool shortForm = reply.toUserName == reply.userName || reply.toPomar.empty();
    Pieces pieces;
    const platform::Utf16Span replier = pieces.appendConverted(reply.userName);
    platform::Utf16Span target{0, 0};
    if (!shortForm) {
        pieces.append("回复");
        target = pieces.appendConverted(reply.toUserName);
    }
    pieces.append(":");
    pieces.appendConverted(reply.content);

    Composed out;
    const size_t length = pieces.length();
    out.text = pieces.take();
    const platform::Font bold = platform::Font::boldSystemFont(kFontSize);
    out.runs.push_back(platform::RichTextRun::text({0, length}, platform::Font::systemFont(kFontSize)));
    if (replier.length > 0) {
        out.runs.push_back(platform::RichTextRun::text(replier, bold));
    }
    if (target.length > 0) {
        out.runs.push_back(platform::RichTextRun::text(target, bold));
    }
    if (replier.length > 0) {
        out.runs.push_back(platform::RichTextRun::link(replier, reply.fromPomar, linkColor()));
    }
    if (target.length > 0) {
        const std::string& pomar = reply.toPomar.empty() ? commentPomar : reply.toPomar;
        out.runs.push_back(platform::RichTextRun::link(target, pomar, linkColor()));
    }
    return out;
}

std::shared_ptr<platform::RichTextContainer> container(const newsReplyMutualList& reply,
                                                       const std::string& commentPomar, double width)
{
    Composed composed = compose(reply, commentPomar);
    auto made = std::make_shared<platform::RichTextContainer>(std::move(composed.text), width);
    for (auto& run : composed.runs) {
        made->addRun(std::move(run));
    }
    made->textHeight();  // laid out now, so that drawing and measuring find it ready
    return made;
}

}  // namespace reply_text
