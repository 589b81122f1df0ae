#pragma once
// What the friend button of an applicant's card or a neighbour's row does.

#include <memory>

#include "foundation/routes/ScreenRoutes.h"
#include "impressions/records/QSFriendInfoModel.h"
#include "platform/ui/View.h"

// A buddy's chat is pushed from the screen that shows `source`, with
// `profiles` answering the chat's profile look-ups; anyone else is asked to
// be a friend.
void chatOrAskFriend(const QSFriendInfoModel& member, ui::View& source,
                     const std::shared_ptr<ChatViewControllerDelegate>& profiles);
