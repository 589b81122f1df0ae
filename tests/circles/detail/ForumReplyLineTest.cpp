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
        const std::string span = std::to_string(run.range.location) + "+" + std::to_string(run.range.length);
        switch (run.kind) {
        case platform::RichTextRun::Kind::Image:
            out.push_back("image " + span + " " + run.imageName + " " + std::to_string(int(run.imageSize.width)) + "x" +
                          std::to_string(int(run.imageSize.height)));
            break;
        case platform::RichTextRun::Kind::Text:
            out.push_back((run.font.bold ? "bold " : "text ") + span);
            break;
        case platform::RichTextRun::Kind::Link: {
            const std::string* data = run.dataText();
            out.push_back("link " + span + " " + (data ? *data : std::string("?")));
            EXPECT_EQ(run.color, reply_line::linkColor());
            EXPECT_EQ(run.underline, platform::RichTextUnderlineStyle::None);
            break;
        }
        }
    }
    return out;
}

using Runs = std::vector<std::string>;
const std::string kTag = reply_line::kOwnerTag;  // 35 UTF-16 units

TEST(ForumReplyLineTest, LinesAsComposed)
{
    struct Case {
        const char* name;
        ReplyLineInput reply;
        bool anonymous;
        std::string text;
        Runs runs;
    };
    // The topic's author is 100001.
    const Case cases[] = {
        {"a reply to the floor itself", {"阿青", "", "100002", "", "好"}, false, "阿青:好",
         {"text 0+4", "bold 0+2", "link 0+2 100002"}},
        {"an addressed reply", {"阿青", "小北", "100002", "100003", "嗯"}, false, "阿青回复小北:嗯",
         {"text 0+8", "bold 0+2", "bold 4+2", "link 0+2 100002", "link 4+2 100003"}},
        {"the replier answering himself takes the plain form", {"阿青", "阿青", "100002", "100009", "补充"}, false,
         "阿青:补充", {"text 0+5", "bold 0+2", "link 0+2 100002"}},
        {"the owner replies", {"楼主", "小北", "100001", "100003", "谢谢"}, false, "楼主" + kTag + "回复小北:谢谢",
         {"image 2+35 pomar_community_detailOwner 30x15", "text 0+44", "bold 0+2", "bold 39+2", "link 0+2 100001",
          "link 39+2 100003"}},
        {"the owner is answered", {"小北", "楼主", "100003", "100001", "同意"}, false, "小北回复楼主" + kTag + ":同意",
         {"image 6+35 pomar_community_detailOwner 30x15", "text 0+44", "bold 0+2", "bold 4+2", "link 0+2 100003",
          "link 4+2 100001"}},
        {"the owner answers the owner under another name: one tag, after the addressee",
         {"楼主", "主人", "100001", "100001", "哈"}, false, "楼主回复主人" + kTag + ":哈",
         {"image 6+35 pomar_community_detailOwner 30x15", "text 0+43", "bold 0+2", "bold 4+2", "link 0+2 100001",
          "link 4+2 100001"}},
        {"the owner replying to the floor", {"楼主", "", "100001", "", "嗯"}, false, "楼主" + kTag + ":嗯",
         {"image 2+35 pomar_community_detailOwner 30x15", "text 0+39", "bold 0+2", "link 0+2 100001"}},
        {"an anonymous topic has no tags", {"楼主", "小北", "100001", "100003", "嗯"}, true, "楼主回复小北:嗯",
         {"text 0+8", "bold 0+2", "bold 4+2", "link 0+2 100001", "link 4+2 100003"}},
        {"no addressee number: no addressee run, even when its name is in the content",
         {"阿青", "小北", "100002", "", "小北说得对"}, false, "阿青:小北说得对",
         {"text 0+8", "bold 0+2", "link 0+2 100002"}},
        {"emoji codes become emoji before the names are placed", {"[:D]阿青", "小北[:p]", "100002", "100003", "[:D]"},
         false, "\U0001F601阿青回复小北\U0001F604:\U0001F601",
         {"text 0+13", "bold 0+4", "bold 6+4", "link 0+4 100002", "link 6+4 100003"}},
        {"a name inside the other name is marked where it stands", {"小北北", "小北", "100002", "100003", "嗯"}, false,
         "小北北回复小北:嗯", {"text 0+9", "bold 0+3", "bold 5+2", "link 0+3 100002", "link 5+2 100003"}},
        {"a name inside the content is marked only as the name", {"阿青", "小北", "100002", "100003", "阿青和小北"},
         false, "阿青回复小北:阿青和小北",
         {"text 0+12", "bold 0+2", "bold 4+2", "link 0+2 100002", "link 4+2 100003"}},
        {"tag-shaped content stays text", {"阿青", "", "100002", "", "[pomar_community_detailOwner,30,15][cat,500,500]"},
         false, "阿青:[pomar_community_detailOwner,30,15][cat,500,500]", {"text 0+51", "bold 0+2", "link 0+2 100002"}},
        {"a tag-shaped name stays text", {"[cat,9,9]", "", "100002", "", "喵"}, false, "[cat,9,9]:喵",
         {"text 0+11", "bold 0+9", "link 0+9 100002"}},
        {"empty names get no runs", {"", "", "100002", "", "无名"}, false, ":无名", {"text 0+3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReplyLine line = reply_line::compose(c.reply, "100001", c.anonymous);
        EXPECT_EQ(line.text, c.text);
        EXPECT_EQ(describe(line), c.runs);
        for (const auto& run : line.runs) {
            EXPECT_LE(run.range.end(), ui::utf16Length(line.text));
        }
    }
}

TEST(ForumReplyLineTest, TheContainerKeepsTheRunsAndTheLineDefaults)
{
    ReplyLine line = reply_line::compose({"楼主", "小北", "100001", "100003", "谢谢大家的回复"}, "100001", false);
    auto container = reply_line::container(line, 285);
    EXPECT_EQ(container->text(), line.text);
    EXPECT_EQ(container->runs().size(), line.runs.size());
    EXPECT_EQ(container->textWidth(), 285);
    EXPECT_EQ(container->textColor, platform::Color::rgb(51, 51, 51));
    EXPECT_EQ(container->lineSpacing, 2);
    EXPECT_EQ(container->characterSpacing, 1);
    EXPECT_GT(container->textHeight(), 0);
    // A narrower column wraps the same line onto more lines.
    EXPECT_GT(reply_line::container(line, 60)->textHeight(), container->textHeight());
}

}  // namespace
