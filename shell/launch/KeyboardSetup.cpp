/*
 * Configures the shared keyboard avoider by screen class name. The chat screen and the five listed
 * screens lose both distance handling and the toolbar, while the forum notice screen keeps
 * distance handling and loses only the toolbar.
 */
#include "shell/launch/KeyboardSetup.h"

#include "platform/ui/KeyboardAvoider.h"

void configureKeyboardAvoidance()
{
    auto& keyboard = ui::KeyboardAvoider::shared();
    keyboard.disableDistanceHandling("ChatViewController");
    keyboard.disableToolbar("ChatViewController");
    keyboard.setEnabled(true);
    keyboard.setShouldResignOnTouchOutside(true);
    keyboard.setAutoToolbarEnabled(true);
    for (const char* screen :
         {"ReplyViewController", "ReplyDetailVC", "ForumDetailViewController", "ForumFloorDetailVc",
          "ChatListViewController"}) {
        keyboard.disableDistanceHandling(screen);
        keyboard.disableToolbar(screen);
    }
    keyboard.disableToolbar("ForumNoticeViewController");
}
