#include "impressions/ImpressionsRoutes.h"

#include "foundation/ScreenRoutes.h"
#include "impressions/QSResumeImpressionViewController.h"

void registerImpressionsRoutes()
{
    routes::fill<routes::QSResumeImpressionViewController>([] {
        return routes::made<routes::QSResumeImpressionViewController>(
            std::make_shared<::QSResumeImpressionViewController>());
    });
}
