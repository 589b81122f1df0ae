/*
 * Sets up foundation tests. SetUp points the service host at the loopback server, fixes the
 * locale, time zone, string table and bundle version, and installs RecordingInteraction and
 * FakeImBridge as the interaction and IM hooks. TearDown first waits for the global queue, then
 * removes the hooks and restores the strings, so nothing carries over into the next test.
 * FakeImBridge's block and unblock calls record themselves and later deliver the preset error on
 * the main run loop. storeUser and setLocalTime prepare the logged-in account and the manual
 * clock.
 */
#include "tests/foundation/FoundationTest.h"

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include "foundation/text/Localized.h"
#include "foundation/text/NSDateFormatter.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/account/TvTools.h"
#include "foundation/account/TvuserInfoTool.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"

namespace foundation_testing {

// Code under test looks texts up by these keys; %@ and %.1f are placeholders that the callers fill
// in.
const char* const kTestStrings = R"({
    "ok": "确定", "cancel": "取消", "wait": "请稍候",
    "saySomething": "说点什么", "friend.repeat": "%@已经是你的好友了",
    "friend.repeatApply": "你已经向%@发送过请求", "friend.somebodyInvite": "%@邀请你成为好友",
    "friend.sendApply": "正在发送", "friend.sendApplyFail": "发送失败", "friend.sendApplySuccess": "发送成功",
    "friend.blockedByMe": "%@在你的黑名单中", "friend.applyBlocked": "对方无法接收",
    "NSDateCategory.text1": "刚刚", "NSDateCategory.text2": "%.1f分钟前", "NSDateCategory.text3": "%.1f小时前",
    "NSDateCategory.text4": "%.1f天前", "NSDateCategory.text5": "MM月dd日", "NSDateCategory.text6": "%.1f年前",
    "NSDateCategory.text7": "昨天 %@", "NSDateCategory.text8": "昨天 HH:mm",
    "NSDateCategory.text9": "凌晨 h:mm", "NSDateCategory.text10": "上午 h:mm",
    "NSDateCategory.text11": "下午 h:mm", "NSDateCategory.text12": "晚上 h:mm",
    "NSDateCategory.text13": "昨天 a h:mm", "NSDateCategory.text14": "今天 %@"
})";

void FakeImBridge::blockImBuddy(const std::string& name, Completion completion)
{
    calls.push_back("block:" + name);
    // The error is copied at call time, so changing blockError afterwards does not affect a
    // completion already posted; the completion runs only when the main loop runs, never inside
    // this call.
    auto error = blockError;
    platform::RunLoop::main().post([completion, error] { completion(error); });
}

void FakeImBridge::unblockImBuddy(const std::string& name, Completion completion)
{
    calls.push_back("unblock:" + name);
    auto error = blockError;
    platform::RunLoop::main().post([completion, error] { completion(error); });
}

void FoundationTest::SetUp()
{
    ServerTest::SetUp();
    // Joins host and port with ":" so that requests to the service reach the loopback server.
    server().redirectServiceHost(std::string(TvHttpTool::kServiceHost) + ":" + TvHttpTool::kServicePort);
    NSDateFormatter::setDeviceLocale("zh_CN");
    NSDateFormatter::setDeviceTimeZone("Asia/Shanghai");
    setLocalizedStrings(kTestStrings);
    platform::BundleInfo::setValue("CFBundleShortVersionString", "2.3.1");
    platform::BundleInfo::setValue("CFBundleVersion", "231");
    ui_ = std::make_shared<RecordingInteraction>();
    im_ = std::make_shared<FakeImBridge>();
    TvInteraction::install(ui_);
    TvImBridge::install(im_);
    TvTools::resetFollowStore();
    // The JPEG encoder is cleared in both SetUp and TearDown, so no test inherits one.
    TvHttpTool::setJpegEncoder(nullptr);
}

void FoundationTest::TearDown()
{
    // Background work is waited for before the hooks are removed, so that work never runs against
    // uninstalled hooks.
    platform::DispatchQueue::global().waitUntilIdle();
    TvTools::resetFollowStore();
    TvInteraction::install(nullptr);
    TvImBridge::install(nullptr);
    TvHttpTool::setJpegEncoder(nullptr);
    reloadLocalizedStrings();
    ServerTest::TearDown();
}

void FoundationTest::storeUser(const std::string& pomar, const std::string& token, const std::string& attentionCount)
{
    FriendData user;
    user.pomar = pomar;
    // The token is kept in the record's message field.
    user.message = token;
    user.userName = "小明";
    user.hxKey = TvTools::GetHxKey(pomar);
    user.attentionCount = attentionCount;
    TvuserInfoTool::saveLoginUserData(user);
}

void FoundationTest::setLocalTime(int year, int month, int day, int hour, int minute, int second)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(icu::TimeZone::createTimeZone("Asia/Shanghai"), status);
    // clear() zeroes the fields that set() leaves alone, such as milliseconds, so the time is
    // exact to the second.
    calendar.clear();
    // ICU counts months from 0, so month 3 is passed as 2.
    calendar.set(year, month - 1, day, hour, minute, second);
    // getTime returns milliseconds; dividing by 1000 gives the seconds the manual clock takes,
    // e.g. 1500 ms becomes 1.5.
    double t = calendar.getTime(status) / 1000.0;
    platform::RunLoop::main().useManualClock(t);
}

void FoundationTest::waitForRefills()
{
    // Same wait as in TearDown, for refills that run on the global queue.
    platform::DispatchQueue::global().waitUntilIdle();
}

}  // namespace foundation_testing
