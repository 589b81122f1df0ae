#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/JsonRowStore.h"
#include "platform/graphics/Image.h"
#include "tests/tools/DemoServiceFixture.h"
#include "tools/standin/DemoImpressions.h"
#include "tools/standin/DemoNews.h"
#include "tools/standin/DemoReports.h"
#include "tools/standin/DemoTextBounds.h"

using platform::Json;

namespace {

// A text of exactly `count` whole characters as the app counts them, among
// them a face code, an emoji with its skin tone, a flag and a letter with its
// combining mark, each one character.
std::string textOf(size_t count)
{
    const char* const special[] = {"[:D]", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3",
                                   "e\xCC\x81"};
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += i < std::size(special) ? special[i] : "月";
    }
    return text;
}

TEST(DemoTextBounds, CharactersAreCountedWholeWithEachFaceCodeOne)
{
    const std::pair<std::string, size_t> cases[] = {
        {"", 0},
        {"月亮", 2},
        {"[:D]", 1},
        {"[:-o][(H)]好", 3},
        {"[]", 2},
        {"[a]", 3},
        {"[abcd]", 6},
        {"[:D", 3},
        {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 1},
        {"e\xCC\x81", 1},
        {textOf(30), 30},
    };
    for (const auto& [text, count] : cases) {
        EXPECT_EQ(standin::demoCharacterCount(text), count) << text;
    }
    // Bytes that are no UTF-8 are counted, not trusted.
    EXPECT_GE(standin::demoCharacterCount("\xFF\xFE\xFD"), 1u);
    EXPECT_FALSE(standin::demoTextFits(std::string(3000, '\xFF'), standin::kDemoTopicBound));
    EXPECT_TRUE(standin::demoTextFits(textOf(20), standin::kDemoNameBound));
    EXPECT_FALSE(standin::demoTextFits(textOf(21), standin::kDemoNameBound));
    // A text far over its bound is refused by its size alone.
    EXPECT_FALSE(standin::demoTextFits(std::string(900 * 1024, 'a'), standin::kDemoTopicBound));
}

using FormFields = std::vector<std::pair<std::string, std::string>>;

struct BoundedField {
    const char* route;
    standin::DemoTextBound bound;
    // The request's fields with the text in its place.
    std::function<FormFields(const std::string& text)> fields;
};

// The texts members send, held to the bounds of the app's own inputs, against
// the demo service on a state folder of its own, as the demo account.
class DemoTextBoundsService : public DemoStateFixture {
protected:
    Json as(const std::string& path, Fields params) { return post(path, std::move(params), demoToken()); }

    std::string firstFloor(const std::string& topic)
    {
        return replyText(as("forumReply/detailedShow",
                            {{"id", topic}, {"sort", "1"}, {"page", "1"}, {"pageSize", "20"}})["data"][0]["id"]);
    }
    std::string uploadPicture()
    {
        const std::string photo = platform::Image::solid(platform::Color::rgb(90, 160, 60), {24, 24}, 1)->jpegData(0.9);
        return replyText(postFiles("img/uploads", {}, {{"imgs", photo}}, demoToken())["message"]);
    }
    // The first comment of a slow-life article's, an impression's and an offline event's lists.
    std::string firstNewsComment()
    {
        return replyText(as(
            "news/comment",
            {{"page", "1"}, {"pageSize", "20"}, {"newsId", itemOf(standin::DemoNewsKind::SlowLife)}})["data"][0]["id"]);
    }
    std::string firstImpressionComment()
    {
        return replyText(
            as("impressCommentApi/list",
               {{"page", "1"},
                {"pageSize", "20"},
                {"impressEditId", itemOf(standin::DemoNewsKind::Impression)}})["data"][0]["impressCommentId"]);
    }
    std::string firstReview()
    {
        return replyText(as("oeyApi/comment/list/9", {{"page", "1"}, {"pageSize", "20"}})["data"][0]["oecmtId"]);
    }
    // Every text a member sends: its route, its bound and its request.
    std::vector<BoundedField> boundedFields();
    static std::string itemOf(standin::DemoNewsKind kind)
    {
        for (const auto& item : standin::demoNewsItems()) {
            if (item.kind == kind) {
                return std::to_string(item.id);
            }
        }
        return "";
    }
    int registrations_ = 0;  // the numbers registered so far
};

