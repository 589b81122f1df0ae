#include "friends/groupsettings/GroupOwnership.h"

#include "platform/im/ImClient.h"

bool isOwnGroup(const platform::ImGroupPtr& group)
{
    if (!group) {
        return false;
    }
    const std::string owner = group->owner();
    // A group without an owner is nobody's, also while nobody is logged in.
    return !owner.empty() && owner == platform::ImClient::shared().currentImAccountName();
}
