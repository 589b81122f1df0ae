#pragma once

#include <memory>

#include "platform/ui/ViewController.h"

namespace runner {

// The gallery of the shared controls (not one of the application's own
// screens): a list of pages, one per control, for looking at them and
// driving them from runner scripts. Pushed on a navigation stack.
inline constexpr const char* kControlsGalleryName = "ControlsGallery";
std::shared_ptr<ui::ViewController> makeControlsGallery();
// Registers the gallery for `open-screen ControlsGallery`.
void registerControlsGallery();

}  // namespace runner
