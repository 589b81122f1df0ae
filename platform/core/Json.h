#pragma once

// The one JSON value type of the program: key order is kept as received.
// Include this only in .cpp files; headers use JsonFwd.h.
#include <nlohmann/json.hpp>

#include "platform/core/JsonFwd.h"
