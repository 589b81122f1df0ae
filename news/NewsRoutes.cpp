#include "news/NewsRoutes.h"

#include "foundation/ScreenRoutes.h"

void registerNewsRoutes()
{
    // None of its screens is opened from another subsystem yet.
}
