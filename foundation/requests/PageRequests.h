#pragma once

#include <memory>
#include <string>

#include "foundation/controls/ListPager.h"
#include "platform/core/JsonFwd.h"
#include "platform/ui/LoadingOverlay.h"

// The requests of a list's pages as the service's lists send them, for the
// pager's `fetch`: the pager itself knows no request tool.
namespace page_requests {

// A POST of the service with parameters in dictionary form.
PageRequest post(std::string path, platform::Json parameters);
// A POST of the service with parameters in list form.
PageRequest listPost(std::string path, platform::Json parameters);
// `request`, hiding `indicator` (its own progress overlay) when it is
// answered, whether or not its screen is still there.
PageRequest hidingOnAnswer(PageRequest request, std::shared_ptr<ui::LoadingOverlay> indicator);

}  // namespace page_requests
