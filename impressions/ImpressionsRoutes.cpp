#include "impressions/ImpressionsRoutes.h"

#include "foundation/ScreenRoutes.h"

void registerImpressionsRoutes()
{
    // None of its screens is opened from another subsystem yet.
}
