#include "profile/ProfileRoutes.h"

#include "foundation/ScreenRoutes.h"

void registerProfileRoutes()
{
    // None of its screens is opened from another subsystem yet.
}
