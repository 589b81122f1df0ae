#include "foundation/screens/BaseViewController.h"

void BaseViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    setEdgesForExtendedLayout(ui::RectEdgeNone);
}

void BaseViewController::didReceiveMemoryWarning()
{
    ui::ViewController::didReceiveMemoryWarning();
}
