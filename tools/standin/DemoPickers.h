#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/JsonFwd.h"

namespace standin {

class DemoWorld;
class StandinService;

// The demo occupation menu: categories with their occupations; one
// occupation ("软件工程师") has a third level of its own.
platform::Json demoOccupationMenu();
// The demo personal labels (more than one page of 15), as "label/list" sends them.
platform::Json demoLabels();

// A label choice the demo service refuses (with kRefusedLabelMessage).
inline constexpr const char* kRefusedLabelMessage = "标签不存在";

// The pickers' replies: "occupation/menu" (GET), "label/list" and
// "home/info/change/label" ("label": label ids joined by ","; at most three,
// each a demo label, or none to clear; the requesting member's labels in
// `world` from then on).
void installDemoPickers(StandinService& service, std::shared_ptr<DemoWorld> world);

}  // namespace standin
