#pragma once

#include <cstddef>
#include <string>

namespace standin {

// The longest text a member may send in one field, in whole characters as the
// app counts them (its TextLimit rule: an emoji with its skin tone, a flag, a
// letter with its marks are one each), with the refusal of a longer one. A
// face the app sends as a bracketed code ("[:D]") is one character, as the
// member typed it. The bounds are those of the app's own inputs; a text the
// app does not bound (a floor, a reply, a comment) is held to the longest the
// app lets a member write, a topic's text.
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

// Whole characters in the text, each face code counting one.
size_t demoCharacterCount(const std::string& text);

// Whether the text is within the bound.
bool demoTextFits(const std::string& text, const DemoTextBound& bound);

}  // namespace standin
