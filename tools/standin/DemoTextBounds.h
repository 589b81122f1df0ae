#pragma once

#include <cstddef>
#include <string>

namespace standin {

// The longest text a member may send in one field, in whole characters as the
// app counts them (its TextLimit rule: an emoji with its skin tone, a flag, a
// letter with its marks are one each), with the refusal of a longer one. A
// face the app sends as a bracketed code ("[:D]") is one character, as the
// member typed it. The bounds are those of the app's own inputs; a text the
// app does not bound (a floor, a reply, a comment, a questionnaire's answer)
// is held to the longest the app lets a member write, a topic's text; a text
// the member picks rather than types (a report's reason, a place) to a few
// times the longest the app offers.
struct DemoTextBound {
    size_t limit;
    const char* refusal;
};

inline constexpr DemoTextBound kDemoTitleBound{30, "标题不能超过30个字"};
inline constexpr DemoTextBound kDemoTopicBound{1000, "内容不能超过1000个字"};
inline constexpr DemoTextBound kDemoReplyBound{1000, "回复内容不能超过1000个字"};
inline constexpr DemoTextBound kDemoCommentBound{1000, "评论内容不能超过1000个字"};
inline constexpr DemoTextBound kDemoAlbumPostBound{200, "内容不能超过200个字"};
inline constexpr DemoTextBound kDemoNameBound{20, "昵称不能超过20个字"};
inline constexpr DemoTextBound kDemoSignatureBound{50, "个性签名过长"};
inline constexpr DemoTextBound kDemoIntroductionBound{30, "一句话简介过长"};
inline constexpr DemoTextBound kDemoOccupationBound{20, "职业不能超过20个字"};
// The occupation menu's id sent beside the occupation (the menu's are a few
// digits; the bound leaves room for a longer menu).
inline constexpr DemoTextBound kDemoOccupationIdBound{20, "职业编号不能超过20个字"};
// A report's reason (the report sheet offers four of four characters).
inline constexpr DemoTextBound kDemoReportReasonBound{20, "举报原因不能超过20个字"};
// The impression application: the name to appear in the impression, a
// place (province, city and district names together), and each answer (the
// occupation, and each personality answer after its question).
inline constexpr DemoTextBound kDemoApplicantNameBound{20, "名字不能超过20个字"};
inline constexpr DemoTextBound kDemoPlaceBound{50, "地址不能超过50个字"};
inline constexpr DemoTextBound kDemoAnswerBound{1000, "回答不能超过1000个字"};
inline constexpr DemoTextBound kDemoQuestionBound{50, "问题不能超过50个字"};
// The Me tab's feedback: its content, and the name and contact beside it.
inline constexpr DemoTextBound kDemoFeedbackBound{1000, "反馈内容不能超过1000字"};
inline constexpr DemoTextBound kDemoFeedbackFieldBound{64, "姓名或联系方式太长了"};

// The refusal of a text that is no valid UTF-8 (a stray or cut sequence, an
// overlong form, a surrogate, past U+10FFFF) or that carries a control
// character other than a tab or a line break. A line break is "\n", "\r\n"
// or "\r", as the app's text views send it; NUL, the other C0 controls,
// DEL and the C1 controls are refused.
inline constexpr const char* kDemoTextInvalid = "内容含有无效字符";

// Whole characters in the text, each face code counting one.
size_t demoCharacterCount(const std::string& text);

// Whether the text is valid UTF-8 with no control characters but tabs and
// line breaks (platform::isPlainText, the rule the chat service holds its
// messages to as well).
bool demoTextValid(const std::string& text);

// What every text a member sends is held to, in one place: nullptr when the
// text is taken, else its refusal: the bound's (a text far over it is
// refused by its size alone, unread), then kDemoTextInvalid, then the
// bound's again for a text of more characters than the bound.
const char* demoTextRefusal(const std::string& text, const DemoTextBound& bound);

// Whether the text is taken (demoTextRefusal answers nothing).
bool demoTextFits(const std::string& text, const DemoTextBound& bound);

}  // namespace standin
