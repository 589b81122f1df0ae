/*
 * Gives the basic information editor a plain light grey background.
 */
#include "profile/WJBasicInformationViewController.h"

void WJBasicInformationViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(platform::Color::rgb(242, 242, 242));
}
