/*
 * Round-trip tests for turning emoji faces into bracketed text codes and back, including text that
 * must pass through unchanged and non-string JSON input. One test checks the single left-to-right
 * code pass against a reference that replaces codes one at a time in face-table order, using both
 * fixed strings and 2000 generated ones. Other tests check the ordered face list, the named-face
 * lookups and the face panel. The panel test checks the grid frames, what counts as a face, and
 * the events reported to a delegate once one is set.
 */
#include <gtest/gtest.h>

#include "chat/ConvertToCommonEmoticonsHelper.h"
#include "chat/DXFaceView.h"
#include "chat/EmojiEmoticons.h"
#include "platform/core/Json.h"

namespace {

using Helper = ConvertToCommonEmoticonsHelper;

TEST(EmojiCodesTest, FacesBecomeCodesAndCodesBecomeFaces)
{
    struct Case {
        std::string faces;
        std::string codes;
    };
    // Each pair must hold in both directions, so one table covers encoding and decoding. The
    // bracketed case shows that surrounding brackets are kept around the code, and the empty
    // string must map to itself.
    for (const Case& c : {Case{"你好😁", "你好[:D]"}, Case{"😁😁", "[:D][:D]"}, Case{"[😁]", "[[:D]]"},
                          Case{"😱", "[(k)]"}, Case{"😋 vs 😇", "[(S)] vs [:s]"}, Case{"🙄", "[:|]"},
                          Case{"😴😷", "[(D)][):]"}, Case{"", ""}}) {
        EXPECT_EQ(Helper::convertToCommonEmoticons(c.faces), c.codes) << c.faces;
        EXPECT_EQ(Helper::convertToSystemEmoticons(c.codes), c.faces) << c.codes;
    }
}

TEST(EmojiCodesTest, OtherTextPassesThroughUnchanged)
{
    // Case matters; faces outside the table and unknown codes stay as they are.
    for (const std::string text : {"[:d]", "[(s)]", "[:x]", "[:D", "😀😏😑", "普通文字 abc"}) {
        EXPECT_EQ(Helper::convertToCommonEmoticons(text), text);
        EXPECT_EQ(Helper::convertToSystemEmoticons(text), text);
    }
    // A modifier after a face stays after its code.
    EXPECT_EQ(Helper::convertToCommonEmoticons("😁\xEF\xB8\x8F"), "[:D]\xEF\xB8\x8F");
    // Any JSON value that is not a string decodes to an empty string, including the empty JSON
    // string "\"\"".
    for (const char* value : {"42", "[1,2]", "null", "{}", "\"\""}) {
        EXPECT_EQ(Helper::convertToSystemEmoticons(platform::Json::parse(value)), "") << value;
    }
    EXPECT_EQ(Helper::convertToSystemEmoticons(platform::Json("[:D]")), "😁");
}

// Codes are turned in one pass from the left; that must give what replacing
// code by code in table order gives, whatever brackets and codes surround them.
TEST(EmojiCodesTest, CodesAmongBracketsTurnAsReplacingThemOneByOneWould)
{
    // Reference result: for each face in table order, replace every occurrence of its code. The
    // next search starts past the inserted emoji, so a replacement is never scanned again within
    // the same code's loop.
    const auto byTable = [](std::string text) {
        for (const auto& face : Helper::faceTable()) {
            const std::string code = face.code;
            const std::string emoji = Emoji::emojiWithCode(face.codePoint);
            for (size_t at = text.find(code); at != std::string::npos; at = text.find(code, at + emoji.size())) {
                text.replace(at, code.size(), emoji);
            }
        }
        return text;
    };
    // Stray brackets next to codes, adjacent codes, and codes that share characters must all give
    // the same result as the table-order reference.
    for (const std::string text : {"[:D]]", "[[:D]", "[a[:D]b]", "[:'(][:'(]", "[(})][({)]", "[:-#][:-*]x", "]["}) {
        EXPECT_EQ(Helper::convertToSystemEmoticons(text), byTable(text)) << text;
    }
    // Texts made of codes, their pieces, brackets and Chinese, from a fixed seed.
    std::vector<std::string> pieces = {"[", "]", "(", ")", ":", "-", "好", "a", " "};
    for (const auto& face : Helper::faceTable()) {
        pieces.push_back(face.code);
    }
    // A linear congruential generator with a fixed seed keeps the 2000 eight-piece texts the same
    // on every run. The bits above the lowest eight pick the piece.
    uint32_t seed = 12345;
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        for (int i = 0; i < 8; ++i) {
            seed = seed * 1664525u + 1013904223u;
            text += pieces[(seed >> 8) % pieces.size()];
        }
        ASSERT_EQ(Helper::convertToSystemEmoticons(text), byTable(text)) << text;
    }
}

