#include "home/HomeRoutes.h"

#include "foundation/routes/ScreenRegistry.h"
#include "foundation/routes/ScreenRoutes.h"
#include "home/broadcasts/QSAudioListViewController.h"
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
    // No control opens the list of past broadcasts; the runner reaches it by name.
    ScreenRegistry::add("QSAudioListViewController",
                        [](const std::string&) { return std::make_shared<QSAudioListViewController>(); });
}
