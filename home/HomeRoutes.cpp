#include "home/HomeRoutes.h"

#include "foundation/ScreenRoutes.h"

void registerHomeRoutes()
{
    // None of its screens is opened from another subsystem yet.
}
