#pragma once

#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace circles {

// Opens the full-screen viewer over a black backdrop for the pictures
// `originalUrls`, starting at the picture of the tapped thumbnail (whose
// tag is 9999 plus its index). The backdrop covers the tab bar of the
// screen that shows `thumbnail` (or, with `BackdropHost::Navigation`, that
// screen's navigation container; its window when there is none); the status
// bar hides while the viewer shows. A tap closes it: the status bar comes
// back, viewer and backdrop fade out over 0.3 s and are removed.
enum class BackdropHost { TabBar, Navigation };
void openPhotoBrowser(ui::View& thumbnail, const std::vector<std::string>& originalUrls,
                      BackdropHost over = BackdropHost::TabBar);

}  // namespace circles
