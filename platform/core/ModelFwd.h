#pragma once

#include "platform/core/JsonFwd.h"

namespace platform {

// Model classes declare `static const platform::ModelSchema<Self>& schema();`
// in their header and define it in their .cpp (see ModelMapper.h).
template <class T>
class ModelSchema;

}  // namespace platform
