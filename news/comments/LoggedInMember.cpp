/*
 * Reads the member number from the stored user record and matches candidates against it, rejecting
 * empty candidates before comparing.
 */
#include "news/comments/LoggedInMember.h"

#include "foundation/requests/TvReply.h"
#include "foundation/account/TvuserInfoTool.h"
#include "platform/core/Json.h"

namespace logged_in_member {

std::string pomar()
{
    return TvReply::text(TvuserInfoTool::GetUserInfo(), "pomar").value_or("");
}

bool isOwn(const std::string& candidate)
{
    if (candidate.empty()) {
        return false;
    }
    return candidate == pomar();
}

}  // namespace logged_in_member
