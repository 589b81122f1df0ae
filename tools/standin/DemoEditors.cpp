#include "tools/standin/DemoEditors.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <utility>

#include "platform/core/Json.h"
#include "tools/standin/DemoReplies.h"
#include "tools/standin/DemoTextBounds.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/StandinService.h"

namespace standin {
namespace {

using platform::Json;

struct Date {
    int year = 0;
    int month = 0;
    int day = 0;
};

// The number of the digits text[at, at + count), -1 when any of them is no digit.
int digitsAt(const std::string& text, size_t at, size_t count)
{
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return -1;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// A date "yyyy.MM.dd" as the birthday panel writes it (or with another
// `separator`): digits in their places and the two separators, nothing else
// (no sign, space or control character, no digit more or less), of a day
// that exists.
bool readDate(const std::string& text, Date& date, char separator = '.')
{
    if (text.size() != 10 || text[4] != separator || text[7] != separator) {
        return false;
    }
    date.year = digitsAt(text, 0, 4);
    date.month = digitsAt(text, 5, 2);
    date.day = digitsAt(text, 8, 2);
    static const std::array<int, 12> days = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (date.year < 1 || date.month < 1 || date.month > 12 || date.day < 1 || date.day > days[size_t(date.month - 1)]) {
        return false;
    }
    const bool leap = (date.year % 4 == 0 && date.year % 100 != 0) || date.year % 400 == 0;
    return !(date.month == 2 && date.day == 29 && !leap);
}

// The sign by the first day of each (month, day) range.
std::string constellationOf(int month, int day)
{
    struct Sign {
        int month;
        int day;  // first day of the sign in that month
        const char* name;
    };
    static const Sign signs[] = {{1, 20, "水瓶座"}, {2, 19, "双鱼座"}, {3, 21, "白羊座"}, {4, 20, "金牛座"},
                                 {5, 21, "双子座"}, {6, 22, "巨蟹座"}, {7, 23, "狮子座"}, {8, 23, "处女座"},
                                 {9, 23, "天秤座"}, {10, 24, "天蝎座"}, {11, 23, "射手座"}, {12, 22, "摩羯座"}};
    const Sign& sign = signs[month - 1];
    if (day >= sign.day) {
        return sign.name;
    }
    return signs[(month + 10) % 12].name;
}

std::string todayText()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[40];
    std::snprintf(text, sizeof text, "%04d.%02d.%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return text;
}

bool has(const ServiceRequest& request, const std::string& name)
{
    for (const auto& [key, value] : request.parameters) {
        if (key == name) {
            return true;
        }
    }
    return false;
}

// A profile edit carried out, with the service's one message for every edit.
void confirmChange(Json& reply, Json data = nullptr)
{
    reply = {{"success", 1}, {"code", 1}, {"message", "修改成功"}, {"data", std::move(data)}};
}

}  // namespace

bool demoDateExists(const std::string& text, char separator)
{
    Date date;
    return readDate(text, date, separator);
}

Json demoBirthdayFacts(const std::string& birthday, const std::string& today)
{
    Date born;
    Date now;
    if (!readDate(birthday, born) || !readDate(today, now)) {
        return nullptr;
    }
    int age = now.year - born.year;
    if (now.month < born.month || (now.month == born.month && now.day < born.day)) {
        --age;
    }
    if (age < 0) {
        return nullptr;
    }
    return {{"birthday", birthday}, {"constellation", constellationOf(born.month, born.day)}, {"age", std::to_string(age)}};
}

void installDemoEditors(StandinService& service, std::shared_ptr<DemoWorld> world)
{
    // A change carried out: the member's own from now on, and the service's answer.
    auto keep = [world](const ServiceRequest& request, Json& reply, const Json& changes, Json data) {
        if (!world->changeProfile(world->memberOf(request), changes)) {
            refuse(reply, StandinService::kNotKeptMessage);
            return;
        }
        confirmChange(reply, std::move(data));
    };

    // Every fact the request carries is changed, all of them or, when one is
    // refused, none (the sign-up basics step sends name, gender and stage at once).
    service.setMemberHandler("home/info/change/userInfo", [keep](const ServiceRequest& request, Json& reply) {
        Json changes = Json::object();
        const std::string birthday = request.parameter("birthday");
        if (!birthday.empty()) {
            Json facts = demoBirthdayFacts(birthday, todayText());
            if (facts.is_null()) {
                refuse(reply, "生日格式不正确");
                return;
            }
            changes.update(facts);
        }
        const std::string name = request.parameter("userName");
        if (!name.empty()) {
            if (name == kRefusedName) {
                refuse(reply, kRefusedNameMessage);
                return;
            }
            if (const char* refusal = demoTextRefusal(name, kDemoNameBound)) {
                refuse(reply, refusal);
                return;
            }
            changes["userName"] = name;
        }
        // The gender and the relationship stage each take "1" or "2".
        for (const auto& [key, refusal] : {std::pair{"gender", "性别不正确"}, std::pair{"emotionStage", "情感状况不正确"}}) {
            const std::string value = request.parameter(key);
            if (value.empty()) {
                continue;
            }
            if (value != "1" && value != "2") {
                refuse(reply, refusal);
                return;
            }
            changes[key] = value;
        }
        const std::string occupation = request.parameter("occId");
        if (!occupation.empty()) {
            // The id shows in every member's record as the occupation does: both are held to a text's rules.
            for (const auto& [text, bound] : {std::pair{occupation, kDemoOccupationIdBound},
                                              std::pair{request.parameter("occupation"), kDemoOccupationBound}}) {
                if (const char* refusal = demoTextRefusal(text, bound)) {
                    refuse(reply, refusal);
                    return;
                }
            }
            changes["occId"] = occupation;
            changes["occupation"] = request.parameter("occupation");
        }
        // The one-line introduction may be emptied.
        if (has(request, "workDescript")) {
            if (const char* refusal = demoTextRefusal(request.parameter("workDescript"), kDemoIntroductionBound)) {
                refuse(reply, refusal);
                return;
            }
            changes["workDescript"] = request.parameter("workDescript");
        }
        if (changes.empty()) {
            refuse(reply, "没有要修改的资料");
            return;
        }
        keep(request, reply, changes, changes);
    });

    service.setMemberHandler("home/info/change/is", [keep](const ServiceRequest& request, Json& reply) {
        if (!has(request, "is")) {
            refuse(reply, "没有要修改的资料");
        } else if (request.parameter("is") == kRefusedSignature) {
            refuse(reply, kRefusedSignatureMessage);
        } else if (const char* refusal = demoTextRefusal(request.parameter("is"), kDemoSignatureBound)) {
            refuse(reply, refusal);
        } else {
            keep(request, reply, Json{{"signature", request.parameter("is")}}, Json{{"is", request.parameter("is")}});
        }
    });

    service.setMemberHandler("home/info/change/emotionStage", [keep](const ServiceRequest& request, Json& reply) {
        const std::string stage = request.parameter("emotionStage");
        if (stage == "1" || stage == "2") {
            keep(request, reply, Json{{"emotionStage", stage}}, Json{{"emotionStage", stage}});
        } else {
            refuse(reply, "情感状况不正确");
        }
    });
}

}  // namespace standin
