/*
 * Provides the shared fixture for the friend-application tests. SetUp resets the shared inbox
 * controller and installs the localized strings the screens look up. It also stubs the user-query
 * endpoint with a handler that answers by number or key, gives success replies for applyRecord and
 * addByKey, logs in, and creates a group the member owns. The helpers turn the inbox's data
 * source, the stored invitations and the recorded request paths into comparable strings, open the
 * inbox, or fetch its cells. TearDown resets the shared controller again, so inbox state does not
 * leak into the next test.
 */
#include "tests/friends/applications/ApplicationsTest.h"

#include "foundation/text/Localized.h"
#include "foundation/requests/TvHttpTool.h"
#include "foundation/account/TvTools.h"
#include "friends/applications/InvitationManager.h"
#include "platform/core/Json.h"
#include "platform/core/UserDefaults.h"
#include "platform/im/ImClient.h"

namespace friends_testing {

void ApplicationsTest::SetUp()
{
    FriendsTest::SetUp();
    // Runs before anything reaches shareController(), so each test starts from a fresh inbox.
    ApplyViewController::resetSharedForTesting();
    // Strings containing %@ get a name substituted by the screens.
    setLocalizedStrings(R"({
        "accept": "同意", "acceptFail": "同意失败", "rejectFail": "拒绝没成功", "sendingApply": "正在发送",
        "title.groupApply": "群组申请", "friend.add": "添加好友", "search": "搜索", "prompt": "提示",
        "ok": "确定", "cancel": "取消", "friend.notAddSelf": "不能添加自己",
        "friend.repeatInvite": "%@ 已向你发出请求", "friend.repeat": "%@ 已是好友",
        "friend.repeatApply": "已向 %@ 发过请求", "saySomething": "说点什么", "friend.somebodyInvite": "我是%@",
        "friend.sendApply": "正在发送请求", "friend.sendApplyFail": "发送失败", "friend.sendApplySuccess": "发送成功",
        "add": "添加"})");
    applicant = TvTools::GetHxKey("100002");
    stranger = TvTools::GetHxKey("100005");
    server().handle("POST", "/a2a/pomar/user/query", [this](const testing_support::RecordedRequest& request) {
        const std::string hxKey = request.parameter("hxKey");
        const std::string pomar = request.parameter("pomar");
        // The applicant matches by key or by number, 100003 by number only, and any other query
        // gets success 0 with null data.
        if (hxKey == applicant || pomar == "100002") {
            return testing_support::CannedReply::json(
                platform::Json{{"success", 1}, {"data", userJson("100002", "苏晴")}}.dump());
        }
        if (pomar == "100003") {
            return testing_support::CannedReply::json(
                platform::Json{{"success", 1}, {"data", userJson("100003", "陈默")}}.dump());
        }
        return testing_support::CannedReply::json(R"({"success":0,"message":"该用户不存在","data":null})");
    });
    // These endpoints succeed by default; a test overrides them with its own reply.
    replyJson("friend/applyRecord", R"({"success":1,"message":""})");
    replyJson("friend/addByKey", R"({"success":1,"message":""})");
    me = logInIm();
    // The buddy cache is open once the buddies were read.
    TvHttpTool::GetBuddyInfoByHxKeyArr({}, nullptr, nullptr);
    finishRequests();
    platform::ImGroupSetting setting;
    // The member owns this group and no one else is in it; its id is kept in groupOwnerOf.
    groupOwnerOf = imService->createGroupAs(me, "读书会", {}, setting);
    settle();
    // Dropped so each test sees only the requests it makes itself.
    server().clearRequests();
}

void ApplicationsTest::TearDown()
{
    // Reset before the base TearDown, mirroring SetUp's order.
    ApplyViewController::resetSharedForTesting();
    FriendsTest::TearDown();
}

platform::Json ApplicationsTest::application(int style, const std::string& applicant, const std::string& message,
                                             const std::string& groupId)
{
    // Title and username both carry the applicant.
    platform::Json apply = {{"title", applicant}, {"username", applicant}, {"applyMessage", message},
                            {"applyStyle", style}};
    // Group fields are added only for a non-empty groupId; without them the entry is a friend
    // application, and the group name is always the same.
    if (!groupId.empty()) {
        apply["groupId"] = groupId;
        apply["groupname"] = "读书会";
    }
    return apply;
}

std::vector<std::string> ApplicationsTest::listed() const
{
    std::vector<std::string> lines;
    for (const auto& e : ApplyViewController::shareController()->dataSource()) {
        // The lines read username/groupId/reason, so a friend application reads like
        // "key//message".
        lines.push_back(e->applicantUsername + "/" + e->groupId + "/" + e->reason);
    }
    return lines;
}

std::vector<std::string> ApplicationsTest::stored() const
{
    std::vector<std::string> lines;
    auto list = InvitationManager::sharedInstance().applyEmtitiesWithloginUser(me);
    // A missing stored list yields no lines, the same as an empty one.
    for (const auto& e : list.value_or(std::vector<ApplyEntityPtr>())) {
        lines.push_back(e->applicantUsername + "/" + e->groupId + "/" + e->reason);
    }
    return lines;
}

std::vector<std::string> ApplicationsTest::requestPaths() const
{
    std::vector<std::string> paths;
    for (const auto& request : const_cast<ApplicationsTest*>(this)->server().requests()) {
        // A starts-with test on "/a2a/": "/a2a/friend/applyRecord" becomes "friend/applyRecord",
        // and other paths stay as they are.
        paths.push_back(request.path.rfind("/a2a/", 0) == 0 ? request.path.substr(5) : request.path);
    }
    return paths;
}

std::shared_ptr<ApplyViewController> ApplicationsTest::showInbox()
{
    auto root = std::make_shared<BaseViewController>();
    showInTab(root);
    auto inbox = ApplyViewController::shareController();
    // Pushed without animation, then settled, and its loading requests are answered before the
    // inbox is returned.
    root->navigationController()->pushViewController(inbox, false);
    driver.settle();
    finishRequests();
    return inbox;
}

std::shared_ptr<ApplyFriendCell> ApplicationsTest::cellAt(int row)
{
    // Returns null when the row's cell is not an ApplyFriendCell.
    auto inbox = ApplyViewController::shareController();
    return std::dynamic_pointer_cast<ApplyFriendCell>(
        inbox->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
}

}  // namespace friends_testing
