#include "impressions/ImpressionsRoutes.h"

#include "foundation/ScreenRoutes.h"
#include "impressions/QSResumeImpressionViewController.h"
#include "impressions/list/QvNewImpressVC.h"
#include "impressions/questionnaire/ResumeStepHostViewController.h"
#include "impressions/questionnaire/ResumeViewController.h"
#include "impressions/row/ImpressionTableViewCell.h"

void registerImpressionsRoutes()
{
    routes::fill<routes::QSResumeImpressionViewController>([] {
        return routes::made<routes::QSResumeImpressionViewController>(
            std::make_shared<::QSResumeImpressionViewController>());
    });
    routes::fill<routes::QvNewImpressVC>(
        [] { return routes::made<routes::QvNewImpressVC>(std::make_shared<::QvNewImpressVC>()); });
    routes::fill<routes::ResumeViewController>(
        [] { return routes::made<routes::ResumeViewController>(std::make_shared<::ResumeViewController>()); });
    routes::fill<routes::ImpressionTableViewCell>([] {
        return routes::made<routes::ImpressionTableViewCell>(::ImpressionTableViewCell::initWithStyle(
            ui::TableViewCellStyle::Default, ::ImpressionTableViewCell::kIdentifier));
    });
    // The questionnaire steps, each on a plain screen until the questionnaire hosts them.
    ResumeStepHostViewController::registerScreens();
}
