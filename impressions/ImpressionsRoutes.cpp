#include "impressions/ImpressionsRoutes.h"

#include "foundation/ScreenRoutes.h"
#include "impressions/QSResumeImpressionViewController.h"
#include "impressions/list/QvNewImpressVC.h"

void registerImpressionsRoutes()
{
    routes::fill<routes::QSResumeImpressionViewController>([] {
        return routes::made<routes::QSResumeImpressionViewController>(
            std::make_shared<::QSResumeImpressionViewController>());
    });
    routes::fill<routes::QvNewImpressVC>(
        [] { return routes::made<routes::QvNewImpressVC>(std::make_shared<::QvNewImpressVC>()); });
}
