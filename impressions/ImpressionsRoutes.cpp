/*
 * Binds the impression screens to their construction. The typed routes get factories through
 * routes::fill, three older screens get name-keyed entries in ScreenRegistry, and the
 * questionnaire step screens register themselves. Every factory builds a fresh object on each
 * call.
 */
#include "impressions/ImpressionsRoutes.h"

#include "foundation/routes/ScreenRegistry.h"
#include "foundation/routes/ScreenRoutes.h"
#include "impressions/QSResumeImpressionViewController.h"
#include "impressions/list/QvNewImpressVC.h"
#include "impressions/older/ImpressionViewController.h"
#include "impressions/older/MoreContactsViewController.h"
#include "impressions/older/NewImpressionVc.h"
#include "impressions/older/QSImpressionViewController.h"
#include "impressions/questionnaire/ResumeStepHostViewController.h"
#include "impressions/questionnaire/ResumeViewController.h"
#include "impressions/row/ImpressionTableViewCell.h"

void registerImpressionsRoutes()
{
    // The leading :: picks the global screen class rather than the routes:: type of the same name.
    routes::fill<routes::QSResumeImpressionViewController>([] {
        return routes::made<routes::QSResumeImpressionViewController>(
            std::make_shared<::QSResumeImpressionViewController>());
    });
    routes::fill<routes::QvNewImpressVC>(
        [] { return routes::made<routes::QvNewImpressVC>(std::make_shared<::QvNewImpressVC>()); });
    routes::fill<routes::ResumeViewController>(
        [] { return routes::made<routes::ResumeViewController>(std::make_shared<::ResumeViewController>()); });
    // The row is made by the cell's own initWithStyle, with the default style and its kIdentifier,
    // rather than by make_shared.
    routes::fill<routes::ImpressionTableViewCell>([] {
        return routes::made<routes::ImpressionTableViewCell>(::ImpressionTableViewCell::initWithStyle(
            ui::TableViewCellStyle::Default, ::ImpressionTableViewCell::kIdentifier));
    });
    routes::fill<routes::NewImpressionVc>(
        [] { return routes::made<routes::NewImpressionVc>(std::make_shared<::NewImpressionVc>()); });
    // The older impression screens, which no screen opens.
    ScreenRegistry::add("QSImpressionViewController",
                        [](const std::string&) { return std::make_shared<QSImpressionViewController>(); });
    // Each factory ignores its text argument and builds the same screen whatever it is.
    ScreenRegistry::add("MoreContactsViewController",
                        [](const std::string&) { return std::make_shared<MoreContactsViewController>(); });
    ScreenRegistry::add("ImpressionViewController",
                        [](const std::string&) { return std::make_shared<ImpressionViewController>(); });
    // The questionnaire steps, each on a plain screen until the questionnaire hosts them.
    ResumeStepHostViewController::registerScreens();
}