std::vector<BoundedField> DemoTextBoundsService::boundedFields()
{
    const std::string topic = "1060";
    const std::string floor = firstFloor(topic);
    const std::string news = itemOf(standin::DemoNewsKind::SlowLife);
    const std::string impression = itemOf(standin::DemoNewsKind::Impression);
    const std::string newsComment = firstNewsComment();
    const std::string impressionComment = firstImpressionComment();
    const std::string review = firstReview();
    const std::string post =
        replyText(as("friend/album/index", {{"page", "1"}, {"pageSize", "20"}, {"pomar", "10086"}})["data"][0]["id"]);
    EXPECT_FALSE(floor.empty() || newsComment.empty() || impressionComment.empty() || review.empty() || post.empty());

    using Fields = FormFields;
    // Each request is made later: what it names is captured by value.
    return {
        {"forum/publish", standin::kDemoTitleBound,
         [](const std::string& text) {
             return Fields{{"anonymous", "0"}, {"content", "内容"}, {"forumType", "14"},
                           {"imgs", ""},       {"phoneType", "1"},  {"title", text}};
         }},
        {"forum/publish", standin::kDemoTopicBound,
         [](const std::string& text) {
             return Fields{{"anonymous", "0"}, {"content", text},  {"forumType", "14"},
                           {"imgs", ""},       {"phoneType", "1"}, {"title", "标题"}};
         }},
        {"forumReply/publish", standin::kDemoReplyBound,
         [=, this](const std::string& text) {
             return Fields{{"id", topic}, {"content", text}, {"imgs", ""}};
         }},
        {"forumReplyMutual/publish", standin::kDemoReplyBound,
         [=, this](const std::string& text) {
             return Fields{{"forumReplyId", floor}, {"toPomar", ""}, {"content", text}};
         }},
        {"news/publish", standin::kDemoCommentBound,
         [=, this](const std::string& text) {
             return Fields{{"id", news}, {"content", text}};
         }},
        {"impressCommentApi/publish", standin::kDemoCommentBound,
         [=, this](const std::string& text) {
             return Fields{{"impressEditId", impression}, {"content", text}};
         }},
        {"newsReplyMutual/publish", standin::kDemoReplyBound,
         [=, this](const std::string& text) {
             return Fields{{"newsReplyId", newsComment}, {"toPomar", "100003"}, {"content", text}};
         }},
        {"impressReplyApi/publish", standin::kDemoReplyBound,
         [=, this](const std::string& text) {
             return Fields{{"impressCommentId", impressionComment}, {"toPomar", "100003"}, {"content", text}};
         }},
        {"oeyApi/comment/reply", standin::kDemoReplyBound,
         [=, this](const std::string& text) {
             return Fields{{"oecmtId", review}, {"content", text}};
         }},
        {"friend/album/publish", standin::kDemoCommentBound,
         [=, this](const std::string& text) {
             return Fields{{"id", post}, {"content", text}};
         }},
        {"friend/album/add", standin::kDemoAlbumPostBound,
         [=, this](const std::string& text) {
             return Fields{{"content", text}, {"imgs", uploadPicture()}};
         }},
        {"home/info/change/userInfo", standin::kDemoNameBound,
         [](const std::string& text) {
             return Fields{{"userName", text}};
         }},
        {"home/info/change/userInfo", standin::kDemoIntroductionBound,
         [](const std::string& text) {
             return Fields{{"workDescript", text}};
         }},
        {"home/info/change/userInfo", standin::kDemoOccupationBound,
         [](const std::string& text) {
             return Fields{{"occId", "3"}, {"occupation", text}};
         }},
        {"home/info/change/userInfo", standin::kDemoOccupationIdBound,
         [](const std::string& text) {
             return Fields{{"occId", text}, {"occupation", "教师"}};
         }},
        {"home/info/change/is", standin::kDemoSignatureBound,
         [](const std::string& text) {
             return Fields{{"is", text}};
         }},
        {"home/register/newConfirm", standin::kDemoNameBound,
         [=, this](const std::string& text) {
             // A new number each time, its code asked for first.
             const std::string phone = "1390013" + std::to_string(9000 + registrations_++);
             as("home/register/newIndex", {{"no", phone}});
             return Fields{{"no", phone}, {"pwd", "secret"}, {"userName", text}, {"code", "123456"}};
         }},
        {"complaint/complain", standin::kDemoReportReasonBound,
         [](const std::string& text) {
             return Fields{{"content", text}, {"complainType", "member"}, {"pomar", "100003"}};
         }},
        {"impressApi/add", standin::kDemoApplicantNameBound,
         [=, this](const std::string& text) {
             return Fields{{"userName", text}, {"imgs", uploadPicture()}};
         }},
        {"impressApi/add", standin::kDemoPlaceBound,
         [=, this](const std::string& text) {
             return Fields{{"userName", "林小月"}, {"nowHome", text}, {"imgs", uploadPicture()}};
         }},
        {"impressApi/add", standin::kDemoPlaceBound,
         [=, this](const std::string& text) {
             return Fields{{"userName", "林小月"}, {"familyHome", text}, {"imgs", uploadPicture()}};
         }},
        {"impressApi/add", standin::kDemoAnswerBound,
         [=, this](const std::string& text) {
             return Fields{{"userName", "林小月"}, {"occupation", text}, {"imgs", uploadPicture()}};
         }},
        {"impressApi/add", standin::kDemoAnswerBound,
         [=, this](const std::string& text) {
             return Fields{{"userName", "林小月"}, {"quest3", "你的偶像是谁？#_#" + text}, {"imgs", uploadPicture()}};
         }},
        {"impressApi/add", standin::kDemoQuestionBound,
         [=, this](const std::string& text) {
             return Fields{{"userName", "林小月"}, {"quest5", text + "#_#一次旅行"}, {"imgs", uploadPicture()}};
         }},
        {"feedback/add", standin::kDemoFeedbackBound,
         [](const std::string& text) {
             return Fields{{"type", "2"}, {"content", text}, {"userName", ""}, {"tel", ""}};
         }},
        {"feedback/add", standin::kDemoFeedbackFieldBound,
         [](const std::string& text) {
             return Fields{{"type", "2"}, {"content", "很好用"}, {"userName", text}, {"tel", ""}};
         }},
        {"feedback/add", standin::kDemoFeedbackFieldBound,
         [](const std::string& text) {
             return Fields{{"type", "2"}, {"content", "很好用"}, {"userName", ""}, {"tel", text}};
         }},
    };
}

