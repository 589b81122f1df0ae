#pragma once

#include <memory>

#include "platform/ui/NavigationController.h"

namespace runner {

// The gallery of the shared controls (not one of the application's own
// screens): a list of pages, one per control, for looking at them and
// driving them from runner scripts ("open-screen gallery").
std::shared_ptr<ui::NavigationController> makeControlsGallery();

}  // namespace runner
