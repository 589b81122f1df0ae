#pragma once

#include <string>

namespace standin {

class StandinService;

// The feedback content the demo service refuses (with kRefusedFeedbackMessage);
// every other feedback is taken.
inline constexpr const char* kRefusedFeedbackContent = "无";
inline constexpr const char* kRefusedFeedbackMessage = "反馈内容太短了，请多写几句";

// The Me tab's feedback reply, "feedback/add" (its own topics, "forum/myForum",
// are answered with the sections).
void installDemoMe(StandinService& service);

}  // namespace standin
