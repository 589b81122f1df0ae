/*
 * Keeps one process-wide idiom in a file-local variable that starts as Phone; every later reader
 * sees the last value set.
 */
#include "platform/ui/Device.h"

namespace ui {

namespace {
UserInterfaceIdiom g_idiom = UserInterfaceIdiom::Phone;
}

UserInterfaceIdiom Device::userInterfaceIdiom()
{
    return g_idiom;
}

void Device::setUserInterfaceIdiom(UserInterfaceIdiom idiom)
{
    g_idiom = idiom;
}

}  // namespace ui