TEST(EmojiCodesTest, FaceListAndNamedFaces)
{
    const auto faces = Emoji::allEmoji();
    // The face list has one entry per face-table row, in the same order, starting and ending with
    // the faces checked below.
    ASSERT_EQ(faces.size(), Helper::faceTable().size());
    EXPECT_EQ(faces.front(), "😷");
    EXPECT_EQ(faces.back(), "😴");
    EXPECT_EQ(EmojiEmoticons::allEmoticons(), faces);
    EXPECT_EQ(Emoji::emojiWithCode(0x1F637), "😷");
    EXPECT_EQ(EmojiEmoticons::grinningFace(), "😀");
    EXPECT_EQ(EmojiEmoticons::smilingFaceWithOpenMouthAndTightlyClosedEyes(), "😆");
    EXPECT_EQ(EmojiEmoticons::faceWithMedicalMask(), "😷");
    EXPECT_EQ(EmojiEmoticons::faceWithNoGoodGesture(), "🙅");
    EXPECT_EQ(EmojiEmoticons::personWithFoldedHands(), "🙏");
    EXPECT_EQ(EmojiEmoticons::named("wearyCatFace"), "🙀");
    EXPECT_EQ(EmojiEmoticons::named("noSuchFace"), "");
}

class PanelListener : public DXFaceDelegate {
public:
    void selectedFacialView(const std::string* face, bool isDelete) override
    {
        // On delete the face pointer is not read, so a delete event can carry no face.
        events.push_back(isDelete ? "delete" : *face);
    }
    void sendFace() override { events.push_back("send"); }
    std::vector<std::string> events;
};

TEST(EmojiCodesTest, PanelGridReportsFacesDeleteAndSend)
{
    // The panel is 320 by 200. The expected cells divide 310 by 8 columns and 190 by 5 rows. For
    // example, cell(9) is column 1, row 1, at (38.75, 38). Index 39 is the last cell, which the
    // delete button takes.
    DXFaceView panel(ui::Rect(0, 0, 320, 200));
    auto cell = [](int index) {
        const double w = 310.0 / 8, h = 190.0 / 5;
        return ui::Rect((index % 8) * w, (index / 8) * h, w, h);
    };
    EXPECT_EQ(panel.faceButton(9)->frame(), cell(9));
    EXPECT_EQ(panel.deleteButton()->frame(), cell(39));
    EXPECT_TRUE(panel.stringIsFace("🙄"));
    EXPECT_FALSE(panel.stringIsFace("😀"));
    EXPECT_FALSE(panel.stringIsFace("😁😁"));

    // With no delegate set, this tap must record nothing. The event list below therefore starts
    // with the tap that comes after setDelegate.
    panel.faceButton(1)->sendActionsForControlEvents(ui::ControlEventTouchUpInside);  // nobody listens yet
    auto listener = std::make_shared<PanelListener>();
    panel.setDelegate(listener);
    panel.faceButton(1)->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    panel.deleteButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    panel.sendButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(listener->events, (std::vector<std::string>{"😁", "delete", "send"}));
}

}  // namespace
