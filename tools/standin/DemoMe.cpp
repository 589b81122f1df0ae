/*
 * Registers the member handler "feedback/add". It checks the type, the content and the optional
 * contact fields in order, and the first failure decides the refusal. Accepted feedback is
 * appended to the member's row in the world's store, which keeps only the latest kFeedbackKept
 * entries.
 */
#include "tools/standin/DemoMe.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "platform/core/Json.h"
#include "platform/core/JsonRowStore.h"
#include "tools/standin/DemoReplies.h"
#include "tools/standin/DemoTextBounds.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/StandinService.h"

namespace standin {

using platform::Json;

namespace {

// Whether any character of a text shows: white space and invisible format
// characters do not (the text is valid UTF-8: demoTextRefusal took it).
bool shows(const std::string& text)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = int32_t(text.size());
    for (int32_t at = 0; at < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, at, length, c);
        // A negative c marks an ill-formed sequence and counts as showing. For example, a space
        // followed by a zero-width space (a format character) shows nothing, while "a" shows.
        if (c < 0 || (!u_isUWhiteSpace(c) && u_charType(c) != U_FORMAT_CHAR)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void installDemoMe(StandinService& service, std::shared_ptr<DemoWorld> world)
{
    service.setMemberHandler("feedback/add", [world](const ServiceRequest& request, Json& reply) {
        // A type from 1 to 5 passes; a missing type reads as 0 and is refused along with the other
        // values out of range.
        const int64_t type = number(request.parameter("type"), 0);
        if (type < 1 || type > 5) {
            refuse(reply, kFeedbackTypeWrong);
            return;
        }
        const std::string content = request.parameter("content");
        if (const char* refusal = demoTextRefusal(content, kDemoFeedbackBound)) {
            refuse(reply, refusal);
            return;
        }
        // Runs only after demoTextRefusal has accepted the text, which shows relies on to read it
        // as UTF-8.
        if (!shows(content)) {
            refuse(reply, kFeedbackEmpty);
            return;
        }
        if (content == kRefusedFeedbackContent) {
            refuse(reply, kRefusedFeedbackMessage);
            return;
        }
        Json feedback = {{"type", type}, {"content", content}, {"time", nowMilliseconds()}};
        for (const char* name : {"userName", "tel"}) {
            const std::string value = request.parameter(name);
            // A refusal of either field drops the whole feedback, including the content that
            // already passed.
            if (const char* refusal = demoTextRefusal(value, kDemoFeedbackFieldBound)) {
                refuse(reply, refusal);
                return;
            }
            feedback[name] = value;
        }
        // The member's latest, oldest first.
        Json kept = world->store()->row("feedback", request.member).value_or(Json::array());
        // A row that is not an array is replaced rather than appended to.
        if (!kept.is_array()) {
            kept = Json::array();
        }
        kept.push_back(std::move(feedback));
        if (kept.size() > kFeedbackKept) {
            // Drops the oldest entries so that exactly kFeedbackKept remain, the new one last.
            kept.erase(kept.begin(), kept.begin() + std::ptrdiff_t(kept.size() - kFeedbackKept));
        }
        world->store()->put("feedback", request.member, kept);
        succeed(reply, nullptr, "反馈成功");
    });
}

}  // namespace standin
