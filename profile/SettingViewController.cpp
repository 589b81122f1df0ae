/*
 * Gives the settings page a plain light grey background.
 */
#include "profile/SettingViewController.h"

void SettingViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(platform::Color::rgb(242, 242, 242));
}
