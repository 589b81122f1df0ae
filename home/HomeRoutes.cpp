#include "home/HomeRoutes.h"

#include "foundation/ScreenRegistry.h"
#include "foundation/ScreenRoutes.h"
#include "home/selections/ForumSelectionViewController.h"

void registerHomeRoutes()
{
    // No control opens the selections screen; the runner reaches it by name,
    // titled as its one opener titles it.
    ScreenRegistry::add("ForumSelectionViewController", [](const std::string&) {
        auto screen = std::make_shared<ForumSelectionViewController>();
        screen->setTitle("论坛精选");
        return screen;
    });
}
