#include "home/QSHomeHeaderView.h"

QSHomeHeaderView::QSHomeHeaderView()
{
    setBackgroundColor(platform::Color::white());
}
