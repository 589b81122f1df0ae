/*
 * Presents the login-gate screen route modally, animated, over the given controller.
 */
#include "foundation/routes/ScreenRoutes.h"
#include "foundation/account/TvTools.h"

void TvTools::needPushedViewController(ui::ViewController& presenting, unsigned selection)
{
    routes::open<routes::LoginGate>(selection).present(presenting, true);
}
