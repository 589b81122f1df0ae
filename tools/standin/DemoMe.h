#pragma once

#include <string>

namespace standin {

class StandinService;

// The feedback content the demo service refuses (with kRefusedFeedbackMessage);
// every other feedback is taken.
inline constexpr const char* kRefusedFeedbackContent = "无";
inline constexpr const char* kRefusedFeedbackMessage = "反馈内容太短了，请多写几句";

// The Me tab's replies: "forum/myForum" (a member's own topics, newest first,
// page by page; an empty "pomar" stands for the member of the request's
// token) and "feedback/add".
void installDemoMe(StandinService& service);

}  // namespace standin