// Each text a member sends is taken at its bound and refused one character
// over it, with the refusal's message, and nothing of the refused one is kept.
TEST_F(DemoTextBoundsService, EveryTextIsTakenAtItsBoundAndRefusedOver)
{
    for (const auto& c : boundedFields()) {
        SCOPED_TRACE(std::string(c.route) + " " + c.bound.refusal);
        // One character over, one no accepted text has.
        const std::string over = textOf(c.bound.limit) + "溢";
        const std::string huge(900 * 1024, 'x');
        for (const std::string& refused : {over, huge}) {
            const Json reply = as(c.route, c.fields(refused));
            EXPECT_EQ(reply["success"], 0) << reply.dump();
            EXPECT_EQ(reply["message"], c.bound.refusal);
        }
        const Json taken = as(c.route, c.fields(textOf(c.bound.limit)));
        EXPECT_EQ(taken["success"], 1) << taken.dump();
        for (const auto& row : keptRows(state_)) {
            EXPECT_EQ(row.find(over), std::string::npos) << row.substr(0, 80);
            EXPECT_EQ(row.find(huge.substr(0, 2000)), std::string::npos) << row.substr(0, 80);
        }
    }
}

// Each text a member sends is valid UTF-8 with no control characters but
// tabs and line breaks: a stray continuation byte, an overlong form, a
// surrogate encoded as UTF-8, a cut sequence, NUL and the other controls
// are refused with one message wherever they come, and nothing of the
// request is kept; line breaks as the app sends them ("\n", "\r\n", "\r"),
// tabs, faces and Chinese are kept as sent.
TEST_F(DemoTextBoundsService, EveryTextIsValidUtf8WithNoControlsButTabsAndLineBreaks)
{
    const std::pair<const char*, std::string> refused[] = {
        {"a stray continuation byte", "好\x80看"},
        {"an overlong form", "好\xC0\xAF看"},
        {"an overlong form of three bytes", "好\xE0\x80\xAF看"},
        {"a surrogate as UTF-8", "好\xED\xA0\x80看"},
        {"a sequence past U+10FFFF", "好\xF4\x90\x80\x80看"},
        {"a cut sequence at the end", "好看\xE5\xA5"},
        {"a cut sequence inside", "好\xE5\xA5看"},
        {"NUL", std::string("好\0看", 7)},
        {"an escape", "好\x1B[31m看"},
        {"a vertical tab", "好\v看"},
        {"DEL", "好\x7F看"},
        {"a C1 control", "好\xC2\x85看"},
    };
    int taken = 0;  // each field's text is its own
    for (const auto& c : boundedFields()) {
        SCOPED_TRACE(std::string(c.route) + " " + c.bound.refusal);
        for (const auto& [name, text] : refused) {
            SCOPED_TRACE(name);
            const FormFields fields = c.fields(text);
            const auto rows = keptRows(state_);
            const Json reply = as(c.route, fields);
            EXPECT_EQ(reply["success"], 0) << reply.dump();
            EXPECT_EQ(reply["message"], standin::kDemoTextInvalid);
            EXPECT_TRUE(keptRows(state_) == rows) << "nothing of it is kept";
        }
        const std::string text = "第一行\n第二行\r\n第三行\r\t末尾\xF0\x9F\x98\x80[:D]" + std::to_string(++taken);
        const Json reply = as(c.route, c.fields(text));
        EXPECT_EQ(reply["success"], 1) << reply.dump();
        // Kept as sent: a row holds the text's JSON form, line breaks and all.
        const std::string kept = Json(text).dump();
        const auto rows = keptRows(state_);
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const std::string& row) {
            return row.find(kept.substr(1, kept.size() - 2)) != std::string::npos;
        }));
    }
}

