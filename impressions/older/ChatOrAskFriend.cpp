/*
 * Decides what a member's friend button does. A member who is not a buddy gets a friend request,
 * and a buddy's chat opens on the navigation stack of the screen holding the tapped view.
 */
#include "impressions/older/ChatOrAskFriend.h"

#include "foundation/requests/TvHttpTool.h"
#include "foundation/account/TvTools.h"
#include "foundation/controls/ViewUtils.h"
#include "platform/ui/NavigationController.h"

void chatOrAskFriend(const QSFriendInfoModel& member, ui::View& source,
                     const std::shared_ptr<ChatViewControllerDelegate>& profiles)
{
    // The friend request goes out under the member's hxKey and name, and no chat is opened.
    if (!TvHttpTool::isMemberOfBuddiesWithhxKey(member.hxKey)) {
        TvTools::shareTvTools().addFriendsWithIdentifier(member.hxKey, member.userName);
        return;
    }
    auto chat = routes::open<routes::ChatViewController>(member.hxKey, false);
    if (chat.screen()) {
        chat.screen()->setTitle(member.userName);
    }
    chat->setPomar(member.pomar);
    chat->setDelelgate(profiles);
    ui::ViewController* screen = view_utils::ViewController(source);
    // If no screen holds source, push is given a null navigation controller.
    chat.push(screen ? screen->navigationController() : nullptr, true);
}
