#pragma once

#include <memory>
#include <string>

#include "platform/core/JsonFwd.h"

namespace standin {

class DemoWorld;
class StandinService;

// The nickname the demo service refuses (with kRefusedNameMessage); every
// other nickname is taken.
inline constexpr const char* kRefusedName = "管理员";
inline constexpr const char* kRefusedNameMessage = "该昵称不可使用";
// The signature the demo service refuses (with kRefusedSignatureMessage).
inline constexpr const char* kRefusedSignature = "广告";
inline constexpr const char* kRefusedSignatureMessage = "签名含有敏感词";

// What the service derives from a birthday "yyyy.MM.dd" on the day
// `today` ("yyyy.MM.dd" too): {"birthday", "constellation", "age"} (the
// age in whole years, as text); null when either is no such date or the
// birthday comes after today.
platform::Json demoBirthdayFacts(const std::string& birthday, const std::string& today);
// Whether `text` is a date "yyyy.MM.dd" (`separator` between its numbers)
// of a day that exists, written in digits alone: no sign, space or control
// character, and each number in its places.
bool demoDateExists(const std::string& text, char separator);

// The own-profile editors' saves: "home/info/change/userInfo" (one of
// "birthday", answered with what it derives, "userName", "gender", "occId"
// with "occupation", "workDescript", which may be empty), the signature's
// "home/info/change/is" and "home/info/change/emotionStage". Each change
// is the requesting member's own in `world` from then on.
void installDemoEditors(StandinService& service, std::shared_ptr<DemoWorld> world);

}  // namespace standin