// A member number a member sends is a member's number: a reply addressed to
// a number nobody has, one of half a million digits among them, or a report
// naming one, is refused and leaves nothing in the store, while a plain read
// beside it is answered; the same request to a member goes through.
TEST_F(DemoTextBoundsService, EveryMemberNumberSentIsAMembersNumber)
{
    const std::string newsComment = firstNewsComment();
    const std::string impressionComment = firstImpressionComment();
    const std::string review = firstReview();
    // A topic whose author is not anonymous: there every sub-reply goes to whom it names.
    const std::string floor = firstFloor("1059");
    struct Case {
        const char* route;
        FormFields fields;       // the request's other fields
        const char* numberName;  // the field that names a member
        const char* refusal;
    };
    const Case cases[] = {
        {"newsReplyMutual/publish",
         {{"newsReplyId", newsComment}, {"content", "回复"}},
         "toPomar",
         standin::kDemoUnknownMember},
        {"impressReplyApi/publish",
         {{"impressCommentId", impressionComment}, {"content", "回复"}},
         "toPomar",
         standin::kDemoUnknownMember},
        {"oeyApi/comment/reply", {{"oecmtId", review}, {"content", "回复"}}, "toPomar", standin::kDemoUnknownMember},
        {"forumReplyMutual/publish",
         {{"forumReplyId", floor}, {"content", "回复"}},
         "toPomar",
         standin::kDemoUnknownMember},
        {"complaint/complain",
         {{"content", "广告骚扰"}, {"complainType", "album"}},
         "pomar",
         standin::kDemoReportNamesNothing},
    };
    auto fieldsOf = [](const Case& c, const std::string& number) {
        FormFields fields = c.fields;
        fields.emplace_back(c.numberName, number);
        return fields;
    };
    const std::string huge(500'000, '7');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        for (const std::string& nobody : {huge, std::string("99999"), std::string("0100003")}) {
            const auto rows = keptRows(state_);
            const Json reply = as(c.route, fieldsOf(c, nobody));
            EXPECT_EQ(reply["success"], 0) << reply.dump().substr(0, 200);
            EXPECT_EQ(reply["message"], c.refusal);
            EXPECT_EQ(keptRows(state_), rows);
            EXPECT_EQ(as("forum/counts", {})["success"], 1) << "a plain read beside it";
        }
        const Json taken = as(c.route, fieldsOf(c, "100003"));
        EXPECT_EQ(taken["success"], 1) << taken.dump();
    }
}

