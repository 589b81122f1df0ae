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
// A report's reason (the report sheet offers four of four characters).
inline constexpr DemoTextBound kDemoReportReasonBound{20, "举报原因不能超过20个字"};
// The impression application: the name to appear in the impression, a
// place (province, city and district names together), and each answer (the
// occupation, and each personality answer after its question).
inline constexpr DemoTextBound kDemoApplicantNameBound{20, "名字不能超过20个字"};
inline constexpr DemoTextBound kDemoPlaceBound{50, "地址不能超过50个字"};
inline constexpr DemoTextBound kDemoAnswerBound{1000, "回答不能超过1000个字"};
inline constexpr DemoTextBound kDemoQuestionBound{50, "问题不能超过50个字"};

// Whole characters in the text, each face code counting one.
size_t demoCharacterCount(const std::string& text);

// Whether the text is within the bound.
bool demoTextFits(const std::string& text, const DemoTextBound& bound);

}  // namespace standin
