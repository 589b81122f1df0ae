#pragma once

#include <string>

#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"

// A member's name on one line, laid out within its own space: as wide as the
// name, never wider than `room` (what is left between its neighbours), cut at
// its tail with "…" when the name is longer. Returns the label's width, so
// that what follows the name is placed after it.
double placeNameLabel(ui::Label& label, ui::Point origin, double height, double room);

// The name as one line of `font` no wider than `room`: the whole name when it
// fits, else its longest head of whole characters followed by "…" (for a name
// that runs on inside a longer text, where no label of its own can cut it).
std::string nameFittingWidth(const std::string& name, const platform::Font& font, double room);
