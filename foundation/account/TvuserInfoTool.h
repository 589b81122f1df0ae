#pragma once

#include <memory>
#include <optional>
#include <string>

#include "foundation/account/FriendData.h"
#include "platform/core/JsonFwd.h"

// The logged-in user's record and the user's preferences in the user defaults.
// Class operations only; every write is synchronised at once.
class TvuserInfoTool {
public:
    static bool isWeChatLogin();
    static void recordWeChatLogin(bool weChat);

    // The stored "userInfo" dictionary; null when none is stored.
    static platform::Json GetUserInfo();
    static void SaveUserInfo(const platform::Json& dictionary);
    static void saveLoginUserData(const FriendData& record);
    // A record built from "userInfo"; null when no dictionary is stored.
    static FriendDataPtr getLoginUserData();

    // The stored member's number, "" when none is stored. Screens kept for
    // the whole process remember it to start afresh for the next account.
    static std::string loginPomar();
    // The user-defaults key under which the stored member keeps her own value
    // of `key`: `key`, "_" and the member number ("ytanswer_10086"). What one
    // account keeps there the next account on the phone never reads.
    static std::string memberKey(const std::string& key);

    static platform::Json GetUserLabel();
    static void SaveUserLabel(const platform::Json& labels);
    static void ClearUserInfo();

    static bool isLogin();
    static void logout();
    static void login();

    static bool isFirstRunning();
    static void recordFirstRunning();

    static bool isSoundPlayOpened();
    static void setPlaySound(bool on);
    static bool isVibrationPlayOpened();
    static void setPlayVibration(bool on);

    // A new device id of 32 random capital letters; stores nothing.
    static std::string ret32bitString();
    static void recordArc4RandomStr(const std::string& deviceId);
    static std::optional<std::string> GetArc4randomStr();
    // The machine's hardware model identifier.
    static std::string deviceString();

    // The date of the last daily login report, "YYYYMMdd" (week-based year).
    static void recordBootTime();
    static bool isEmptyBootTime();
    static std::optional<std::string> getBootTime();
    // Today as the report compares it.
    static std::string todayBootTimeText();
};
