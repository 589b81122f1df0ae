#include "news/comments/LoggedInMember.h"

#include "foundation/TvReply.h"
#include "foundation/TvuserInfoTool.h"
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
