#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "tools/standin/DemoTextBounds.h"

namespace standin {

class DemoWorld;
class StandinService;

// The feedback content the demo service refuses (with kRefusedFeedbackMessage);
// every other feedback that passes the checks below is taken.
inline constexpr const char* kRefusedFeedbackContent = "无";
inline constexpr const char* kRefusedFeedbackMessage = "反馈内容太短了，请多写几句";

// The Me tab's feedback, "feedback/add" (its own topics, "forum/myForum",
// are answered with the sections), for the member of the token (any other
// request is refused with StandinService::kLoginFirst). The category
// ("type") is one of "1" to "5" (kFeedbackTypeWrong); the content shows
// something besides blanks (kFeedbackEmpty) and has at most
// kFeedbackContentLimit characters (kFeedbackTooLong); the name and the
// contact ("userName", "tel") at most kFeedbackFieldLimit each
// (kFeedbackFieldTooLong); each of them valid text (demoTextRefusal). A feedback taken is answered "反馈成功" and kept
// in the world's store, part "feedback", one row a member holding her
// latest kFeedbackKept.
void installDemoMe(StandinService& service, std::shared_ptr<DemoWorld> world);

inline constexpr size_t kFeedbackContentLimit = kDemoFeedbackBound.limit;
inline constexpr size_t kFeedbackFieldLimit = kDemoFeedbackFieldBound.limit;
inline constexpr size_t kFeedbackKept = 20;
inline constexpr const char* kFeedbackTypeWrong = "请选择反馈类型";
inline constexpr const char* kFeedbackEmpty = "请输入您宝贵的意见或反馈!";
inline constexpr const char* kFeedbackTooLong = kDemoFeedbackBound.refusal;
inline constexpr const char* kFeedbackFieldTooLong = kDemoFeedbackFieldBound.refusal;

}  // namespace standin
