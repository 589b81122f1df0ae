#pragma once

// Internal to the service's own files (ImService.cpp and the ImService*.cpp
// beside it): the helpers they share. Nothing else includes it.

#include "platform/im/ImTypes.h"

namespace platform {

namespace {

ImError error(int code, const char* text)
{
    return ImError{code, text};
}

}  // namespace

}  // namespace platform