// An impression application keeps the questionnaire's fields alone, each
// within its bound: a name of 100,000 characters is refused, 900 fields the
// questionnaire does not send are not kept, nor is what no field of it
// says; a birthday that is no date or of no such day, a weight that is no number and more
// photos than an upload takes are refused.
TEST_F(DemoTextBoundsService, AnApplicationKeepsTheQuestionnairesFieldsAlone)
{
    const std::string photo = uploadPicture();
    FormFields application = {{"userName", "林小月"},
                              {"birthday", "1996-05-12"},
                              {"nowHome", "浙江省杭州市西湖区"},
                              {"familyHome", "浙江省温州市鹿城区"},
                              {"occupation", "产品经理"},
                              {"imgs", photo},
                              {"weight", "50"},
                              {"height", "165"},
                              {"quest1", "你的性格是怎样呢？#_#开朗"},
                              {"open", "1"}};
    struct Case {
        const char* name;
        FormFields changed;
        const char* refusal;
    };
    const Case cases[] = {
        {"a name of 100,000 characters",
         {{"userName", std::string(100'000, 'x')}},
         standin::kDemoApplicantNameBound.refusal},
        {"a birthday that is no date", {{"birthday", "1996-13-40"}}, "生日格式不正确"},
        {"a birthday of no such day", {{"birthday", "1996-02-30"}}, "生日格式不正确"},
        {"a weight that is no number", {{"weight", "五十"}}, standin::kDemoBodyMeasureWrong},
        {"a weight after a control character", {{"weight", "\v50"}}, standin::kDemoBodyMeasureWrong},
        {"a height with a sign and a space", {{"height", "+ 165"}}, standin::kDemoBodyMeasureWrong},
        {"a height with a sign", {{"height", "+165"}}, standin::kDemoBodyMeasureWrong},
        {"a height past reason", {{"height", std::string(30, '9')}}, standin::kDemoBodyMeasureWrong},
        {"thirteen photos",
         {{"imgs",
           [&] {
               std::string thirteen;
               for (int i = 0; i < 13; ++i) {
                   thirteen += (thirteen.empty() ? "" : ",") + uploadPicture();
               }
               return thirteen;
           }()}},
         standin::kDemoApplicationPhotosTooMany},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormFields fields = application;
        for (const auto& [name, value] : c.changed) {
            for (auto& field : fields) {
                field.second = field.first == name ? value : field.second;
            }
        }
        const Json reply = as("impressApi/add", fields);
        EXPECT_EQ(reply["success"], 0);
        EXPECT_EQ(reply["message"], c.refusal);
        EXPECT_EQ(as("forum/counts", {})["success"], 1) << "a plain read beside it";
    }
    FormFields padded = application;
    for (int i = 0; i < 900; ++i) {
        padded.emplace_back("extra" + std::to_string(i), "多余的内容" + std::to_string(i));
    }
    const Json taken = as("impressApi/add", padded);
    ASSERT_EQ(taken["success"], 1) << taken.dump();
    Json kept;
    for (const auto& row : keptRows(state_)) {
        if (row.rfind("impressionApplications/10086=", 0) == 0) {
            kept = Json::parse(row.substr(row.find('=') + 1));
        }
    }
    std::set<std::string> keys;
    for (const auto& [key, value] : kept.items()) {
        keys.insert(key);
    }
    EXPECT_EQ(keys,
              (std::set<std::string>{"userName", "birthday", "nowHome", "familyHome", "occupation", "imgs", "weight",
                                     "height", "quest1", "quest2", "quest3", "quest4", "quest5", "open"}));
    EXPECT_EQ(kept["imgs"], Json::array({photo}));
    EXPECT_EQ(kept["weight"], 50);
}

// Each floor and each sub-reply is a row of its own: a new one writes its own
// row, and neither the topic's row nor another floor's holds its text.
TEST_F(DemoTextBoundsService, AFloorIsARowOfItsOwn)
{
    const std::string topic = "1060";
    auto publish = [&](const std::string& content) {
        return replyText(as("forumReply/publish", {{"id", topic}, {"content", content}, {"imgs", ""}})["data"]["id"]);
    };
    const std::string first = publish("第一层的话");
    const std::string second = publish("第二层的话");
    const Json sub =
        as("forumReplyMutual/publish", {{"forumReplyId", first}, {"toPomar", ""}, {"content", "楼中的话"}});
    ASSERT_EQ(sub["success"], 1) << sub.dump();
    const std::string subId = replyText(sub["data"]["id"]);
    for (const auto& [text, row] :
         {std::pair{"第一层的话", "floor/" + first + "="}, std::pair{"第二层的话", "floor/" + second + "="},
          std::pair{"楼中的话", "floorReply/" + subId + "="}}) {
        std::vector<std::string> holding;
        for (const auto& kept : keptRows(state_)) {
            if (kept.find(text) != std::string::npos) {
                holding.push_back(kept.substr(0, kept.find('=') + 1));
            }
        }
        EXPECT_EQ(holding, std::vector<std::string>{row}) << text;
    }
}

// A store of an older run that kept a topic's floors in one row is converted
// when it is opened: the floors and their sub-replies show as they were, each
// is a row of its own from then on, and new floors get ids above theirs.
TEST_F(DemoTextBoundsService, AnOlderStoresFloorsAreConvertedWhenOpened)
{
    stopService();
    {
        auto store = platform::JsonRowStore::open(state_ + "/world.db");
        const Json floors = Json::array({{{"id", 950001},
                                          {"pomar", "100002"},
                                          {"content", "旧的一楼"},
                                          {"pictures", Json::array()},
                                          {"createTime", 1700000000000},
                                          {"replies", Json::array({{{"id", 950003},
                                                                    {"fromPomar", "100003"},
                                                                    {"toPomar", ""},
                                                                    {"content", "旧的回复"},
                                                                    {"createTime", 1700000001000}}})}},
                                         {{"id", 950002},
                                          {"pomar", "10086"},
                                          {"content", "旧的二楼"},
                                          {"pictures", Json::array()},
                                          {"createTime", 1700000002000},
                                          {"replies", Json::array()}}});
        ASSERT_TRUE(store->put("floors", "1060", floors));
        ASSERT_TRUE(store->put("counters", "nextFloorId", 950003));
    }
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "converted" : "the next run");
        startService(state_);
        const Json shown =
            as("forumReply/detailedShow", {{"id", "1060"}, {"sort", "1"}, {"page", "1"}, {"pageSize", "20"}})["data"];
        ASSERT_EQ(shown.size(), 2u) << shown.dump();
        EXPECT_EQ(shown[0]["content"], "旧的一楼");
        EXPECT_EQ(shown[0]["frmList"][0]["content"], "旧的回复");
        EXPECT_EQ(shown[1]["content"], "旧的二楼");
        for (const auto& row : keptRows(state_)) {
            EXPECT_NE(row.rfind("floors/", 0), 0u) << "the older row stays: " << row;
        }
        const auto rows = keptRows(state_);
        for (const std::string key : {"floor/950001=", "floor/950002=", "floorReply/950003=", "floorTopics/1060="}) {
            EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const std::string& r) {
                return r.rfind(key, 0) == 0;
            })) << key;
        }
        stopService();
    }
    startService(state_);
    const Json added = as("forumReply/publish", {{"id", "1060"}, {"content", "新的一层"}, {"imgs", ""}});
    ASSERT_EQ(added["success"], 1);
    EXPECT_GT(added["data"]["id"].get<int64_t>(), 950003);
}

}  // namespace
