/*
 * Opens the login gate route with the selection and presents it over the given view controller.
 */
#include "foundation/ScreenRoutes.h"
#include "foundation/TvTools.h"

void TvTools::needPushedViewController(ui::ViewController& presenting, unsigned selection)
{
    routes::open<routes::LoginGate>(selection).present(presenting, true);
}
