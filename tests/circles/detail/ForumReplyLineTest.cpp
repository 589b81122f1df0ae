/*
 * Checks how reply_line::compose turns one inline reply into a ReplyLine: its text, where each
 * name and the content sit between isolate marks, and its ordered runs of owner-tag image,
 * whole-line text, bold names and member links. describe flattens each run into a short word
 * string, so a whole line compares as one vector. It also asserts that every link run has the link
 * colour and no underline. The second test passes a composed line to reply_line::container and
 * checks that the container keeps the text and runs and sets the line defaults.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circles/detail/ForumReplyLine.h"
#include "platform/ui/TextUtil.h"

namespace {

// The runs of a line as readable words: "image 2+35 pomar_community_detailOwner 30x15",
// "text 0+9", "bold 0+2", "link 0+2 100002".
std::vector<std::string> describe(const ReplyLine& line)
{
    std::vector<std::string> out;
    for (const auto& run : line.runs) {
        // Ranges are in UTF-16 units, written as location plus length. A run that starts after one
        // isolate mark and covers a two-character name reads 1+2.
        const std::string span = std::to_string(run.range.location) + "+" + std::to_string(run.range.length);
        switch (run.kind) {
        case platform::RichTextRun::Kind::Image:
            // Image sizes are truncated to whole numbers, so the owner tag prints as 30x15.
            out.push_back("image " + span + " " + run.imageName + " " + std::to_string(int(run.imageSize.width)) + "x" +
                          std::to_string(int(run.imageSize.height)));
            break;
        case platform::RichTextRun::Kind::Text:
            // Text runs differ here only by weight: a bold run marks a name, and the plain run
            // covers the whole line.
            out.push_back((run.font.bold ? "bold " : "text ") + span);
            break;
        case platform::RichTextRun::Kind::Link: {
            // dataText carries the member number that the link opens. A link without it prints "?"
            // instead of dereferencing null, so the mismatch shows up in the compared vector.
            const std::string* data = run.dataText();
            out.push_back("link " + span + " " + (data ? *data : std::string("?")));
            // This runs for each link run, so every case in the table also pins the link colour
            // and the absence of an underline.
            EXPECT_EQ(run.color, reply_line::linkColor());
            EXPECT_EQ(run.underline, platform::RichTextUnderlineStyle::None);
            break;
        }
        }
    }
    return out;
}

using Runs = std::vector<std::string>;
// compose inserts the tag into the text, so expected texts count its 35 units even though it is
// drawn as an image run over that span.
const std::string kTag = reply_line::kOwnerTag;  // 35 UTF-16 units

// A piece between isolate marks.
std::string I(const std::string& piece)
{
    // U+2068 opens a first-strong isolate and U+2069 closes it. Each adds one UTF-16 unit, so
    // I("好") is 3 units and every name run starts one unit after its mark.
    return "\u2068" + piece + "\u2069";
}

TEST(ForumReplyLineTest, LinesAsComposed)
{
    // reply holds the replier name, the addressee name, their two numbers and the content, in that
    // order. anonymous is the topic's flag.
    struct Case {
        const char* name;
        ReplyLineInput reply;
        bool anonymous;
        std::string text;
        Runs runs;
    };
    // The topic's author is 100001. Each name and the content stand between
    // isolate marks (one UTF-16 unit each), outside the names' runs.
    const Case cases[] = {
        {"a reply to the floor itself", {"阿青", "", "100002", "", "好"}, false, I("阿青") + ":" + I("好"),
         {"text 0+8", "bold 1+2", "link 1+2 100002"}},
        {"an addressed reply", {"阿青", "小北", "100002", "100003", "嗯"}, false,
         I("阿青") + "回复" + I("小北") + ":" + I("嗯"),
         {"text 0+14", "bold 1+2", "bold 7+2", "link 1+2 100002", "link 7+2 100003"}},
        {"the replier answering himself takes the plain form", {"阿青", "阿青", "100002", "100009", "补充"}, false,
         I("阿青") + ":" + I("补充"), {"text 0+9", "bold 1+2", "link 1+2 100002"}},
        {"the owner replies", {"楼主", "小北", "100001", "100003", "谢谢"}, false,
         I("楼主") + kTag + "回复" + I("小北") + ":" + I("谢谢"),
         {"image 4+35 pomar_community_detailOwner 30x15", "text 0+50", "bold 1+2", "bold 42+2", "link 1+2 100001",
          "link 42+2 100003"}},
        {"the owner is answered", {"小北", "楼主", "100003", "100001", "同意"}, false,
         I("小北") + "回复" + I("楼主") + kTag + ":" + I("同意"),
         {"image 10+35 pomar_community_detailOwner 30x15", "text 0+50", "bold 1+2", "bold 7+2", "link 1+2 100003",
          "link 7+2 100001"}},
        {"the owner answers the owner under another name: one tag, after the addressee",
         {"楼主", "主人", "100001", "100001", "哈"}, false, I("楼主") + "回复" + I("主人") + kTag + ":" + I("哈"),
         {"image 10+35 pomar_community_detailOwner 30x15", "text 0+49", "bold 1+2", "bold 7+2", "link 1+2 100001",
          "link 7+2 100001"}},
        {"the owner replying to the floor", {"楼主", "", "100001", "", "嗯"}, false, I("楼主") + kTag + ":" + I("嗯"),
         {"image 4+35 pomar_community_detailOwner 30x15", "text 0+43", "bold 1+2", "link 1+2 100001"}},
        {"an anonymous topic has no tags", {"楼主", "小北", "100001", "100003", "嗯"}, true,
         I("楼主") + "回复" + I("小北") + ":" + I("嗯"),
         {"text 0+14", "bold 1+2", "bold 7+2", "link 1+2 100001", "link 7+2 100003"}},
        {"no addressee number: no addressee run, even when its name is in the content",
         {"阿青", "小北", "100002", "", "小北说得对"}, false, I("阿青") + ":" + I("小北说得对"),
         {"text 0+12", "bold 1+2", "link 1+2 100002"}},
        {"emoji codes become emoji before the names are placed", {"[:D]阿青", "小北[:p]", "100002", "100003", "[:D]"},
         false, I("\U0001F601阿青") + "回复" + I("小北\U0001F604") + ":" + I("\U0001F601"),
         {"text 0+19", "bold 1+4", "bold 9+4", "link 1+4 100002", "link 9+4 100003"}},
        {"a name inside the other name is marked where it stands", {"小北北", "小北", "100002", "100003", "嗯"}, false,
         I("小北北") + "回复" + I("小北") + ":" + I("嗯"),
         {"text 0+15", "bold 1+3", "bold 8+2", "link 1+3 100002", "link 8+2 100003"}},
        {"a name inside the content is marked only as the name", {"阿青", "小北", "100002", "100003", "阿青和小北"},
         false, I("阿青") + "回复" + I("小北") + ":" + I("阿青和小北"),
         {"text 0+18", "bold 1+2", "bold 7+2", "link 1+2 100002", "link 7+2 100003"}},
        {"tag-shaped content stays text", {"阿青", "", "100002", "", "[pomar_community_detailOwner,30,15][cat,500,500]"},
         false, I("阿青") + ":" + I("[pomar_community_detailOwner,30,15][cat,500,500]"),
         {"text 0+55", "bold 1+2", "link 1+2 100002"}},
        {"a tag-shaped name stays text", {"[cat,9,9]", "", "100002", "", "喵"}, false, I("[cat,9,9]") + ":" + I("喵"),
         {"text 0+15", "bold 1+9", "link 1+9 100002"}},
        {"empty names get no runs and no marks", {"", "", "100002", "", "无名"}, false, ":" + I("无名"), {"text 0+5"}},
        {"an override a member typed stays inside the name", {"林小月\u202E", "陈默", "100002", "100003", "嗯"},
         false, I("林小月\u202E") + "回复" + I("陈默") + ":" + I("嗯"),
         {"text 0+16", "bold 1+4", "bold 9+2", "link 1+4 100002", "link 9+2 100003"}},
    };
    // Worked count for the owner's reply: the isolated first name takes units 0 to 3 and the tag 4
    // to 38. The joining word takes 39 and 40, and the addressee's mark 41, so the addressee's
    // name runs 42+2. The closing mark, the colon and four units of isolated content then end the
    // line at 50.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case composes against topic author 100001, so a side whose number matches it gets
        // the tag unless anonymous is true.
        ReplyLine line = reply_line::compose(c.reply, "100001", c.anonymous);
        EXPECT_EQ(line.text, c.text);
        // Each emoji takes two UTF-16 units, so a name of one emoji and two characters gets bold
        // 1+4.
        EXPECT_EQ(describe(line), c.runs);
        for (const auto& run : line.runs) {
            // end() is location plus length. No run may reach past the text's UTF-16 length, which
            // would happen if a range were counted in bytes or code points.
            EXPECT_LE(run.range.end(), ui::utf16Length(line.text));
        }
    }
}

TEST(ForumReplyLineTest, TheContainerKeepsTheRunsAndTheLineDefaults)
{
    // The owner's addressed reply yields image, text, bold and link runs, so the container
    // receives every kind of run.
    ReplyLine line = reply_line::compose({"楼主", "小北", "100001", "100003", "谢谢大家的回复"}, "100001", false);
    // 285 is the wrap width, and textWidth reads it back unchanged.
    auto container = reply_line::container(line, 285);
    EXPECT_EQ(container->text(), line.text);
    EXPECT_EQ(container->runs().size(), line.runs.size());
    EXPECT_EQ(container->textWidth(), 285);
    // The container sets these defaults on every line: colour 51,51,51, line spacing 2 and
    // character spacing 1.
    EXPECT_EQ(container->textColor, platform::Color::rgb(51, 51, 51));
    EXPECT_EQ(container->lineSpacing, 2);
    EXPECT_EQ(container->characterSpacing, 1);
    EXPECT_GT(container->textHeight(), 0);
    // A narrower column wraps the same line onto more lines.
    EXPECT_GT(reply_line::container(line, 60)->textHeight(), container->textHeight());
}

}  // namespace
