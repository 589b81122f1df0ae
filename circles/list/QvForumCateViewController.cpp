/*
 * Paints the empty section index page in the forum lists' grey.
 */
#include "circles/list/QvForumCateViewController.h"

void QvForumCateViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(platform::Color::rgb(242, 242, 242));
}
