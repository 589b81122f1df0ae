/*
 * Keeps the logged-in member's record, login state, device id, daily boot date and a few switches
 * in the standard user defaults. The helpers in the anonymous namespace follow each write with an
 * immediate synchronize. The record lives in the "userInfo" dictionary, and getLoginUserData,
 * loginPomar and memberKey all read it back from there, so they change as soon as
 * saveLoginUserData or ClearUserInfo runs. isLogin combines the "isLogin" flag with that record.
 */
#include "foundation/account/TvuserInfoTool.h"

#include <random>

#include "foundation/text/NSDate.h"
#include "foundation/text/NSDateFormatter.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"

namespace {

platform::UserDefaults& defaults()
{
    return platform::UserDefaults::standard();
}

void storeBool(const std::string& key, bool value)
{
    defaults().setBool(key, value);
    defaults().synchronize();
}

void storeObject(const std::string& key, const platform::Json& value)
{
    defaults().setObject(key, value);
    defaults().synchronize();
}

// Answers a value only when the stored object is a string; a missing key or a value of another
// type both give nullopt.
std::optional<std::string> storedText(const std::string& key)
{
    platform::Json value = defaults().objectForKey(key);
    if (value.is_string()) {
        return value.get<std::string>();
    }
    return std::nullopt;
}

}  // namespace

bool TvuserInfoTool::isWeChatLogin() { return defaults().boolForKey("weixinLogin"); }
void TvuserInfoTool::recordWeChatLogin(bool weChat) { storeBool("weixinLogin", weChat); }

platform::Json TvuserInfoTool::GetUserInfo()
{
    return defaults().dictionaryForKey("userInfo");
}

void TvuserInfoTool::SaveUserInfo(const platform::Json& dictionary)
{
    // A non-object argument is stored as an empty object, so this call never puts an array or
    // scalar under "userInfo".
    storeObject("userInfo", dictionary.is_object() ? dictionary : platform::Json::object());
}

void TvuserInfoTool::saveLoginUserData(const FriendData& record)
{
    storeObject("userInfo", record.dictionary());
}

FriendDataPtr TvuserInfoTool::getLoginUserData()
{
    platform::Json dictionary = GetUserInfo();
    if (!dictionary.is_object()) {
        return nullptr;
    }
    return FriendData::fromDictionary(dictionary);
}

std::string TvuserInfoTool::loginPomar()
{
    const FriendDataPtr user = getLoginUserData();
    // Empty when no dictionary is stored or when the record carries no member number.
    return user ? user->pomar.value_or("") : std::string();
}

std::string TvuserInfoTool::memberKey(const std::string& key)
{
    // With no stored member the suffix is empty: memberKey("ytanswer") then gives "ytanswer_", one
    // key shared by every logged-out state.
    return key + "_" + loginPomar();
}

platform::Json TvuserInfoTool::GetUserLabel() { return defaults().arrayForKey("userLabel"); }

void TvuserInfoTool::SaveUserLabel(const platform::Json& labels)
{
    storeObject("userLabel", labels.is_array() ? labels : platform::Json::array());
}

void TvuserInfoTool::ClearUserInfo()
{
    // Writes empty containers instead of removing the keys, so GetUserInfo then answers an empty
    // object. The "isLogin" flag is left as it was, and isLogin then fails only because there is
    // no member number.
    defaults().setObject("userInfo", platform::Json::object());
    defaults().setObject("userLabel", platform::Json::array());
    defaults().synchronize();
}

bool TvuserInfoTool::isLogin()
{
    // Logged in means the flag stored as a boolean (or number) and a stored
    // record with a member number; anything else reads as not logged in.
    const platform::Json flag = defaults().objectForKey("isLogin");
    // The raw object is checked first so that a string or other stored type is rejected before
    // boolForKey reads it; a missing key is null and is rejected without a log line.
    if (!flag.is_boolean() && !flag.is_number()) {
        if (!flag.is_null()) {
            platform::debugLog("TvuserInfoTool: \"isLogin\" is not a boolean; read as not logged in");
        }
        return false;
    }
    if (!defaults().boolForKey("isLogin")) {
        return false;
    }
    const platform::Json user = GetUserInfo();
    const auto pomar = user.is_object() ? user.find("pomar") : user.end();
    // A member number counts when it is a non-empty string or any JSON number: {"pomar": 10086}
    // and {"pomar": "10086"} pass, while {"pomar": ""} and a dictionary without "pomar" do not.
    const bool member = user.is_object() && pomar != user.end() &&
                        ((pomar->is_string() && !pomar->get_ref<const std::string&>().empty()) ||
                         pomar->is_number());
    if (!member) {
        platform::debugLog("TvuserInfoTool: logged in without a stored member; read as not logged in");
    }
    return member;
}
void TvuserInfoTool::logout() { storeBool("isLogin", false); }
void TvuserInfoTool::login() { storeBool("isLogin", true); }

// Answers the negation of the "First" flag, so it is false from the first recordFirstRunning on.
bool TvuserInfoTool::isFirstRunning() { return !defaults().boolForKey("First"); }
void TvuserInfoTool::recordFirstRunning() { storeBool("First", true); }

bool TvuserInfoTool::isSoundPlayOpened() { return defaults().boolForKey("playSound"); }
void TvuserInfoTool::setPlaySound(bool on) { storeBool("playSound", on); }
bool TvuserInfoTool::isVibrationPlayOpened() { return defaults().boolForKey("playVibration"); }
void TvuserInfoTool::setPlayVibration(bool on) { storeBool("playVibration", on); }

std::string TvuserInfoTool::ret32bitString()
{
    // Seeded once per thread from random_device and kept for later calls on that thread; each of
    // the 32 positions is drawn uniformly from 'A' to 'Z'.
    static thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int> letter(0, 25);
    std::string id;
    id.reserve(32);
    for (int i = 0; i < 32; ++i) {
        id.push_back(static_cast<char>('A' + letter(generator)));
    }
    return id;
}

void TvuserInfoTool::recordArc4RandomStr(const std::string& deviceId)
{
    defaults().setString("arc4randomStr", deviceId);
    defaults().synchronize();
}

std::optional<std::string> TvuserInfoTool::GetArc4randomStr() { return storedText("arc4randomStr"); }

std::string TvuserInfoTool::deviceString() { return platform::Device::machineModel(); }

std::string TvuserInfoTool::todayBootTimeText()
{
    // recordBootTime stores exactly this text, so a stored "BootTime" equal to a fresh call means
    // the report already ran on this date.
    return NSDateFormatter::dateFormatterWithFormat("YYYYMMdd").stringFromDate(NSDate::date());
}

void TvuserInfoTool::recordBootTime()
{
    defaults().setString("BootTime", todayBootTimeText());
    defaults().synchronize();
}

// Tests only whether the key is present, so any stored "BootTime", even one that is not a string,
// counts as set.
bool TvuserInfoTool::isEmptyBootTime() { return !defaults().hasKey("BootTime"); }
std::optional<std::string> TvuserInfoTool::getBootTime() { return storedText("BootTime"); }
