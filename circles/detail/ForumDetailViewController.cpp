#include "circles/detail/ForumDetailViewController.h"

void ForumDetailViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(platform::Color::rgb(242, 242, 242));
}
