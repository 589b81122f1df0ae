#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace member_profile {

// A black view of `bounds` on `host` with the picture viewer in it; a single
// tap shows the status bar again, fades both out over 0.3 seconds and
// removes them.
void showFullScreenPicture(ui::View& host, ui::Rect bounds, const platform::ImagePtr& image);

}  // namespace member_profile
