#pragma once

#include "platform/ui/Label.h"

// A member's name on one line, laid out within its own space: as wide as the
// name, never wider than `room` (what is left between its neighbours), cut at
// its tail with "…" when the name is longer. Returns the label's width, so
// that what follows the name is placed after it.
double placeNameLabel(ui::Label& label, ui::Point origin, double height, double room);
