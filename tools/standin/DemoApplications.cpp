/*
 * Records members' friend applications and added friends as store rows keyed by member and chat
 * account, after refusing an account that is no member's or the requester's own. It also hooks the
 * IM service's first login of an account: the account gets a demo friend request, and each group
 * it owns gets a join application from a demo member.
 */
#include "tools/standin/DemoApplications.h"

#include "platform/core/Json.h"
#include "platform/core/JsonRowStore.h"
#include "platform/im/ImService.h"
#include "tools/standin/DemoMembers.h"
#include "tools/standin/DemoReplies.h"
#include "tools/standin/DemoWorld.h"
#include "tools/standin/StandinService.h"

namespace standin {

namespace {

// The refusal of a request about the chat account `hxKey` that the member
// of the request cannot make, or "": the account is no member's, or hers.
std::string otherAccountRefusal(const DemoWorld& world, const ServiceRequest& request, const std::string& hxKey)
{
    // kDemoUnknownAccount when no member has the account, kDemoOwnAccount when it is the
    // requester's, otherwise "".
    const std::optional<DemoMember> other = world.memberByHxKey(hxKey);
    if (!other) {
        return kDemoUnknownAccount;
    }
    return other->pomar == request.member ? kDemoOwnAccount : "";
}

}  // namespace

void installDemoApplications(StandinService& service, std::shared_ptr<DemoWorld> world)
{
    service.setMemberHandler("friend/applyRecord", [world](const ServiceRequest& request, platform::Json& reply) {
        const std::string hxKey = request.parameter("hxKey");
        const std::string refusal = otherAccountRefusal(*world, request, hxKey);
        if (!refusal.empty()) {
            refuse(reply, refusal);
            return;
        }
        // The status must be 0, 1 or 2; a missing or non-numeric one becomes -1 and is refused.
        const int64_t status = number(request.parameter("status"), -1);
        if (status < 0 || status > 2) {
            refuse(reply, kDemoApplicationStatusWrong);
            return;
        }
        // The row key is "<member>:<hxKey>", so each pair of member and account names one row.
        world->store()->put("friendApplications", request.member + ":" + hxKey,
                            platform::Json{{"hxKey", hxKey}, {"status", status}, {"time", nowMilliseconds()}});
        succeed(reply, platform::Json::object());
    });
    service.setMemberHandler("friend/addByKey", [world](const ServiceRequest& request, platform::Json& reply) {
        const std::string hxKey = request.parameter("hxKey");
        const std::string refusal = otherAccountRefusal(*world, request, hxKey);
        if (!refusal.empty()) {
            refuse(reply, refusal);
            return;
        }
        world->store()->put("friendsAdded", request.member + ":" + hxKey,
                            platform::Json{{"hxKey", hxKey}, {"time", nowMilliseconds()}});
        succeed(reply, platform::Json::object());
    });
}

void installDemoApplications(const std::shared_ptr<platform::ImService>& service)
{
    // The handler is stored in the service, so it holds only a weak pointer; a strong one would
    // make the service keep itself alive.
    std::weak_ptr<platform::ImService> weak = service;
    service->addFirstLoginHandler([weak](const std::string& name) {
        auto im = weak.lock();
        const std::string requester = demoHxKey(kDemoFriendRequestPomar);
        const std::string applicant = demoHxKey(kDemoJoinApplicantPomar);
        // Not the demo members' own clients.
        if (!im || name == requester || name == applicant) {
            return;
        }
        im->sendBuddyRequestAs(requester, name, kDemoFriendRequestMessage);
        // One join application for each group the new account already owns.
        for (const auto& groupId : im->groupIdsOwnedBy(name)) {
            im->applyToJoinGroupAs(applicant, groupId, kDemoJoinMessage);
        }
    });
}

}  // namespace standin
