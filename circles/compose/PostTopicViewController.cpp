#include "circles/compose/PostTopicViewController.h"

#include "platform/ui/BarItems.h"
#include "platform/ui/NavigationController.h"

void PostTopicViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    view()->setBackgroundColor(platform::Color::rgb(242, 242, 242));
    std::weak_ptr<PostTopicViewController> weak =
        std::static_pointer_cast<PostTopicViewController>(sharedController());
    navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withTitle("取消", [weak](ui::BarButtonItem&) {
        if (auto screen = weak.lock()) {
            screen->close();
        }
    }));
}

void PostTopicViewController::close()
{
    if (postViewVC == 0) {
        dismissViewController(true);
    } else if (auto* nav = navigationController()) {
        nav->popViewController(true);
    }
}
