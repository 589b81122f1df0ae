#pragma once

// Internal to the service's own files (ImService.cpp and the ImService*.cpp
// beside it): the helpers they share. Nothing else includes it.

#include "platform/core/JsonFwd.h"
#include "platform/im/ImErrorText.h"
#include "platform/im/ImTypes.h"

namespace platform {

// A group's fields as a kept event carries them, and back (ImServiceKept.cpp).
Json keptFields(const ImGroup::Fields& fields);
ImGroup::Fields fieldsFromKept(const Json& kept);

namespace {

// A refusal of the service, described in the member's words: the client
// hands it on as it is.
ImError error(int code, const char* text)
{
    return ImError{code, imErrorDescription(text)};
}

}  // namespace

}  // namespace platform
